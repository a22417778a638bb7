// Opening packages, validity, name lookup in any case, the hash table's
// bucket order and which of two equal names wins.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/scrambler.h"
#include "kvpviewer/package_index.h"
#include "tests/kvpviewer/reader_fixture.h"

namespace varn::kvptest {
namespace {

using kvp::PackageReader;

// The expected values fit hash = hash * 32 + byte in unsigned 32-bit arithmetic, followed by the
// remainder by 131. "AB" gives 2146 - 16 * 131 = 50. In the case with bytes above 127 the hash
// runs -23, -652, -20919, which wraps to 4294946377 and leaves 27. Because 32^7 is a multiple of
// 2^32, only the last seven characters of a name affect its bucket.
TEST(NameRules, BucketFollowsTheSignedByteHash) {
  const struct {
    std::string name;
    std::uint32_t bucket;
  } cases[] = {
      {"A", 65},
      {"AB", 50},  // 65 * 32 + 66 = 2146
      {"SOUNDS\\X.WAV", 129},
      {"\xE9T\xC9", 27},  // bytes above 127 count as negative
      {"DATA\\LEVEL01.MAP", 113},
      {"ZZZZZZZZZZZZZZZZ", 70},  // wraps around 32 bits
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(kvp::nameBucket(c.name), c.bucket) << c.name;
}

TEST(NameRules, UpperCasesOnlyAsciiLetters) {
  // Byte 0xE9 stays as it is, so names that differ only in the case of a non-ASCII letter remain
  // different after upper-casing.
  EXPECT_EQ(kvp::upperCaseName("sounds\\x-1_\xe9.wav"), "SOUNDS\\X-1_\xe9.WAV");
}

TEST_F(ReaderTest, FindsNamesInAnyCaseAndTheLaterOfTwoEqualNames) {
  const std::string b = pack({storedEntry("Sounds\\Door.wav", bytesOf("first")), storedEntry("A", bytesOf("a")),
                              storedEntry("SOUNDS\\DOOR.WAV", bytesOf("second"))});
  PackageReader reader(b, kPackageIndexKey);
  ASSERT_TRUE(reader.isValid());
  EXPECT_EQ(reader.entryCount(), 3u);
  EXPECT_TRUE(reader.contains("sounds\\door.WAV"));
  EXPECT_TRUE(reader.contains("a"));
  // A name must match whole, with its separators as stored: a slash does not stand for a
  // backslash, and a directory prefix alone is not an entry.
  EXPECT_FALSE(reader.contains("sounds/door.wav"));
  EXPECT_FALSE(reader.contains("SOUNDS"));
  const kvp::PackageEntry* e = reader.find("Sounds\\door.wav");
  ASSERT_NE(e, nullptr);
  // Both spellings end up as this same upper-case name, so the name cannot show which entry was
  // found. The size can: "first" takes 5 bytes and "second" 6.
  EXPECT_EQ(e->name, "SOUNDS\\DOOR.WAV");
  EXPECT_EQ(e->packedSize, 6);  // "second"

  const std::string out = dir_ / "door.wav";
  ASSERT_EQ(reader.extract("sounds\\door.wav", out), kvp::ExtractStatus::kOk);
  EXPECT_EQ(readFile(out), bytesOf("second"));
}

TEST_F(ReaderTest, ListsBucketsInOrderAndEachChainFromItsHead) {
  // "AB" is in bucket 50, "A" in 65; the later "A" heads its chain.
  const std::string b =
      pack({storedEntry("a", bytesOf("1")), storedEntry("AB", bytesOf("22")), storedEntry("A", bytesOf("333"))});
  PackageReader reader(b, kPackageIndexKey);
  ASSERT_TRUE(reader.isValid());
  std::vector<std::pair<std::string, std::int32_t>> order;
  for (const kvp::PackageEntry* e : reader.entriesInTableOrder()) order.emplace_back(e->name, e->packedSize);
  // The sizes 1, 2 and 3 identify the entries, because "a" is listed in upper case and so shares
  // its name with the later "A".
  const std::vector<std::pair<std::string, std::int32_t>> expected = {{"AB", 2}, {"A", 3}, {"A", 1}};
  EXPECT_EQ(order, expected);
}

TEST_F(ReaderTest, IndexIsReadWithTheGivenKey) {
  const std::string b = pack({storedEntry("X", bytesOf("x"))});
  EXPECT_TRUE(PackageReader(b, kPackageIndexKey).contains("X"));
  // With another key the index decodes to garbage: the package is refused or
  // at least does not hold the name.
  PackageReader wrongKey(b, kPackageIndexKey ^ 0x01010101u);
  EXPECT_FALSE(wrongKey.contains("X"));
}

TEST_F(ReaderTest, MalformedIndexesMakeThePackageInvalid) {
  const std::vector<std::uint8_t> good = plainIndex({storedEntry("NAME", bytesOf("abc"))}, {0});
  auto cut = [&](std::size_t n) {
    return std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
  };
  // The plain index begins with a 4-byte little-endian count, and each entry begins with the
  // length of its name in one byte. Byte 3 therefore holds the sign bit of the count, and byte 4
  // is the length 4 of "NAME".
  std::vector<std::uint8_t> negativeCount = good;
  negativeCount[3] = 0x80;
  std::vector<std::uint8_t> countTooHigh = good;
  countTooHigh[0] = 2;
  std::vector<std::uint8_t> countInMillions = good;  // 2,000,000 claimed: nothing is reserved from it
  // From the low byte up, 0x80, 0x84 and 0x1E make 0x1E8480, which is 2,000,000.
  countInMillions[0] = 0x80;
  countInMillions[1] = 0x84;
  countInMillions[2] = 0x1E;
  std::vector<std::uint8_t> nameTooLong = good;
  nameTooLong[4] = 200;
  const struct {
    const char* what;
    std::vector<std::uint8_t> plain;
  } cases[] = {
      {"empty", {}},
      {"shorter than the count", cut(3)},
      {"count only, entry missing", cut(4)},
      {"entry cut inside the name", cut(6)},
      {"entry cut before the method", cut(good.size() - 1)},
      {"negative count", negativeCount},
      {"count beyond the entries", countTooHigh},
      {"count in the millions", countInMillions},
      {"name length beyond the data", nameTooLong},
  };
  // The data file matches the good index and stays the same for all cases, so a refusal can come
  // only from the index.
  writeFile(base() + ".kvp", bytesOf("abc"));
  for (const auto& c : cases) {
    // scramble changes its argument in place, and the cases are const, so each round works on a
    // copy.
    std::vector<std::uint8_t> scrambled = c.plain;
    scramble(scrambled, kPackageIndexKey);
    writeFile(base() + ".kvi", scrambled);
    PackageReader reader(base(), kPackageIndexKey);
    EXPECT_FALSE(reader.isValid()) << c.what;
    EXPECT_FALSE(reader.contains("NAME")) << c.what;
  }

  // The complete index, with extra bytes after it, is accepted.
  std::vector<std::uint8_t> withTail = good;
  withTail.push_back(0x55);
  scramble(withTail, kPackageIndexKey);
  writeFile(base() + ".kvi", withTail);
  EXPECT_TRUE(PackageReader(base(), kPackageIndexKey).contains("NAME"));
}

TEST_F(ReaderTest, IndexOfManyEntriesIsReadWhole) {
  std::vector<TestEntry> entries;
  entries.reserve(100000);
  // Spread over 131 buckets, 100,000 names make chains of about 763 entries on average, so a
  // listing that stopped early in a chain would come out short.
  for (int i = 0; i < 100000; ++i) entries.push_back(storedEntry("D" + std::to_string(i) + "\\F", {}));
  PackageReader reader(pack(entries), kPackageIndexKey);
  ASSERT_TRUE(reader.isValid());
  EXPECT_EQ(reader.entriesInTableOrder().size(), entries.size());
  EXPECT_TRUE(reader.contains("d99999\\f"));
}

TEST_F(ReaderTest, MissingFilesMakeThePackageInvalid) {
  const std::string b = pack({storedEntry("X", bytesOf("x"))});
  std::filesystem::remove(b + ".kvi");
  EXPECT_FALSE(PackageReader(b, kPackageIndexKey).isValid());
  // Packing again writes both files anew at the same base path, so that this time only the .kvp is
  // missing.
  pack({storedEntry("X", bytesOf("x"))});
  std::filesystem::remove(b + ".kvp");
  EXPECT_FALSE(PackageReader(b, kPackageIndexKey).isValid());
}

// A zero count is a complete index of four bytes. An index with no bytes at all is a different
// case and is refused as malformed.
TEST_F(ReaderTest, EmptyPackageWithZeroCountIsValid) {
  const std::string b = pack({});
  PackageReader reader(b, kPackageIndexKey);
  EXPECT_TRUE(reader.isValid());
  EXPECT_TRUE(reader.entriesInTableOrder().empty());
}

TEST_F(ReaderTest, ExtractFailsForUnknownNamesAndUncreatableOutputs) {
  PackageReader reader(pack({storedEntry("X", bytesOf("x"))}), kPackageIndexKey);
  // The lookup comes before the output is created, so an unknown name leaves no file behind.
  EXPECT_EQ(reader.extract("Y", dir_ / "y"), kvp::ExtractStatus::kNotFound);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "y"));
  // extract creates the output file but not the folders above it.
  EXPECT_EQ(reader.extract("X", dir_ / "no-such-folder/x"), kvp::ExtractStatus::kCannotCreate);
}

}  // namespace
}  // namespace varn::kvptest
