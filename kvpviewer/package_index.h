// The plain (unscrambled) package index: a count followed by one record per
// packed file, and the name rules shared by the reader's hash table and its
// callers (upper-casing of a-z only, the 131-bucket name hash).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varn::kvp {

// One file of a package as the index describes it. Sizes and the offset are
// signed 32-bit fields in the index and are kept as such.
struct PackageEntry {
  std::string name;  // directories separated by '\\'
  std::int32_t offset = 0;
  std::int32_t packedSize = 0;
  std::int32_t unpackedSize = 0;
  std::uint8_t textFlag = 0;  // 0 binary, 1 text, others: never unpacked
  std::uint8_t method = 0;  // 0 stored, 1-3 Huffman LZSS, 4 gamma LZSS
};

inline constexpr std::uint32_t kBucketCount = 131;

// Parses a whole unscrambled index. Returns nothing when the data is empty,
// shorter than its count field or than the entries it claims, or when the
// count is negative; bytes after the last entry are ignored.
std::optional<std::vector<PackageEntry>> parseIndex(std::span<const std::uint8_t> plain);

// Upper-cases the letters a-z and leaves every other byte alone.
std::string upperCaseName(std::string_view name);

// The bucket of a name: h starts as the first byte taken as a signed char and
// becomes h * 32 + x for every following signed byte x, in 32-bit arithmetic;
// the bucket is h as unsigned modulo 131. An empty name falls into bucket 0.
std::uint32_t nameBucket(std::string_view name);

}  // namespace varn::kvp
