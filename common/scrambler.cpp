// Scrambling: two 16-bit state words seeded from the key; every byte is XORed
// with the low byte of a value mixed from their product, and the state then
// takes in both the plain and the scrambled byte. Because the plain byte p and
// the output x enter the state symmetrically (a from p, b from x), running the
// routine over scrambled bytes restores them.
#include "common/scrambler.h"

namespace varn {

std::uint32_t scramble(std::span<std::uint8_t> bytes, std::uint32_t key) {
  std::uint16_t a = static_cast<std::uint16_t>(key >> 16);
  std::uint16_t b = static_cast<std::uint16_t>(key & 0xFFFFu);
  for (std::uint8_t& p : bytes) {
    const std::uint32_t product = static_cast<std::uint32_t>(a) * b;
    const std::uint16_t lo = static_cast<std::uint16_t>(product & 0xFFFFu);
    const std::uint16_t hi = static_cast<std::uint16_t>(product >> 16);
    const std::uint16_t m = static_cast<std::uint16_t>(static_cast<std::uint16_t>(lo - 1u) ^ hi);
    const std::uint8_t x = static_cast<std::uint8_t>(p ^ (m & 0xFFu));
    const std::uint16_t high = static_cast<std::uint16_t>(m & 0xFF00u);
    a = static_cast<std::uint16_t>(high | p);
    b = static_cast<std::uint16_t>(high | x);
    p = x;
  }
  return (static_cast<std::uint32_t>(a) << 16) | b;
}

}  // namespace varn
