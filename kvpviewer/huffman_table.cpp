// Building the lookup table and decoding codes longer than it covers.
#include "kvpviewer/huffman_table.h"

#include <algorithm>

namespace varn::kvp {

HuffmanTable::HuffmanTable(int tableBits) : tableBits_(tableBits), lookup_(std::size_t{1} << tableBits) {}

void HuffmanTable::setSingle(std::uint16_t symbol) {
  single_ = true;
  singleSymbol_ = symbol;
}

bool HuffmanTable::build(std::span<const std::uint8_t> lengths) {
  single_ = false;
  counts_.fill(0);
  for (std::uint8_t len : lengths) {
    if (len > kMaxCodeLength) return false;
    ++counts_[len];
  }
  counts_[0] = 0;
  // Over-subscribed lengths would give two symbols the same code.
  std::int32_t left = 1;
  for (int len = 1; len <= kMaxCodeLength; ++len) {
    left = left * 2 - counts_[len];
    if (left < 0) return false;
  }

  std::array<std::uint16_t, kMaxCodeLength + 2> offsets{};
  for (int len = 1; len <= kMaxCodeLength; ++len) offsets[len + 1] = offsets[len] + counts_[len];
  sorted_.assign(offsets[kMaxCodeLength + 1], 0);
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    if (lengths[s] != 0) sorted_[offsets[lengths[s]]++] = static_cast<std::uint16_t>(s);
  }

  std::fill(lookup_.begin(), lookup_.end(), std::uint16_t{0});
  std::uint32_t code = 0;
  std::size_t index = 0;
  for (int len = 1; len <= tableBits_; ++len) {
    for (std::uint16_t n = 0; n < counts_[len]; ++n, ++code) {
      const std::uint16_t entry = static_cast<std::uint16_t>((sorted_[index++] << 5) | len);
      const std::uint32_t first = code << (tableBits_ - len);
      const std::uint32_t span = 1u << (tableBits_ - len);
      std::fill_n(lookup_.begin() + first, span, entry);
    }
    code <<= 1;
  }
  return true;
}

int HuffmanTable::decodeLong(BitInput& in) const {
  const std::uint32_t bits = in.peek(kMaxCodeLength);
  std::int32_t code = 0;  // the first len bits of the input
  std::int32_t first = 0;  // first code of this length
  std::int32_t index = 0;  // index in sorted_ of the first symbol of this length
  for (int len = 1; len <= kMaxCodeLength; ++len) {
    code |= static_cast<std::int32_t>((bits >> (kMaxCodeLength - len)) & 1u);
    const std::int32_t count = counts_[len];
    if (code - count < first) {
      in.skip(len);
      return sorted_[static_cast<std::size_t>(index) + static_cast<std::size_t>(code - first)];
    }
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  return kNoSymbol;
}

}  // namespace varn::kvp
