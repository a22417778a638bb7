// Buffered output files with patching and failure tracking.
#include "compiler/output/output_file.h"

#include <algorithm>
#include <cstring>

namespace varn {

OutputFile::~OutputFile() {
  if (file_) std::fclose(file_);
}

bool OutputFile::create(const std::filesystem::path& path) {
  name_ = path.string();
  // Binary for every file: text files are written with "\n" line ends, which
  // is what text mode stores on the platforms varnc is built for.
  file_ = std::fopen(name_.c_str(), "wb");
  if (!file_) return false;
  buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize);  // no need to clear it
  return true;
}

void OutputFile::bytesSlow(const std::uint8_t* data, std::size_t count) {
  while (count > 0) {
    if (used_ == kBufferSize) flush();
    const std::size_t part = std::min(count, kBufferSize - used_);
    std::memcpy(buffer_.get() + used_, data, part);
    used_ += part;
    length_ += part;
    data += part;
    count -= part;
  }
}

void OutputFile::flush() {
  if (!file_ || used_ == 0) return;
  if (std::fwrite(buffer_.get(), 1, used_, file_) != used_) failed_ = true;
  flushed_ += used_;
  used_ = 0;
}

void OutputFile::patch(std::size_t offset, const std::uint8_t* data, std::size_t count) {
  if (!file_) return;
  if (offset + count > length_) {
    failed_ = true;  // a patch past the end would leave a hole: never expected
    return;
  }
  // Bytes still in the buffer are patched there; the rest in the file.
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = offset + i;
    if (at >= flushed_) {
      buffer_[at - flushed_] = data[i];
      continue;
    }
    if (std::fseek(file_, static_cast<long>(at), SEEK_SET) != 0 || std::fputc(data[i], file_) == EOF) {
      failed_ = true;
    }
  }
  if (offset < flushed_ && std::fseek(file_, 0, SEEK_END) != 0) failed_ = true;
}

void OutputFile::patchU16le(std::size_t offset, std::uint16_t value) {
  const std::uint8_t data[2] = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
  patch(offset, data, sizeof data);
}

void OutputFile::patchU32le(std::size_t offset, std::uint32_t value) {
  const std::uint8_t data[4] = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>((value >> 8) & 0xFF),
                                static_cast<std::uint8_t>((value >> 16) & 0xFF),
                                static_cast<std::uint8_t>(value >> 24)};
  patch(offset, data, sizeof data);
}

bool OutputFile::close() {
  if (!file_) return !failed_;
  flush();
  if (std::fflush(file_) != 0 || std::ferror(file_)) failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

}  // namespace varn
