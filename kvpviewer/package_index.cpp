// Index parsing with bounds checks on every field, since index files come
// from outside, and the name hash of the reader's table.
#include "kvpviewer/package_index.h"

#include <algorithm>

namespace varn::kvp {
namespace {

// Reads little-endian fields and notices when the data runs out.
class IndexCursor {
 public:
  explicit IndexCursor(std::span<const std::uint8_t> data) : data_(data) {}

  bool has(std::size_t n) const { return data_.size() - pos_ >= n; }
  std::uint8_t u8() { return data_[pos_++]; }
  std::int32_t i32() {
    const std::uint32_t v =
        static_cast<std::uint32_t>(data_[pos_]) | (static_cast<std::uint32_t>(data_[pos_ + 1]) << 8) |
        (static_cast<std::uint32_t>(data_[pos_ + 2]) << 16) | (static_cast<std::uint32_t>(data_[pos_ + 3]) << 24);
    pos_ += 4;
    return static_cast<std::int32_t>(v);
  }
  std::string bytes(std::size_t n) {
    std::string s(reinterpret_cast<const char*>(data_.data() + pos_), n);
    pos_ += n;
    return s;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

// Everything after the name: offset, packed size, unpacked size, text flag, method.
constexpr std::size_t kEntryTailSize = 4 + 4 + 4 + 1 + 1;

}  // namespace

std::optional<std::vector<PackageEntry>> parseIndex(std::span<const std::uint8_t> plain) {
  IndexCursor in(plain);
  if (!in.has(4)) return std::nullopt;
  const std::int32_t count = in.i32();
  if (count < 0) return std::nullopt;

  std::vector<PackageEntry> entries;
  // The smallest entry takes 15 bytes; never reserve more than the data can hold.
  entries.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), plain.size() / 15));
  for (std::int32_t i = 0; i < count; ++i) {
    if (!in.has(1)) return std::nullopt;
    const std::size_t nameLength = in.u8();
    if (!in.has(nameLength + kEntryTailSize)) return std::nullopt;
    PackageEntry e;
    e.name = in.bytes(nameLength);
    e.offset = in.i32();
    e.packedSize = in.i32();
    e.unpackedSize = in.i32();
    e.textFlag = in.u8();
    e.method = in.u8();
    entries.push_back(std::move(e));
  }
  return entries;
}

std::string upperCaseName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::uint32_t nameBucket(std::string_view name) {
  if (name.empty()) return 0;
  auto signedByte = [](char c) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
  };
  std::uint32_t h = signedByte(name[0]);
  for (std::size_t i = 1; i < name.size(); ++i) h = h * 32u + signedByte(name[i]);
  return h % kBucketCount;
}

}  // namespace varn::kvp
