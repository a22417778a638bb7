// A checked little-endian reader over the bytes of one compiled file. Every
// value is assembled from explicit shifts; a read past the end fails and
// leaves the cursor where it was, so the caller can say where the file ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace varn::dump {

class ByteCursor {
 public:
  explicit ByteCursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool u8(std::uint8_t& value) {
    if (left() < 1) return false;
    value = bytes_[offset_++];
    return true;
  }
  bool i16(std::int16_t& value) {
    if (left() < 2) return false;
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes_[offset_] | (bytes_[offset_ + 1] << 8)));
    offset_ += 2;
    return true;
  }
  bool u32(std::uint32_t& value) {
    if (left() < 4) return false;
    value = static_cast<std::uint32_t>(bytes_[offset_]) | (static_cast<std::uint32_t>(bytes_[offset_ + 1]) << 8) |
            (static_cast<std::uint32_t>(bytes_[offset_ + 2]) << 16) |
            (static_cast<std::uint32_t>(bytes_[offset_ + 3]) << 24);
    offset_ += 4;
    return true;
  }
  bool i32(std::int32_t& value) {
    std::uint32_t raw = 0;
    if (!u32(raw)) return false;
    value = static_cast<std::int32_t>(raw);
    return true;
  }
  bool bytes(std::size_t count, std::string& text) {
    if (left() < count) return false;
    text.assign(reinterpret_cast<const char*>(bytes_.data() + offset_), count);
    offset_ += count;
    return true;
  }

  std::size_t offset() const { return offset_; }
  std::size_t left() const { return bytes_.size() - offset_; }
  std::size_t size() const { return bytes_.size(); }
  bool atEnd() const { return offset_ == bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
};

}  // namespace varn::dump
