// Writes bits most significant first, the order the package reader reads
// them in; used by the test encoders and by hand-made damaged streams.
#pragma once

#include <cstdint>
#include <vector>

namespace varn::kvptest {

class BitWriter {
 public:
  // Appends the low n bits of value (n <= 32), highest first.
  void put(int n, std::uint32_t value) {
    for (int i = n - 1; i >= 0; --i) putBit(((value >> i) & 1u) != 0);
  }
  void putBit(bool bit) {
    if (used_ == 0) bytes_.push_back(0);
    if (bit) bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (0x80u >> used_));
    used_ = (used_ + 1) % 8;
  }
  // The bytes so far, the last one padded with zero bits.
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  int used_ = 0;  // bits used in the last byte
};

}  // namespace varn::kvptest
