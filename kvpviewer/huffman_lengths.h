// Code lengths for the packing side: Huffman lengths from symbol counts,
// limited to a maximum length, and the canonical codes the reader assigns to
// them (shorter codes first, within one length in symbol order).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace varn::kvp {

// One length per symbol, 0 for a symbol with count 0. With fewer than two
// used symbols no code is needed: the lengths are all 0 (the caller writes
// the single-symbol form). Lengths never exceed maxLength.
std::vector<std::uint8_t> huffmanLengths(std::span<const std::uint32_t> counts, int maxLength);

// The canonical code of every symbol with a length (0 for the others).
std::vector<std::uint16_t> canonicalCodes(std::span<const std::uint8_t> lengths);

}  // namespace varn::kvp
