// Bit input shared by every unpacking method: bits most significant first from
// an entry's packed bytes, followed by zero bytes once the packed data (or the
// data file) has run out. Counts how far decoding reads into those zeros so a
// decoder can tell a damaged entry from the normal look-ahead at its end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

namespace varn::kvp {

class BitInput {
 public:
  // How many bits past the packed data a decoder may consume before the entry
  // counts as damaged: the 16-bit look-ahead the format's reader keeps.
  static constexpr std::int64_t kSlackBits = 16;

  // Reads at most packedSize bytes from the current position of file (which
  // the caller has positioned at the entry's offset); file may be null.
  BitInput(std::FILE* file, std::int64_t packedSize);

  // The next n bits (0 <= n <= 16) without consuming them.
  std::uint32_t peek(int n) {
    if (n == 0) return 0;
    if (count_ < n) refill();
    return static_cast<std::uint32_t>(window_ >> (64 - n));
  }
  void skip(int n) {
    if (n == 0) return;
    if (count_ < n) refill();
    window_ <<= n;
    count_ -= n;
  }
  std::uint32_t getBits(int n) {
    const std::uint32_t v = peek(n);
    skip(n);
    return v;
  }
  bool getBit() { return getBits(1) != 0; }

  // Whether decoding has consumed more than kSlackBits beyond the packed data.
  bool overrun() const { return zeroBytes_ * 8 - count_ > kSlackBits; }

 private:
  void refill();
  void fillBuffer();

  static constexpr std::size_t kBufferSize = 1 << 16;

  std::FILE* file_;
  std::int64_t remaining_;  // packed bytes not yet read from the file
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t bufferPos_ = 0;
  std::size_t bufferEnd_ = 0;
  std::uint64_t window_ = 0;  // valid bits at the top
  int count_ = 0;  // number of valid bits in window_
  std::int64_t zeroBytes_ = 0;  // zero bytes fed after the data ran out
};

}  // namespace varn::kvp
