// The output filter of one extraction and the two sinks it writes to.
#include "kvpviewer/entry_output.h"

#include <algorithm>
#include <array>

namespace varn::kvp {

bool StreamSink::write(std::span<const std::uint8_t> bytes) {
  out_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out_);
}

bool FileSink::write(std::span<const std::uint8_t> bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
}

EntryOutput::EntryOutput(ByteSink& sink, bool clearBit7, std::int64_t limit)
    : sink_(sink), clearBit7_(clearBit7), limit_(limit) {}

// Trims the bytes to the limit, then sends them to the sink directly or through a masking buffer.
// written_ grows before the sink is called, so after a failure it also counts bytes the sink
// refused.
bool EntryOutput::write(std::span<const std::uint8_t> bytes) {
  if (failed_) return false;
  if (limit_ >= 0) {
    // With a limit of 10 and 8 bytes written, a 5-byte span is cut to its first 2.
    const std::int64_t room = std::max<std::int64_t>(limit_ - written_, 0);
    if (static_cast<std::int64_t>(bytes.size()) > room) bytes = bytes.first(static_cast<std::size_t>(room));
  }
  // Reaching the limit is no failure: surplus bytes are dropped and the caller still gets true.
  if (bytes.empty()) return true;
  written_ += static_cast<std::int64_t>(bytes.size());
  if (!clearBit7_) {
    failed_ = !sink_.write(bytes);
    return !failed_;
  }
  // The input is read-only, so masking needs a copy; 10000 bytes go out as 4096, 4096 and 1808.
  std::array<std::uint8_t, 4096> text{};
  while (!bytes.empty() && !failed_) {
    const std::size_t n = std::min(bytes.size(), text.size());
    for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<std::uint8_t>(bytes[i] & 0x7Fu);
    failed_ = !sink_.write(std::span(text).first(n));
    bytes = bytes.subspan(n);
  }
  return !failed_;
}

}  // namespace varn::kvp
