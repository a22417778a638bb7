// Buffered reading for the bit input: the file is read in large blocks, never
// past the entry's packed size, and zeros follow once the data has run out.
#include "kvpviewer/bit_input.h"

#include <algorithm>

namespace varn::kvp {

BitInput::BitInput(std::FILE* file, std::int64_t packedSize)
    : file_(file), remaining_(std::max<std::int64_t>(packedSize, 0)), buffer_(new std::uint8_t[kBufferSize]) {
  refill();
}

void BitInput::fillBuffer() {
  bufferPos_ = 0;
  bufferEnd_ = 0;
  if (remaining_ <= 0 || file_ == nullptr) return;
  const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(remaining_, kBufferSize));
  bufferEnd_ = std::fread(buffer_.get(), 1, want, file_);
  // A data file shorter than the index claims ends the packed data here.
  remaining_ = bufferEnd_ < want ? 0 : remaining_ - static_cast<std::int64_t>(bufferEnd_);
}

void BitInput::refill() {
  while (count_ <= 56) {
    if (bufferPos_ == bufferEnd_) fillBuffer();
    std::uint64_t byte = 0;
    if (bufferPos_ < bufferEnd_) {
      byte = buffer_[bufferPos_++];
    } else {
      ++zeroBytes_;
    }
    window_ |= byte << (56 - count_);
    count_ += 8;
  }
}

}  // namespace varn::kvp
