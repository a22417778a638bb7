// Writes the seed corpora of the table, package and varndump fuzz targets in
// their input format (see splitInput): tables saved by compiling the example
// scripts, packages with entries of every unpacking method, made with the
// test packers, and the compiled files the golden cases expect.
// Usage: make_seeds OUTPUT_DIR EXAMPLES_DIR GOLDEN_CASES_DIR
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/driver/compilation.h"
#include "kvpviewer/gamma_encoder.h"
#include "tests/kvpviewer/support/bit_writer.h"
#include "tests/kvpviewer/support/lh7_writer.h"
#include "tests/kvpviewer/support/package_builder.h"

namespace fs = std::filesystem;
using varn::kvptest::TestEntry;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

Bytes readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void putLength(Bytes& out, std::size_t n) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
}

// Four length bytes, the first part, the second part.
void writeSeed(const fs::path& path, const Bytes& first, const Bytes& second) {
  Bytes seed;
  putLength(seed, first.size());
  seed.insert(seed.end(), first.begin(), first.end());
  seed.insert(seed.end(), second.begin(), second.end());
  varn::kvptest::writeFile(path.string(), seed);
}

// A package as one seed: the plain index, then the data file.
void writePackageSeed(const fs::path& path, const std::vector<TestEntry>& entries) {
  Bytes data;
  std::vector<std::int32_t> offsets;
  for (const TestEntry& e : entries) {
    offsets.push_back(static_cast<std::int32_t>(data.size()));
    data.insert(data.end(), e.packed.begin(), e.packed.end());
  }
  writeSeed(path, varn::kvptest::plainIndex(entries, offsets), data);
}

TestEntry packed(std::string name, Bytes bytes, std::int32_t unpackedSize, std::uint8_t method,
                 std::uint8_t textFlag = 0) {
  TestEntry e;
  e.name = std::move(name);
  e.packed = std::move(bytes);
  e.unpackedSize = unpackedSize;
  e.method = method;
  e.textFlag = textFlag;
  return e;
}

std::string sampleText() {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "The guard opens the gate " + std::to_string(i % 7) + " times.\n";
  return text;
}

void writePackageSeeds(const fs::path& dir) {
  const std::string text = sampleText();
  writePackageSeed(dir / "stored", {varn::kvptest::storedEntry("README.TXT", bytesOf("hello\n"), 1),
                                    varn::kvptest::storedEntry("DATA\\MAP.BIN", bytesOf(text)),
                                    varn::kvptest::storedEntry("data\\sub\\x", bytesOf("x"), 2)});

  varn::kvptest::Lh7Writer lh7;
  lh7.startBlock(static_cast<std::uint16_t>(text.size()));
  for (char c : text) lh7.literal(static_cast<std::uint8_t>(c));
  lh7.startBlock(3);
  lh7.match(10, 1);
  lh7.match(200, 60);
  lh7.match(3, 1000);
  const auto lh7Size = static_cast<std::int32_t>(text.size() + 213);
  writePackageSeed(dir / "lh7", {packed("A.LH7", lh7.bytes(), lh7Size, 1), packed("B.LH7", lh7.bytes(), lh7Size, 2),
                                 packed("C.LH7", lh7.bytes(), lh7Size, 3, 1)});

  varn::kvptest::BitWriter single;  // one block whose tables are single values
  single.put(16, 5);
  single.put(5, 0), single.put(5, 4);
  single.put(9, 0), single.put(9, 'A');
  single.put(5, 0), single.put(5, 0);
  writePackageSeed(dir / "lh7_single", {packed("S", single.bytes(), 5, 1)});

  const Bytes gamma = varn::kvp::encodeGamma(bytesOf(text));
  writePackageSeed(dir / "gamma", {packed("G.BIN", gamma, static_cast<std::int32_t>(text.size()), 4),
                                   packed("DIR\\G.TXT", gamma, static_cast<std::int32_t>(text.size()), 4, 1)});
  writePackageSeed(dir / "empty", {});
}

// Compiles the example scripts in a scratch folder and keeps the tables it saved.
void writeTableSeeds(const fs::path& dir, const fs::path& examples) {
  const fs::path work = dir / "work";
  fs::create_directories(work);
  for (const auto& file : fs::directory_iterator(examples)) fs::copy_file(file, work / file.path().filename());
  const fs::path previous = fs::current_path();
  fs::current_path(work);
  {
    std::ostringstream out;
    varn::Compilation compilation(out);
    compilation.run({"quest.a"});
  }
  fs::current_path(previous);
  writeSeed(dir / "examples", readBytes(work / "strhash.cm"), readBytes(work / "identhash.cm"));
  writeSeed(dir / "empty", {}, {});
  fs::remove_all(work);
}

// One compiled file set as a varndump seed: the flavour byte, then the
// general file, the conversation and phrase tables behind their lengths, and
// the room table. Absent files are empty.
void writeDumpSeed(const fs::path& path, bool debug, const fs::path& base, const char* const (&names)[4]) {
  auto part = [&](int i) {
    const fs::path file = base.parent_path() / (base.filename().string() + names[i]);
    return fs::exists(file) ? readBytes(file) : Bytes();
  };
  Bytes seed{static_cast<std::uint8_t>(debug ? 1 : 0)};
  for (int i = 0; i < 3; ++i) {
    const Bytes bytes = part(i);
    putLength(seed, bytes.size());
    seed.insert(seed.end(), bytes.begin(), bytes.end());
  }
  const Bytes rooms = part(3);
  seed.insert(seed.end(), rooms.begin(), rooms.end());
  varn::kvptest::writeFile(path.string(), seed);
}

// Every golden case's expected release files ("<base>.gen" ...) and debug
// files ("DEBUG.GEN" ...).
void writeDumpSeeds(const fs::path& dir, const fs::path& cases) {
  static const char* const kRelease[4] = {".gen", ".cht", ".pht", ".rht"};
  static const char* const kDebug[4] = {"GEN", "CHT", "PHT", "RHT"};
  for (const auto& entry : fs::directory_iterator(cases)) {
    const fs::path expected = entry.path() / "expected";
    if (!fs::is_directory(expected)) continue;
    const std::string name = entry.path().filename().string();
    for (const auto& file : fs::directory_iterator(expected)) {
      if (file.path().extension() == ".gen") {
        writeDumpSeed(dir / (name + "_release"), false, file.path().parent_path() / file.path().stem(), kRelease);
      }
    }
    if (fs::exists(expected / "DEBUG.GEN")) writeDumpSeed(dir / (name + "_debug"), true, expected / "DEBUG.", kDebug);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: make_seeds OUTPUT_DIR EXAMPLES_DIR GOLDEN_CASES_DIR\n";
    return 2;
  }
  const fs::path out = fs::absolute(argv[1]);
  fs::create_directories(out / "package");
  fs::create_directories(out / "tables");
  writePackageSeeds(out / "package");
  writeTableSeeds(out / "tables", fs::absolute(argv[2]));
  fs::create_directories(out / "dump");
  writeDumpSeeds(out / "dump", fs::absolute(argv[3]));
  return 0;
}
