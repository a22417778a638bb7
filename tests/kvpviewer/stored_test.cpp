// Stored entries, the text-flag rules and entries that are not unpacked.
#include <gtest/gtest.h>

#include <filesystem>

#include "kvpviewer/unpack.h"
#include "tests/kvpviewer/reader_fixture.h"

namespace varn::kvptest {
namespace {

using kvp::ExtractStatus;

// Builds one-entry packages through the fixture and checks what the reader makes of entries that
// need no decompression. Most cases pack an altered TestEntry, extract it to memory or to a path,
// and compare both the status and the bytes, since several cases report success with no output.
// The first case needs no package: it checks the chunk arithmetic directly, where a chunk stops at
// the next multiple of 4096 or at the end of the data. Offset 4000 thus gives 96 bytes, or 50 when
// just 50 remain.
TEST(StoredChunks, EndOnBoundariesOf4096Bytes) {
  const struct {
    std::int64_t offset, remaining;
    std::uint32_t chunk;
  } cases[] = {
      {4000, 10000, 96}, {4096, 10000, 4096}, {0, 10000, 4096}, {8192, 5, 5}, {4000, 50, 50}, {4095, 2, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(kvp::storedChunkSize(c.offset, c.remaining), c.chunk) << c.offset;
}

TEST_F(ReaderTest, StoredEntryAtAnUnalignedOffsetComesBackWhole) {
  TestEntry e = storedEntry("BIG.BIN", sampleBinary(10000, 7));
  e.gapBefore = 4000;  // read as 96, 4096, 4096, 1712 bytes
  const Unpacked u = unpackOne(e);
  EXPECT_EQ(u.status, ExtractStatus::kOk);
  EXPECT_EQ(u.bytes, e.packed);
}

TEST_F(ReaderTest, TextFlagClearsBit7AndOtherFlagsWriteNothing) {
  std::vector<std::uint8_t> data;
  data.reserve(5000);
  // 7 is odd, so the products run through all 256 byte values and bit 7 is set in about half of
  // them.
  for (int i = 0; i < 5000; ++i) data.push_back(static_cast<std::uint8_t>(i * 7));
  std::vector<std::uint8_t> cleared = data;
  for (auto& b : cleared) b &= 0x7F;

  EXPECT_EQ(unpackOne(storedEntry("BIN", data, 0)).bytes, data);
  EXPECT_EQ(unpackOne(storedEntry("TXT", data, 1)).bytes, cleared);
  // 3 and 255 also have bit 0 set, so a reader that tested that bit instead of the whole value
  // would fail here.
  for (int flag : {2, 3, 255}) {
    const Unpacked u = unpackOne(storedEntry("ODD", data, static_cast<std::uint8_t>(flag)));
    EXPECT_EQ(u.status, ExtractStatus::kOk) << flag;
    EXPECT_TRUE(u.bytes.empty()) << flag;
  }
}

TEST_F(ReaderTest, UnknownMethodGivesAnEmptyFileThatCountsAsExtracted) {
  TestEntry e = storedEntry("M7", bytesOf("payload"));
  e.method = 7;
  kvp::PackageReader reader(pack({e}), kPackageIndexKey);
  const std::string out = dir_ / "m7";
  // The entry is packed as M7 and asked for as m7, so the lookup has to ignore case.
  EXPECT_EQ(reader.extract("m7", out), ExtractStatus::kOk);
  // An assertion, because file_size throws when the file is missing.
  ASSERT_TRUE(std::filesystem::exists(out));
  EXPECT_EQ(std::filesystem::file_size(out), 0u);
}

TEST_F(ReaderTest, StoredDataBeyondTheDataFileIsDamaged) {
  TestEntry shortData = storedEntry("SHORT", bytesOf("only nine"));
  // The index claims 5000 bytes while the data file holds 9.
  shortData.packedSizeOverride = 5000;
  TestEntry negativeOffset = storedEntry("NEG", bytesOf("abc"));
  negativeOffset.offsetOverride = -4;
  TestEntry pastEnd = storedEntry("PAST", bytesOf("abc"));
  pastEnd.offsetOverride = 1 << 30;
  for (const TestEntry& e : {shortData, negativeOffset, pastEnd}) {
    // Each round overwrites the same package files and uses the same output path.
    kvp::PackageReader reader(pack({e}), kPackageIndexKey);
    const std::string out = dir_ / "out";
    EXPECT_EQ(reader.extract(e.name, out), ExtractStatus::kDamaged) << e.name;
    EXPECT_FALSE(std::filesystem::exists(out)) << e.name << ": a damaged copy is not left behind";
  }
}

TEST_F(ReaderTest, EmptyEntriesExtractToEmptyFiles) {
  TestEntry stored = storedEntry("EMPTY", {});
  TestEntry lzss = storedEntry("EMPTY4", {});
  lzss.method = 4;
  lzss.offsetOverride = -1;  // never read: there is nothing to produce
  for (const TestEntry& e : {stored, lzss}) {
    const Unpacked u = unpackOne(e);
    EXPECT_EQ(u.status, ExtractStatus::kOk) << e.name;
    EXPECT_TRUE(u.bytes.empty()) << e.name;
  }
}

}  // namespace
}  // namespace varn::kvptest
