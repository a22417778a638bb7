// Method 4: data packed by our test encoder comes back whole, and a stream
// that runs out long before its unpacked size is damaged.
#include <gtest/gtest.h>

#include <filesystem>

#include "kvpviewer/gamma_encoder.h"
#include "tests/kvpviewer/reader_fixture.h"
#include "tests/kvpviewer/support/bit_writer.h"

namespace varn::kvptest {
namespace {

using kvp::encodeGamma;

using kvp::ExtractStatus;

TestEntry gammaEntry(std::string name, const std::vector<std::uint8_t>& data) {
  TestEntry e;
  e.name = std::move(name);
  e.packed = encodeGamma(data);
  e.unpackedSize = static_cast<std::int32_t>(data.size());
  e.method = 4;
  return e;
}

TEST_F(ReaderTest, GammaEntriesComeBackWhole) {
  std::vector<std::uint8_t> longRuns(26000, 'z');  // lengths up to 256: seven leading 1 bits
  for (std::size_t i = 0; i < longRuns.size(); i += 997) longRuns[i] = static_cast<std::uint8_t>(i);
  const struct {
    const char* name;
    std::vector<std::uint8_t> data;
  } cases[] = {
      {"TEXT", sampleText(20000, 11)},
      {"BINARY", sampleBinary(26000, 12)},  // copies from up to 15872 bytes back
      {"RUNS", longRuns},
      {"ONE", bytesOf("q")},
      {"ABOVE127", std::vector<std::uint8_t>{0x80, 0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80}},
  };
  for (const auto& c : cases) {
    const Unpacked u = unpackOne(gammaEntry(c.name, c.data));
    EXPECT_EQ(u.status, ExtractStatus::kOk) << c.name;
    EXPECT_TRUE(u.bytes == c.data) << c.name;
  }
}

TEST_F(ReaderTest, GammaCodesFollowTheBitLayout) {
  BitWriter b;
  b.put(1, 0), b.put(8, 'k');  // literal
  b.put(2, 0b10), b.put(1, 1);  // length code 2 (k = 1): match of 4 ...
  b.put(1, 0), b.put(9, 0);  // ... distance code 0: distance 1
  b.put(7, 0x7F), b.put(7, 0);  // seven 1 bits, no 0 after them: code 127, 129 bytes ...
  b.put(4, 0xF), b.put(13, 0);  // ... four 1 bits: distance code 7680, distance 7681
  TestEntry e;
  e.name = "G";
  e.packed = b.bytes();
  e.unpackedSize = 5 + 129;
  e.method = 4;
  // The far match reads the window before anything was written there: zeros.
  std::vector<std::uint8_t> expected(5, 'k');
  expected.resize(5 + 129, 0);
  const Unpacked u = unpackOne(e);
  EXPECT_EQ(u.status, ExtractStatus::kOk);
  EXPECT_EQ(u.bytes, expected);
}

TEST_F(ReaderTest, GammaStreamThatRunsOutIsDamaged) {
  TestEntry cut = gammaEntry("CUT", sampleText(20000, 13));
  cut.packed.resize(cut.packed.size() / 3);
  TestEntry huge = gammaEntry("HUGE", sampleText(2000, 14));
  huge.unpackedSize = 0x7FFFFFFF;
  for (const TestEntry& e : {cut, huge}) {
    kvp::PackageReader reader(pack({e}), kPackageIndexKey);
    EXPECT_EQ(reader.extract(e.name, dir_ / "out"), ExtractStatus::kDamaged) << e.name;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out")) << e.name;
  }
}

}  // namespace
}  // namespace varn::kvptest
