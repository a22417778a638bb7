// Little-endian byte output and checked byte input for the table files. Every
// value is assembled from explicit shifts, never copied as a struct, and the
// reader never reads past its data: a short read fails and says where.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varn {

class ByteWriter {
 public:
  void u8(std::uint8_t value) { bytes_.push_back(value); }
  // Several bytes at once: a table file holds one entry per identifier.
  void u16le(std::uint16_t value) {
    const std::uint8_t le[] = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
    bytes_.insert(bytes_.end(), std::begin(le), std::end(le));
  }
  void u32le(std::uint32_t value) {
    const std::uint8_t le[] = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
                               static_cast<std::uint8_t>((value >> 16) & 0xFF), static_cast<std::uint8_t>(value >> 24)};
    bytes_.insert(bytes_.end(), std::begin(le), std::end(le));
  }
  // Room for size bytes in all, so that writing an image of known size never
  // holds two copies of it while the buffer grows.
  void reserve(std::size_t size) { bytes_.reserve(size); }
  // Overwrites the four bytes at offset at, written before.
  void patchU32le(std::size_t at, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes_[at++] = static_cast<std::uint8_t>(value >> shift);
  }
  // The bytes of text, without a terminator.
  void str(std::string_view text) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    bytes_.insert(bytes_.end(), data, data + text.size());
  }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  // The bytes written, leaving the writer empty.
  std::vector<std::uint8_t> take() { return std::move(bytes_); }
  std::size_t offset() const { return bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

class ByteReader {
 public:
  explicit ByteReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

  bool u16le(std::uint16_t& value) {
    if (left() < 2) return false;
    value = static_cast<std::uint16_t>(bytes_[offset_] | (bytes_[offset_ + 1] << 8));
    offset_ += 2;
    return true;
  }
  bool u32le(std::uint32_t& value) {
    if (left() < 4) return false;
    value = static_cast<std::uint32_t>(bytes_[offset_]) | (static_cast<std::uint32_t>(bytes_[offset_ + 1]) << 8) |
            (static_cast<std::uint32_t>(bytes_[offset_ + 2]) << 16) |
            (static_cast<std::uint32_t>(bytes_[offset_ + 3]) << 24);
    offset_ += 4;
    return true;
  }
  // A 16-bit field that holds a signed number.
  bool i16le(std::int32_t& value) {
    std::uint16_t raw = 0;
    if (!u16le(raw)) return false;
    value = static_cast<std::int16_t>(raw);
    return true;
  }
  // A 32-bit field that holds a signed number.
  bool i32le(std::int32_t& value) {
    std::uint32_t raw = 0;
    if (!u32le(raw)) return false;
    value = static_cast<std::int32_t>(raw);
    return true;
  }
  bool str(std::size_t length, std::string& text) {
    if (left() < length) return false;
    text.assign(reinterpret_cast<const char*>(bytes_.data() + offset_), length);
    offset_ += length;
    return true;
  }

  std::size_t offset() const { return offset_; }
  std::size_t left() const { return bytes_.size() - offset_; }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t offset_ = 0;
};

}  // namespace varn
