// Match copying with a fast path for matches that wrap neither the source nor
// the destination around the end of the window.
#include "kvpviewer/slide_window.h"

#include <span>

namespace varn::kvp {

SlideWindow::SlideWindow(EntryOutput& out, std::int64_t unpackedSize)
    // A window that was never written to reads as zeros, not as leftovers.
    : out_(out), target_(unpackedSize), data_(new std::uint8_t[kSize]()) {}

bool SlideWindow::copy(std::uint32_t distance, std::uint32_t length) {
  if (distance == 0 || distance > kSize) return false;
  std::uint32_t from = pos_ >= distance ? pos_ - distance : pos_ + kSize - distance;
  produced_ += length;
  if (pos_ + length < kSize && from + length <= kSize) {
    std::uint8_t* d = data_.get();
    for (std::uint32_t i = 0; i < length; ++i) d[pos_ + i] = d[from + i];
    pos_ += length;
    return true;
  }
  for (std::uint32_t i = 0; i < length; ++i) {
    data_[pos_] = data_[from];
    if (++from == kSize) from = 0;
    if (++pos_ == kSize) flush();
  }
  return true;
}

void SlideWindow::flush() {
  out_.write(std::span<const std::uint8_t>(data_.get(), pos_));
  pos_ = 0;
}

bool SlideWindow::finish() {
  if (pos_ > 0) flush();
  return !out_.failed();
}

}  // namespace varn::kvp
