// Each step reads a length code (up to seven leading 1 bits, then k bits):
// 0 is a literal byte of 8 bits, L > 0 a match of L + 2 bytes whose distance
// code has up to four leading 1 bits followed by 9 + k bits.
#include "kvpviewer/gamma_decoder.h"

#include <cstdint>

namespace varn::kvp {
namespace {

// Counts leading 1 bits up to max; the 0 that ends a shorter run is consumed.
int countOnes(BitInput& in, int max) {
  int k = 0;
  while (k < max && in.getBit()) ++k;
  return k;
}

}  // namespace

UnpackStatus decodeGamma(BitInput& in, SlideWindow& window) {
  while (!window.done()) {
    const int k = countOnes(in, 7);
    const std::uint32_t code = k == 0 ? 0 : (1u << k) - 1 + in.getBits(k);
    if (code == 0) {
      window.put(static_cast<std::uint8_t>(in.getBits(8)));
    } else {
      const int j = countOnes(in, 4);
      const std::uint32_t distance = 512u * ((1u << j) - 1) + in.getBits(9 + j) + 1;
      if (!window.copy(distance, code + 2)) return UnpackStatus::kDamaged;
    }
    if (in.overrun()) return UnpackStatus::kDamaged;
  }
  return UnpackStatus::kOk;
}

}  // namespace varn::kvp
