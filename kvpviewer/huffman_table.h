// Canonical Huffman decoding table: shorter codes first, and within one
// length in symbol order. Codes up to tableBits long decode with one lookup;
// longer ones walk the canonical code counts. Lengths that over-subscribe the
// code space or exceed 16 bits are refused, and a bit pattern that belongs to
// no code decodes as "no symbol", so damaged data never indexes past a table.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "kvpviewer/bit_input.h"

namespace varn::kvp {

class HuffmanTable {
 public:
  static constexpr int kMaxCodeLength = 16;
  static constexpr int kNoSymbol = -1;

  explicit HuffmanTable(int tableBits);

  // One length per symbol, 0 for symbols without a code. False when the
  // lengths form no valid prefix code.
  bool build(std::span<const std::uint8_t> lengths);
  // The whole alphabet is one symbol whose code takes no bits.
  void setSingle(std::uint16_t symbol);

  int decode(BitInput& in) const {
    if (single_) return singleSymbol_;
    const std::uint16_t e = lookup_[in.peek(tableBits_)];
    const int length = e & 0x1F;
    if (length != 0) {
      in.skip(length);
      return e >> 5;
    }
    return decodeLong(in);
  }

 private:
  int decodeLong(BitInput& in) const;

  int tableBits_;
  bool single_ = false;
  std::uint16_t singleSymbol_ = 0;
  std::vector<std::uint16_t> lookup_;  // symbol << 5 | length; 0: longer code or none
  std::array<std::uint16_t, kMaxCodeLength + 1> counts_{};
  std::vector<std::uint16_t> sorted_;  // symbols ordered by (length, symbol)
};

}  // namespace varn::kvp
