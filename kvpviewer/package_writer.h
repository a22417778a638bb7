// Writing packages: each file is packed by the chosen method (falling back
// to stored when packing does not make it smaller), appended to the data
// file and described in the index, which is scrambled with the index key.
// Both files are written under temporary names and renamed into place only
// when everything succeeded, so a failure leaves any earlier package intact.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kvpviewer/package_index.h"

namespace varn::kvp {

enum class PackMethod { kStored, kGamma, kLh7 };

inline constexpr std::uint8_t kMethodStored = 0;
inline constexpr std::uint8_t kMethodLh7 = 1;
inline constexpr std::uint8_t kMethodGamma = 4;

// The largest file, offset or packed size the index can describe.
inline constexpr std::int64_t kMaxPackageBytes = 0x7FFFFFFF;
inline constexpr std::size_t kMaxNameLength = 255;

struct PackedData {
  std::uint8_t method = kMethodStored;
  std::vector<std::uint8_t> bytes;
};

// Packs one file's contents; stored when the method does not shrink them.
PackedData packData(std::span<const std::uint8_t> data, PackMethod method);

// Why a package name cannot be written, or an empty string when it can: not
// empty, at most 255 bytes, and only parts that stay inside a destination
// when extracted (no "..", absolute paths or drive letters).
std::string checkEntryName(const std::string& name);

struct PackInput {
  std::string name;  // the name inside the package, directories separated by '\\'
  std::string path;  // the file to read
  bool text = false;
};

struct PackResult {
  bool ok = false;
  std::string error;  // why nothing was written
  std::vector<std::string> warnings;  // things the caller should tell the user
  std::vector<PackageEntry> entries;  // what the index holds, in order
};

// Writes basePath + ".kvp" and basePath + ".kvi". A text entry holding bytes
// above 127 is packed as binary with a warning, since the reader clears bit 7
// of every byte of a text entry.
PackResult writePackage(const std::string& basePath, const std::vector<PackInput>& inputs, PackMethod method,
                        std::uint32_t indexKey);

}  // namespace varn::kvp
