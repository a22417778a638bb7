// Package writing for tests and the benchmark.
#include "tests/kvpviewer/support/package_builder.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "common/scrambler.h"

namespace varn::kvptest {
namespace {

// Builds a package as two files: a data file with the entries' bytes in order, and an index that
// is laid out plain and then scrambled. The offsets are collected while the data is joined and
// then passed to the index step, where an entry's overrides may replace them, so the data file
// stays the same whatever the index claims. Integers are written as four little-endian bytes,
// negative ones in two's complement.
void putI32(std::vector<std::uint8_t>& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

}  // namespace

// The method stays 0, and packed and unpacked sizes are equal.
TestEntry storedEntry(std::string name, const std::vector<std::uint8_t>& data, std::uint8_t textFlag) {
  TestEntry e;
  e.name = std::move(name);
  e.packed = data;
  e.unpackedSize = static_cast<std::int32_t>(data.size());
  e.textFlag = textFlag;
  return e;
}

// After the four-byte count, an entry takes 15 bytes plus its name: a 3-byte name makes 18.
std::vector<std::uint8_t> plainIndex(const std::vector<TestEntry>& entries, const std::vector<std::int32_t>& offsets) {
  std::vector<std::uint8_t> index;
  putI32(index, static_cast<std::int32_t>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TestEntry& e = entries[i];
    if (e.name.size() > 255) throw std::invalid_argument("entry name longer than 255 bytes");
    index.push_back(static_cast<std::uint8_t>(e.name.size()));
    index.insert(index.end(), e.name.begin(), e.name.end());
    // offsets[i] is evaluated even when an override is set, so offsets needs an element for every
    // entry.
    putI32(index, e.offsetOverride.value_or(offsets[i]));
    putI32(index, e.packedSizeOverride.value_or(static_cast<std::int32_t>(e.packed.size())));
    putI32(index, e.unpackedSize);
    index.push_back(e.textFlag);
    index.push_back(e.method);
  }
  return index;
}

std::vector<std::uint8_t> writePackage(const std::string& base, const std::vector<TestEntry>& entries,
                                       std::uint32_t key) {
  std::vector<std::uint8_t> data;
  std::vector<std::int32_t> offsets;
  for (const TestEntry& e : entries) {
    data.insert(data.end(), e.gapBefore, std::uint8_t{0xEE});
    // Taken after the filler, so a gap of 4000 before the first entry gives offset 4000.
    offsets.push_back(static_cast<std::int32_t>(data.size()));
    data.insert(data.end(), e.packed.begin(), e.packed.end());
  }
  writeFile(base + ".kvp", data);
  std::vector<std::uint8_t> plain = plainIndex(entries, offsets);
  // A copy is scrambled because the plain index is returned to the caller.
  std::vector<std::uint8_t> scrambled = plain;
  scramble(scrambled, key);
  writeFile(base + ".kvi", scrambled);
  return plain;
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream in a failed state, so this one check covers opening and
  // writing.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace varn::kvptest
