// The packing side: the lh7 and gamma encoders round-trip through the
// package reader on every kind of data (and keep inside their distance
// limits, which the reader enforces), lhasa accepts our lh7 streams, code
// lengths stay within 16 bits, and the package writer refuses what the index
// cannot hold without leaving anything behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "kvpviewer/gamma_encoder.h"
#include "kvpviewer/huffman_lengths.h"
#include "kvpviewer/lh7_encoder.h"
#include "kvpviewer/name_pattern.h"
#include "kvpviewer/package_writer.h"
#include "tests/kvpviewer/reader_fixture.h"

namespace varn::kvptest {
namespace {

namespace fs = std::filesystem;
using kvp::ExtractStatus;

// The standard fixes the output of mt19937 for a given seed, and no distribution is used, so the
// bytes are the same on every platform and a failure can be repeated.
std::vector<std::uint8_t> randomBytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng());
  return out;
}

// Random bytes, then the first `repeat` of them again `distance` bytes later.
std::vector<std::uint8_t> repeatAt(std::size_t distance, std::size_t repeat, std::uint32_t seed) {
  // Random bytes hold practically no long repeats of their own, so the only long match an encoder
  // can find is the one at exactly this distance.
  std::vector<std::uint8_t> out = randomBytes(distance, seed);
  out.insert(out.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(repeat));
  return out;
}

// The name serves both as the entry name in a package and, with .dat added, as the member name in
// the archive made for lhasa.
struct Sample {
  const char* name;
  std::vector<std::uint8_t> data;
};

// The repeat samples come in pairs, at a distance limit and one byte past it. Past the limit an
// encoder must not use the match, since the reader would refuse the stream. An lh7 block counts
// its symbols in 16 bits, at most 65535, so the 150000 random literals need at least three blocks.
std::vector<Sample> samples() {
  std::vector<std::uint8_t> all256(256);
  // The counter is an int because a byte would wrap from 255 to 0 and the loop would not end.
  for (int i = 0; i < 256; ++i) all256[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  return {
      {"TEXT", sampleText(300000, 21)},  // several blocks with matches
      {"BINARY", sampleBinary(60000, 22)},
      {"ZEROS", std::vector<std::uint8_t>(200000, 0)},  // one literal, one distance
      {"RANDOM", randomBytes(150000, 23)},  // literals only, more than one block
      {"ONE", bytesOf("q")},  // a single literal
      {"ALL256", all256},  // 256 literals of one length
      {"AT_WINDOW", repeatAt(26624, 5000, 24)},  // the farthest lh7 distance
      {"PAST_WINDOW", repeatAt(26625, 5000, 25)},
      {"AT_GAMMA_LIMIT", repeatAt(15872, 3000, 26)},
      {"PAST_GAMMA_LIMIT", repeatAt(15873, 3000, 27)},
  };
}

class Encoders : public ReaderTest {
 protected:
  // Wraps the packed bytes in a one-entry package and reads it back, so the encoder is judged by
  // the real reader. The unpacked size comes from the sample, as the reader takes it from the
  // index.
  void roundTrip(std::uint8_t method, const Sample& s, const std::vector<std::uint8_t>& packed) {
    TestEntry e;
    e.name = s.name;
    e.packed = packed;
    e.unpackedSize = static_cast<std::int32_t>(s.data.size());
    e.method = method;
    const Unpacked u = unpackOne(e);
    // int{method} makes the message show a number; a uint8_t would be printed as a character.
    EXPECT_EQ(u.status, ExtractStatus::kOk) << s.name << " method " << int{method};
    EXPECT_TRUE(u.bytes == s.data) << s.name << " method " << int{method};
  }
};

TEST_F(Encoders, EveryKindOfDataComesBackWhole) {
  // Each sample goes through both encoders, so the samples made for the lh7 window also lie past
  // the shorter gamma limit.
  for (const Sample& s : samples()) {
    roundTrip(kvp::kMethodLh7, s, kvp::encodeLh7(s.data));
    roundTrip(kvp::kMethodGamma, s, kvp::encodeGamma(s.data));
  }
}

TEST_F(Encoders, RepetitiveDataShrinksAndRandomDataFallsBackToStored) {
  const std::vector<std::uint8_t> text = sampleText(100000, 31);
  const std::vector<std::uint8_t> zeros(100000, 0);
  // The bounds are 40000 bytes for lh7 and 50000 for gamma, out of 100000.
  EXPECT_LT(kvp::encodeLh7(text).size(), text.size() * 40 / 100);
  EXPECT_LT(kvp::encodeGamma(text).size(), text.size() * 50 / 100);
  EXPECT_LT(kvp::encodeLh7(zeros).size(), 200u);
  // 100000 bytes make 391 runs of up to 256, and at 3 bytes each that is 1173, which leaves some
  // room below 1500.
  EXPECT_LT(kvp::encodeGamma(zeros).size(), 1500u);  // 24 bits per 256 bytes

  const std::vector<std::uint8_t> noise = randomBytes(5000, 32);
  // Whatever method is asked for, data that does not shrink comes back unchanged and marked as
  // stored. Callers must therefore write the method from the result, not the one they requested.
  for (auto method : {kvp::PackMethod::kLh7, kvp::PackMethod::kGamma, kvp::PackMethod::kStored}) {
    const kvp::PackedData p = kvp::packData(noise, method);
    EXPECT_EQ(p.method, kvp::kMethodStored);
    EXPECT_TRUE(p.bytes == noise);
  }
  EXPECT_EQ(kvp::packData(text, kvp::PackMethod::kLh7).method, kvp::kMethodLh7);
  EXPECT_EQ(kvp::packData(text, kvp::PackMethod::kGamma).method, kvp::kMethodGamma);
  // Empty input is stored as well, since no stream can be shorter than zero bytes.
  EXPECT_EQ(kvp::packData({}, kvp::PackMethod::kLh7).method, kvp::kMethodStored);
}

// lhasa, an independent LHA decoder, checks each stream against the CRC of
// the original bytes in a level-0 archive made around it.
TEST_F(Encoders, LhasaAcceptsTheLh7Streams) {
  const std::string lhasa = KVP_LHASA_PROGRAM;
  // CMake leaves a value ending in NOTFOUND when it cannot find a program. The test then fails
  // instead of skipping, so the check cannot drop out unnoticed.
  if (lhasa.empty() || lhasa.ends_with("NOTFOUND")) {
    FAIL() << "lhasa is needed (Debian package lhasa; run scripts/setup.sh)";
  }
  std::vector<LzhOutputMember> members;
  for (const Sample& s : samples()) {
    // The original data goes in beside the packed stream because the archive header needs its size
    // and CRC.
    members.push_back({std::string(s.name) + ".dat", "-lh7-", s.data, kvp::encodeLh7(s.data)});
  }
  writeFile(dir_ / "ours.lzh", writeLzhLevel0(members));
  EXPECT_EQ(runProgram({lhasa, "tq", "ours.lzh"}, dir_.path()), 0);

  // The check can fail: one changed byte in a stream is caught.
  members[0].packed[members[0].packed.size() / 2] ^= 0x10;
  // Only the altered member goes into this archive, so a nonzero exit status can come from nothing
  // else.
  writeFile(dir_ / "broken.lzh", writeLzhLevel0({members[0]}));
  EXPECT_NE(runProgram({lhasa, "tq", "broken.lzh"}, dir_.path()), 0);
}

TEST(HuffmanLengths, StayWithinTheLimitAndFormACompleteCode) {
  // Fibonacci counts make the unlimited tree 29 levels deep.
  std::vector<std::uint32_t> fib = {1, 1};
  while (fib.size() < 30) fib.push_back(fib[fib.size() - 1] + fib[fib.size() - 2]);
  // Only the Fibonacci counts need the limit. 510 equal counts fit in 8 and 9 bits: 2/256 +
  // 508/512 = 1. The last set has unused symbols between the used ones.
  for (const auto& counts : {fib, std::vector<std::uint32_t>(510, 7), std::vector<std::uint32_t>{0, 5, 0, 9}}) {
    const std::vector<std::uint8_t> lengths = kvp::huffmanLengths(counts, 16);
    // Sums 2^-length over the used symbols. A sum of 1 means a complete code; above 1 the lengths
    // are over-subscribed, which the reader refuses as damage. With lengths up to 16 the sum is
    // exact in a double.
    double kraft = 0;
    for (std::size_t s = 0; s < counts.size(); ++s) {
      // Length 0 means no code, so it must go to the unused symbols and to no others.
      EXPECT_EQ(lengths[s] == 0, counts[s] == 0) << s;
      EXPECT_LE(lengths[s], 16);
      if (lengths[s] != 0) kraft += 1.0 / static_cast<double>(1u << lengths[s]);
    }
    EXPECT_DOUBLE_EQ(kraft, 1.0);
  }
  // A single used symbol needs no code.
  EXPECT_EQ(kvp::huffmanLengths(std::vector<std::uint32_t>{0, 0, 4}, 16), (std::vector<std::uint8_t>{0, 0, 0}));
}

// A star also runs across backslashes, so "*.TXT" finds files in subfolders; a question mark
// stands for exactly one character. The pattern must cover the whole name, which is why "exact"
// does not match "EXACTLY".
TEST(NamePattern, MatchesWildcardsWithoutRegardToCase) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.TXT", "A\\B.TXT", true},
      {"*.txt", "readme.TXT", true},
      {"?.txt", "A.TXT", true},
      {"?.txt", "AB.TXT", false},
      {"SOUNDS\\*", "SOUNDS\\X.WAV", true},
      {"sounds\\*", "MUSIC\\X.WAV", false},
      {"*", "", true},
      {"a*b*c", "AXXBYYC", true},
      {"a*b*c", "AXXBYY", false},
      {"exact", "EXACT", true},
      {"exact", "EXACTLY", false},
      {"**x", "ABX", true},
  };
  for (const auto& c : cases) EXPECT_EQ(kvp::matchesPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  EXPECT_TRUE(kvp::hasWildcards("a*"));
  EXPECT_FALSE(kvp::hasWildcards("a\\b.txt"));
}

class Writer : public ReaderTest {
 protected:
  std::string file(const std::string& name, const std::vector<std::uint8_t>& contents) {
    writeFile(dir_ / name, contents);
    return dir_ / name;
  }
  std::vector<std::string> folder() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path())) names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order; sorting lets two snapshots be compared.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(Writer, RefusesWhatTheIndexCannotHoldAndKeepsTheOldPackage) {
  const std::string a = file("a", bytesOf("aaa"));
  // A valid package is put in place first, since every refused case below writes to the same base
  // path and must leave both of its files byte for byte as they were.
  ASSERT_TRUE(kvp::writePackage(base(), {{"A.TXT", a, false}}, kvp::PackMethod::kLh7, kPackageIndexKey).ok);
  const std::vector<std::uint8_t> oldIndex = readFile(base() + ".kvi");
  const std::vector<std::uint8_t> oldData = readFile(base() + ".kvp");
  const std::vector<std::string> before = folder();

  const struct {
    const char* what;
    std::vector<kvp::PackInput> inputs;
    const char* message;
  } cases[] = {
      {"long name", {{std::string(256, 'n'), a, false}}, "longer than 255 bytes"},
      {"climbs out", {{"..\\X", a, false}}, "unsafe name"},
      {"absolute", {{"\\X", a, false}}, "unsafe name"},
      {"drive", {{"C:\\X", a, false}}, "unsafe name"},
      {"same name in another case", {{"Dir\\X", a, false}, {"DIR\\x", a, false}}, "already has an entry"},
      {"missing file", {{"A", a, false}, {"B", dir_ / "missing", false}}, "cannot read"},
  };
  for (const auto& c : cases) {
    const kvp::PackResult r = kvp::writePackage(base(), c.inputs, kvp::PackMethod::kLh7, kPackageIndexKey);
    EXPECT_FALSE(r.ok) << c.what;
    // Checking the message makes sure that each case fails for its own reason and not for another
    // one.
    EXPECT_NE(r.error.find(c.message), std::string::npos) << c.what << ": " << r.error;
    EXPECT_EQ(folder(), before) << c.what;  // no temporary files left
    EXPECT_EQ(readFile(base() + ".kvi"), oldIndex) << c.what;
    EXPECT_EQ(readFile(base() + ".kvp"), oldData) << c.what;
  }
  // 255 bytes is still a name.
  EXPECT_TRUE(
      kvp::writePackage(base("long"), {{std::string(255, 'n'), a, false}}, kvp::PackMethod::kLh7, kPackageIndexKey).ok);
}

TEST_F(Writer, RefusesFilesPast2GiBBeforeReadingThem) {
  const std::string big = dir_ / "big";
  { std::ofstream(big, std::ios::binary); }
  std::error_code ec;
  // 2^31 is one more than the largest signed 32-bit size, 2147483647. The shift is done in
  // uintmax_t because the value does not fit in an int.
  fs::resize_file(big, std::uintmax_t{1} << 31, ec);  // sparse: takes no room
  if (ec) GTEST_SKIP() << "cannot make a sparse file here: " << ec.message();
  const kvp::PackResult r =
      kvp::writePackage(base(), {{"BIG", big, false}}, kvp::PackMethod::kStored, kPackageIndexKey);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("larger than 2 GiB"), std::string::npos) << r.error;
  EXPECT_FALSE(fs::exists(base() + ".kvp"));
  EXPECT_FALSE(fs::exists(base() + ".kvi"));
}

TEST_F(Writer, TextEntriesWithHighBytesArePackedAsBinary) {
  const std::string plain = file("plain", bytesOf("just words\n"));
  // Both files are offered as text. The reader clears bit 7 of text entries, so 0xC3 0xA9 would
  // come back as 0x43 0x29, the characters "C)". The writer therefore drops the text flag for this
  // file and warns about it.
  const std::string accents = file("accents", {'c', 'a', 'f', 0xC3, 0xA9, '\n'});
  const kvp::PackResult r = kvp::writePackage(base(), {{"PLAIN.TXT", plain, true}, {"CAFE.TXT", accents, true}},
                                              kvp::PackMethod::kStored, kPackageIndexKey);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.entries.size(), 2u);
  EXPECT_EQ(r.entries[0].textFlag, 1);
  EXPECT_EQ(r.entries[1].textFlag, 0);
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_NE(r.warnings[0].find("CAFE.TXT: has bytes above 127"), std::string::npos);
  kvp::PackageReader reader(base(), kPackageIndexKey);
  ASSERT_EQ(reader.extract("cafe.txt", dir_ / "out"), ExtractStatus::kOk);
  // With the flag off, the high bytes survive the round trip.
  EXPECT_EQ(readFile(dir_ / "out"), readFile(accents));
}

}  // namespace
}  // namespace varn::kvptest
