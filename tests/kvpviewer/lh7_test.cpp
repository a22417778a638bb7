// Methods 1-3: streams written by jlha's "lha -o7" (an independent LHA
// implementation, checked with lhasa) must come back byte for byte; streams
// made by our block writer cover what real data may not reach (long codes,
// single-symbol tables, exact window distances) and every kind of damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string_view>

#include "kvpviewer/slide_window.h"
#include "tests/kvpviewer/reader_fixture.h"
#include "tests/kvpviewer/support/lh7_writer.h"

namespace varn::kvptest {
namespace {

using kvp::ExtractStatus;

TestEntry lh7Entry(std::string name, std::vector<std::uint8_t> packed, std::int32_t unpackedSize,
                   std::uint8_t method = 1) {
  TestEntry e;
  e.name = std::move(name);
  e.packed = std::move(packed);
  e.unpackedSize = unpackedSize;
  e.method = method;
  return e;
}

// What a list of literals and matches expands to, byte by byte.
class Expected {
 public:
  void literal(std::uint8_t b) { bytes.push_back(b); }
  void match(std::size_t length, std::size_t distance) {
    for (std::size_t i = 0; i < length; ++i) bytes.push_back(bytes[bytes.size() - distance]);
  }
  std::vector<std::uint8_t> bytes;
};

// ---- Streams made by lha ----

class LhaStreams : public ReaderTest {
 protected:
  // Every header level, so that the test packer's LZH parsing is exercised
  // as well; lhasa checks each archive before it is used.
  std::vector<LzhMember> packSamples(int headerLevel) {
    const std::string lha = KVP_LHA_PROGRAM;
    const std::string lhasa = KVP_LHASA_PROGRAM;
    if (lha.empty() || lha.ends_with("NOTFOUND") || lhasa.empty() || lhasa.ends_with("NOTFOUND")) {
      ADD_FAILURE() << "lha and lhasa are needed (Debian packages jlha-utils and lhasa; run scripts/setup.sh)";
      return {};
    }
    const std::string work = dir_ / ("lzh" + std::to_string(headerLevel));
    std::filesystem::create_directory(work);
    return packWithLha(lha, lhasa, work, samples(), headerLevel);
  }

  static std::vector<SampleFile> samples() {
    std::vector<std::uint8_t> zeros(26000, 0);
    std::vector<std::uint8_t> ramp;
    ramp.reserve(9000);
    for (int i = 0; i < 9000; ++i) ramp.push_back(static_cast<std::uint8_t>((i / 3) % 251));
    // Nearly all literals (7-bit random bytes): many symbols per byte.
    std::vector<std::uint8_t> random7(26600);
    std::uint32_t state = 4;
    for (auto& b : random7) {
      state = state * 1103515245u + 12345u;
      b = static_cast<std::uint8_t>((state >> 16) & 0x7Fu);
    }
    return {{"text.txt", sampleText(20000, 1)},     {"random7.bin", random7},
            {"binary.bin", sampleBinary(24000, 2)}, {"zeros.bin", zeros},
            {"short.txt", sampleText(300, 3)},      {"ramp.bin", ramp}};
  }

  static const std::vector<std::uint8_t>& original(const std::string& name) {
    static const std::vector<SampleFile> all = samples();
    for (const SampleFile& f : all) {
      if (f.name == name) return f.contents;
    }
    throw std::runtime_error("no sample " + name);
  }
};

TEST_F(LhaStreams, DecodeToTheOriginalBytesForEveryHeaderLevelAndMethod) {
  for (int level : {0, 1, 2}) {
    const std::vector<LzhMember> members = packSamples(level);
    ASSERT_EQ(members.size(), samples().size()) << "level " << level;
    int lh7Count = 0;
    for (const LzhMember& m : members) {
      EXPECT_EQ(m.headerLevel, level);
      EXPECT_EQ(m.originalSize, original(m.name).size()) << m.name;
      if (m.method != "-lh7-") continue;
      ++lh7Count;
      for (int method : {1, 2, 3}) {
        const Unpacked u = unpackOne(
            lh7Entry(m.name, m.packed, static_cast<std::int32_t>(m.originalSize), static_cast<std::uint8_t>(method)));
        EXPECT_EQ(u.status, ExtractStatus::kOk) << m.name << " level " << level << " method " << method;
        EXPECT_TRUE(u.bytes == original(m.name)) << m.name << " level " << level << " method " << method;
      }
    }
    // lha may store what does not shrink, but these samples all do.
    EXPECT_EQ(lh7Count, static_cast<int>(members.size())) << "level " << level;
  }
}

TEST_F(LhaStreams, TextEntryClearsBit7AndFileOutputMatches) {
  const std::vector<LzhMember> members = packSamples(1);
  for (const LzhMember& m : members) {
    if (m.name != "binary.bin") continue;
    TestEntry e = lh7Entry("DATA\\BINARY.BIN", m.packed, static_cast<std::int32_t>(m.originalSize), 2);
    TestEntry text = e;
    text.name = "DATA\\TEXT.BIN";
    text.textFlag = 1;
    kvp::PackageReader reader(ReaderTest::pack({e, text}), kPackageIndexKey);
    ASSERT_EQ(reader.extract("data\\binary.bin", dir_ / "binary.out"), ExtractStatus::kOk);
    EXPECT_TRUE(readFile(dir_ / "binary.out") == original(m.name));
    ASSERT_EQ(reader.extract("data\\text.bin", dir_ / "text.out"), ExtractStatus::kOk);
    std::vector<std::uint8_t> cleared = original(m.name);
    for (auto& b : cleared) b &= 0x7F;
    EXPECT_TRUE(readFile(dir_ / "text.out") == cleared);
    return;
  }
  FAIL() << "binary.bin missing from the archive";
}

TEST_F(LhaStreams, StreamsThatRunOutOfDataAreDamagedAndLeaveNoFile) {
  const std::vector<LzhMember> members = packSamples(2);
  const auto text =
      std::find_if(members.begin(), members.end(), [](const LzhMember& m) { return m.name == "text.txt"; });
  ASSERT_NE(text, members.end());
  const LzhMember& m = *text;
  ASSERT_EQ(m.method, "-lh7-");
  const auto size = static_cast<std::int32_t>(m.originalSize);
  const std::vector<std::uint8_t> half(m.packed.begin(),
                                       m.packed.begin() + static_cast<std::ptrdiff_t>(m.packed.size() / 2));

  TestEntry cut = lh7Entry("CUT", half, size);
  TestEntry huge = lh7Entry("HUGE", m.packed, 0x7FFFFFFF);  // claims 2 GiB
  TestEntry beyondFile = lh7Entry("BEYOND", half, size);
  beyondFile.packedSizeOverride = static_cast<std::int32_t>(m.packed.size());  // data file ends first
  for (const TestEntry& e : {cut, huge, beyondFile}) {
    kvp::PackageReader reader(ReaderTest::pack({e}), kPackageIndexKey);
    const std::string out = dir_ / "out";
    EXPECT_EQ(reader.extract(e.name, out), ExtractStatus::kDamaged) << e.name;
    EXPECT_FALSE(std::filesystem::exists(out)) << e.name;
  }
}

// ---- Streams made by our block writer ----

TEST_F(ReaderTest, MatchesReachExactlyTheWholeWindowAndMayOverlap) {
  Lh7Writer w;
  Expected x;
  const std::vector<std::uint8_t> text = sampleBinary(26620, 5);
  w.startBlock(static_cast<std::uint16_t>(text.size() + 4));
  for (std::uint8_t b : text) {
    w.literal(b);
    x.literal(b);
  }
  // Crosses the end of the window while it copies.
  w.match(10, 26620);
  x.match(10, 26620);
  // The oldest byte the window holds.
  w.match(256, 26624);
  x.match(256, 26624);
  // Overlapping: repeats the last byte.
  w.match(3, 1);
  x.match(3, 1);
  w.match(100, 7);
  x.match(100, 7);

  const Unpacked u = unpackOne(lh7Entry("M", w.bytes(), static_cast<std::int32_t>(x.bytes.size())));
  EXPECT_EQ(u.status, ExtractStatus::kOk);
  EXPECT_TRUE(u.bytes == x.bytes);
}

TEST_F(ReaderTest, CodesLongerThanTheLookupTableDecode) {
  // Literals 'a' + i have length i + 1 (1 to 15), '!' and '?' length 16.
  std::vector<std::uint8_t> literals(510, 0);
  for (int i = 0; i < 15; ++i) literals[static_cast<std::size_t>('a' + i)] = static_cast<std::uint8_t>(i + 1);
  literals['!'] = literals['?'] = 16;
  // Position code with a long code as well: 0 takes 1 bit, ..., 9 and 10 take 10.
  std::vector<std::uint8_t> positions(17, 0);
  for (int p = 0; p < 10; ++p) positions[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(p + 1);
  positions[10] = 10;
  // The 1-bit code goes to the symbol of 4-byte matches instead of 'a'.
  std::vector<std::uint8_t> withMatch = literals;
  withMatch['a'] = 0;
  withMatch[257] = 1;
  Lh7Writer w(Lh7Writer::defaultLengthCode(), withMatch, positions);
  Expected x;
  std::string message;
  for (int i = 0; i < 40; ++i) message += "bcdefghijklmno!?on!";  // 760 bytes, so distance 600 is inside
  w.startBlock(static_cast<std::uint16_t>(message.size() + 2));
  for (char c : message) {
    w.literal(static_cast<std::uint8_t>(c));
    x.literal(static_cast<std::uint8_t>(c));
  }
  w.match(4, 600);  // position symbol 10: a 10-bit code
  x.match(4, 600);
  w.match(4, 1);
  x.match(4, 1);
  const Unpacked u = unpackOne(lh7Entry("L", w.bytes(), static_cast<std::int32_t>(x.bytes.size())));
  EXPECT_EQ(u.status, ExtractStatus::kOk);
  EXPECT_TRUE(u.bytes == x.bytes);
}

TEST_F(ReaderTest, SingleSymbolTablesTakeNoBitsPerSymbol) {
  BitWriter b;
  // Block 1: five symbols; every table is a single value.
  b.put(16, 5);
  b.put(5, 0), b.put(5, 4);  // code-length code: only symbol 4
  b.put(9, 0), b.put(9, 'A');  // literal/length: only 'A'
  b.put(5, 0), b.put(5, 0);  // position: only 0
  // Block 2 follows at once: three 'B's.
  b.put(16, 3);
  b.put(5, 0), b.put(5, 0);
  b.put(9, 0), b.put(9, 'B');
  b.put(5, 0), b.put(5, 0);
  const Unpacked u = unpackOne(lh7Entry("S", b.bytes(), 8));
  EXPECT_EQ(u.status, ExtractStatus::kOk);
  EXPECT_EQ(u.bytes, bytesOf("AAAAABBB"));
}

TEST_F(ReaderTest, OutputStopsAtTheUnpackedSizeEvenInsideAMatch) {
  Lh7Writer w;
  w.startBlock(2);
  w.literal('x');
  w.match(256, 1);
  const Unpacked u = unpackOne(lh7Entry("C", w.bytes(), 10));
  EXPECT_EQ(u.status, ExtractStatus::kOk);
  EXPECT_EQ(u.bytes, std::vector<std::uint8_t>(10, 'x'));
}

TEST_F(ReaderTest, DistancesBeyondTheWindowAreDamaged) {
  for (std::uint32_t distance : {26625u, 40000u, 65536u}) {
    Lh7Writer w;
    w.startBlock(2);
    w.literal('x');
    w.match(3, distance);
    const Unpacked u = unpackOne(lh7Entry("D", w.bytes(), 4));
    EXPECT_EQ(u.status, ExtractStatus::kDamaged) << distance;
  }
}

// LHA reads a zero run that passes the literal count (those lengths are zero
// anyway); only the alphabet of 510 symbols bounds it.
TEST_F(ReaderTest, LiteralZeroRunMayPassTheCount) {
  BitWriter b;
  b.put(16, 1);  // one symbol in the block
  b.put(5, 19);  // code-length code: all 19 symbols 5 bits, symbol s is the code s
  for (int i = 0; i < 19; ++i) {
    b.put(3, 5);
    if (i == 2) b.put(2, 0);
  }
  b.put(9, 'A' + 2);  // literal count 67
  b.put(5, 2), b.put(9, 'A' - 20);  // zeros up to 'A'
  b.put(5, 3);  // 'A' has length 1
  b.put(5, 1), b.put(4, 0);  // three zeros: past the count of 67
  b.put(5, 0), b.put(5, 0);  // position code: only 0
  b.put(1, 0);  // the data: 'A'
  const Unpacked u = unpackOne(lh7Entry("Z", b.bytes(), 1));
  EXPECT_EQ(u.status, ExtractStatus::kOk);
  EXPECT_EQ(u.bytes, std::vector<std::uint8_t>{'A'});
}

// Hand-made headers; bits after the faulty field are left to the zero fill.
TEST_F(ReaderTest, DamagedTablesAreRefused) {
  auto flatLengthCode = [](BitWriter& b) {  // all 19 code-length symbols 5 bits: symbol s is the code s
    b.put(5, 19);
    for (int i = 0; i < 19; ++i) {
      b.put(3, 5);
      if (i == 2) b.put(2, 0);
    }
  };
  auto flatLiterals = [](BitWriter& b) {  // all 510 literal/length symbols 9 bits
    b.put(9, 510);
    for (int i = 0; i < 510; ++i) b.put(5, 11);
  };
  const struct {
    const char* what;
    std::function<void(BitWriter&)> write;
  } cases[] = {
      {"code-length count past 19", [](BitWriter& b) { b.put(5, 20); }},
      {"code-length single value past 18", [](BitWriter& b) { b.put(5, 0), b.put(5, 19); }},
      {"code-length lengths over-subscribed",
       [](BitWriter& b) { b.put(5, 3), b.put(3, 1), b.put(3, 1), b.put(3, 1), b.put(2, 0); }},
      {"code length grows past 16",
       [](BitWriter& b) {
         b.put(5, 1), b.put(3, 7);
         for (int i = 0; i < 12; ++i) b.putBit(true);
       }},
      {"literal count past 510", [&](BitWriter& b) { flatLengthCode(b), b.put(9, 511); }},
      {"literal single value past 509", [&](BitWriter& b) { flatLengthCode(b), b.put(9, 0), b.put(9, 510); }},
      {"literal zero run past the alphabet",
       [&](BitWriter& b) { flatLengthCode(b), b.put(9, 500), b.put(5, 2), b.put(9, 511); }},
      {"literal lengths over-subscribed",
       [&](BitWriter& b) { flatLengthCode(b), b.put(9, 3), b.put(5, 3), b.put(5, 3), b.put(5, 3); }},
      {"literal code length symbol without a code",
       [&](BitWriter& b) {  // only code-length symbol 0 has a code: 1 bit "0"
         b.put(5, 1), b.put(3, 1), b.put(9, 4), b.put(1, 1);
       }},
      {"position count past 17", [&](BitWriter& b) { flatLengthCode(b), flatLiterals(b), b.put(5, 18); }},
      {"position single value past 16",
       [&](BitWriter& b) { flatLengthCode(b), flatLiterals(b), b.put(5, 0), b.put(5, 17); }},
      {"position lengths over-subscribed",
       [&](BitWriter& b) { flatLengthCode(b), flatLiterals(b), b.put(5, 3), b.put(3, 1), b.put(3, 1), b.put(3, 1); }},
      {"literal without a code",
       [&](BitWriter& b) {  // literal code: only 'A', 1 bit "0"; then the data holds a 1 bit
         flatLengthCode(b), b.put(9, 'A' + 1);
         b.put(5, 2), b.put(9, 'A' - 20);  // zeros up to 'A'
         b.put(5, 3);  // 'A' has length 1
         b.put(5, 0), b.put(5, 0);  // position: only 0
         b.put(1, 1);
       }},
  };
  for (const auto& c : cases) {
    BitWriter b;
    b.put(16, 100);  // symbols in the block
    c.write(b);
    for (int i = 0; i < 8; ++i) b.put(8, 0xFF);  // a tail of 1 bits
    const Unpacked u = unpackOne(lh7Entry("T", b.bytes(), 50));
    EXPECT_EQ(u.status, ExtractStatus::kDamaged) << c.what;
  }
}

}  // namespace
}  // namespace varn::kvptest
