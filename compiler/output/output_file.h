// One output file of the compiler: a buffered stream that knows its length
// (the offset the next byte lands at), can patch bytes already written, and
// remembers any failure so that closing can say which file was not written.
// Every multi-byte value is assembled from explicit shifts, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace varn {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // closes without reporting; call close() to learn the outcome
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates (truncates) the file. False when it cannot be created.
  bool create(const std::filesystem::path& path);
  bool isOpen() const { return file_ != nullptr; }
  const std::string& name() const { return name_; }

  void u8(std::uint8_t value) {
    if (!file_) return;
    if (buffer_.size() == kBufferSize) flush();
    buffer_.push_back(value);
    ++length_;
  }
  void u16le(std::uint16_t value) {
    u8(static_cast<std::uint8_t>(value & 0xFF));
    u8(static_cast<std::uint8_t>(value >> 8));
  }
  void u32le(std::uint32_t value) {
    u16le(static_cast<std::uint16_t>(value & 0xFFFF));
    u16le(static_cast<std::uint16_t>(value >> 16));
  }
  void bytes(const std::uint8_t* data, std::size_t count);
  void text(std::string_view text);

  // Bytes written so far: the offset at which the next byte lands.
  std::size_t length() const { return length_; }

  // Overwrites bytes already written at offset; later writes go on at the end.
  void patchU16le(std::size_t offset, std::uint16_t value);
  void patchU32le(std::size_t offset, std::uint32_t value);

  // Flushes and closes. False when any write, seek or the close itself
  // failed (a full disk shows here at the latest). A file never opened
  // closes successfully.
  bool close();

 private:
  static constexpr std::size_t kBufferSize = std::size_t{64} * 1024;

  void flush();
  void patch(std::size_t offset, const std::uint8_t* data, std::size_t count);

  std::FILE* file_ = nullptr;
  std::string name_;
  std::vector<std::uint8_t> buffer_;  // bytes not yet handed to the stream
  std::size_t flushed_ = 0;  // bytes handed to the stream
  std::size_t length_ = 0;
  bool failed_ = false;
};

}  // namespace varn
