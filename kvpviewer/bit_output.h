// Bit output for the packing methods: bits most significant first, the order
// the bit input reads them in, gathered in a 64-bit accumulator.
#pragma once

#include <cstdint>
#include <vector>

namespace varn::kvp {

class BitOutput {
 public:
  // Appends the low n bits of value (0 <= n <= 32), highest first.
  void put(int n, std::uint32_t value) {
    if (n == 0) return;
    acc_ = (acc_ << n) | (value & ((std::uint64_t{1} << n) - 1));
    count_ += n;
    while (count_ >= 8) {
      count_ -= 8;
      bytes_.push_back(static_cast<std::uint8_t>(acc_ >> count_));
    }
  }
  void putBit(bool bit) { put(1, bit ? 1u : 0u); }

  // Pads the last byte with zero bits and hands the bytes over.
  std::vector<std::uint8_t> finish() {
    if (count_ > 0) put(8 - count_, 0);
    return std::move(bytes_);
  }
  // Bits written so far.
  std::uint64_t bitCount() const { return bytes_.size() * 8 + static_cast<std::uint64_t>(count_); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t acc_ = 0;
  int count_ = 0;  // bits in acc_ not yet moved to bytes_
};

}  // namespace varn::kvp
