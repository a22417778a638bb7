// The 26624-byte sliding window of the LZSS methods: every produced byte is
// stored in it, a full window is written out whole and the position returns
// to 0. Matches copy byte by byte from (position - distance) mod 26624, so
// they may overlap the bytes they produce.
#pragma once

#include <cstdint>
#include <memory>

#include "kvpviewer/entry_output.h"

namespace varn::kvp {

class SlideWindow {
 public:
  static constexpr std::uint32_t kSize = 26624;

  // Produces bytes until unpackedSize is reached or passed.
  SlideWindow(EntryOutput& out, std::int64_t unpackedSize);

  bool done() const { return produced_ >= target_; }

  void put(std::uint8_t byte) {
    data_[pos_] = byte;
    ++produced_;
    if (++pos_ == kSize) flush();
  }
  // Copies a match whole. A distance beyond the window (or 0) is refused
  // before anything is copied: the packed data is damaged.
  bool copy(std::uint32_t distance, std::uint32_t length);

  // Writes the filled part of the window; false when a write failed.
  bool finish();

 private:
  void flush();

  EntryOutput& out_;
  std::int64_t target_;
  std::int64_t produced_ = 0;
  std::uint32_t pos_ = 0;
  std::unique_ptr<std::uint8_t[]> data_;
};

}  // namespace varn::kvp
