// A test packer: lays entries' packed bytes one after another into a ".kvp"
// file and writes the matching ".kvi" index scrambled with a key. Entries can
// lie about their offsets and sizes, and the raw index can be replaced, so
// tests can build damaged packages too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varn::kvptest {

struct TestEntry {
  std::string name;
  std::vector<std::uint8_t> packed;
  std::int32_t unpackedSize = 0;
  std::uint8_t method = 0;
  std::uint8_t textFlag = 0;
  // When set, written into the index instead of the real values.
  std::optional<std::int32_t> offsetOverride;
  std::optional<std::int32_t> packedSizeOverride;
  // Filler bytes put into the data file before this entry's data.
  std::size_t gapBefore = 0;
};

// A stored entry holding data as it is.
TestEntry storedEntry(std::string name, const std::vector<std::uint8_t>& data, std::uint8_t textFlag = 0);

// The plain index bytes for the entries at the given offsets.
std::vector<std::uint8_t> plainIndex(const std::vector<TestEntry>& entries, const std::vector<std::int32_t>& offsets);

// Writes base + ".kvp" and base + ".kvi"; returns the plain index written.
std::vector<std::uint8_t> writePackage(const std::string& base, const std::vector<TestEntry>& entries,
                                       std::uint32_t key);

// Writes bytes to a file (creating or truncating it).
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readFile(const std::string& path);

}  // namespace varn::kvptest
