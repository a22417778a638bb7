// Where an entry's unpacked bytes go: a sink (file or stream) behind a filter
// that clears bit 7 of every byte for text entries and, for the LZSS methods,
// stops at the entry's unpacked size. Write failures are remembered.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <span>

namespace varn::kvp {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool write(std::span<const std::uint8_t> bytes) = 0;
};

class StreamSink final : public ByteSink {
 public:
  explicit StreamSink(std::ostream& out) : out_(out) {}
  bool write(std::span<const std::uint8_t> bytes) override;

 private:
  std::ostream& out_;
};

class FileSink final : public ByteSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  bool write(std::span<const std::uint8_t> bytes) override;

 private:
  std::FILE* file_;
};

class EntryOutput {
 public:
  // limit < 0: no limit (stored entries copy their packed size whole).
  EntryOutput(ByteSink& sink, bool clearBit7, std::int64_t limit);

  // Passes on what fits under the limit; false once a write has failed.
  bool write(std::span<const std::uint8_t> bytes);
  bool failed() const { return failed_; }
  std::int64_t written() const { return written_; }

 private:
  ByteSink& sink_;
  bool clearBit7_;
  std::int64_t limit_;
  std::int64_t written_ = 0;
  bool failed_ = false;
};

}  // namespace varn::kvp
