// -lh7- blocks: a 16-bit symbol count, then three code-length tables (the
// code-length code, the literal/length code and the position code), then the
// symbols. Counts past an alphabet and lengths that form no code mark the
// entry as damaged instead of reaching outside the tables.
#include "kvpviewer/lh7_decoder.h"

#include <array>
#include <cstdint>

#include "kvpviewer/huffman_table.h"

namespace varn::kvp {
namespace {

constexpr int kLiteralSymbols = 510;  // 256 literals and 254 match lengths
constexpr int kLiteralCountBits = 9;
constexpr int kLengthCodeSymbols = 19;  // the code that codes literal/length lengths
constexpr int kLengthCodeCountBits = 5;
constexpr int kPositionSymbols = 17;
constexpr int kPositionCountBits = 5;
constexpr int kMatchOffset = 253;  // symbol s >= 256 is a match of s - 253 bytes
constexpr int kLiteralTableBits = 12;
constexpr int kSmallTableBits = 8;

class Lh7Decoder {
 public:
  Lh7Decoder(BitInput& in, SlideWindow& window)
      : in_(in),
        window_(window),
        lengthCode_(kSmallTableBits),
        literals_(kLiteralTableBits),
        positions_(kSmallTableBits) {}

  UnpackStatus run();

 private:
  bool readBlockHeader();
  bool readSmallLengths(HuffmanTable& table, int symbols, int countBits, int zeroRunAfter);
  bool readLiteralLengths();

  BitInput& in_;
  SlideWindow& window_;
  HuffmanTable lengthCode_;
  HuffmanTable literals_;
  HuffmanTable positions_;
  std::uint32_t blockLeft_ = 0;
};

// Lengths of the code-length code and of the position code: 3 bits each, 7
// growing by one for each further 1 bit; after zeroRunAfter lengths a 2-bit
// count of zero lengths follows (zeroRunAfter < 0: never).
bool Lh7Decoder::readSmallLengths(HuffmanTable& table, int symbols, int countBits, int zeroRunAfter) {
  const int n = static_cast<int>(in_.getBits(countBits));
  if (n == 0) {
    const std::uint32_t only = in_.getBits(countBits);
    if (only >= static_cast<std::uint32_t>(symbols)) return false;
    table.setSingle(static_cast<std::uint16_t>(only));
    return true;
  }
  if (n > symbols) return false;
  std::array<std::uint8_t, kLengthCodeSymbols> lengths{};
  int i = 0;
  while (i < n) {
    std::uint32_t len = in_.getBits(3);
    if (len == 7) {
      while (in_.getBit()) {
        if (++len > HuffmanTable::kMaxCodeLength) return false;
      }
    }
    lengths[static_cast<std::size_t>(i++)] = static_cast<std::uint8_t>(len);
    if (i == zeroRunAfter) {
      const int zeros = static_cast<int>(in_.getBits(2));
      if (i + zeros > symbols) return false;
      i += zeros;  // lengths[] is already zero there
    }
  }
  return table.build(std::span(lengths).first(static_cast<std::size_t>(symbols)));
}

// Literal/length code lengths, each a symbol of the code-length code: 0 one
// zero, 1 a run of 3-18 zeros, 2 a run of 20-531 zeros, k > 2 length k - 2.
bool Lh7Decoder::readLiteralLengths() {
  const int n = static_cast<int>(in_.getBits(kLiteralCountBits));
  if (n == 0) {
    const std::uint32_t only = in_.getBits(kLiteralCountBits);
    if (only >= kLiteralSymbols) return false;
    literals_.setSingle(static_cast<std::uint16_t>(only));
    return true;
  }
  if (n > kLiteralSymbols) return false;
  std::array<std::uint8_t, kLiteralSymbols> lengths{};
  int i = 0;
  while (i < n) {
    const int c = lengthCode_.decode(in_);
    if (c == HuffmanTable::kNoSymbol) return false;
    if (c > 2) {
      lengths[static_cast<std::size_t>(i++)] = static_cast<std::uint8_t>(c - 2);
      continue;
    }
    const int zeros = c == 0   ? 1
                      : c == 1 ? 3 + static_cast<int>(in_.getBits(4))
                               : 20 + static_cast<int>(in_.getBits(9));
    // A run may pass the count (the lengths there are zero anyway), as LHA
    // reads it; only the alphabet bounds it.
    if (i + zeros > kLiteralSymbols) return false;
    i += zeros;
  }
  return literals_.build(lengths);
}

bool Lh7Decoder::readBlockHeader() {
  blockLeft_ = in_.getBits(16);
  if (blockLeft_ == 0) blockLeft_ = 0x10000;  // the 16-bit count wraps, as in LHA
  return readSmallLengths(lengthCode_, kLengthCodeSymbols, kLengthCodeCountBits, 3) && readLiteralLengths() &&
         readSmallLengths(positions_, kPositionSymbols, kPositionCountBits, -1);
}

UnpackStatus Lh7Decoder::run() {
  while (!window_.done()) {
    if (blockLeft_ == 0 && !readBlockHeader()) return UnpackStatus::kDamaged;
    --blockLeft_;
    const int s = literals_.decode(in_);
    if (s < 256) {
      if (s == HuffmanTable::kNoSymbol) return UnpackStatus::kDamaged;
      window_.put(static_cast<std::uint8_t>(s));
    } else {
      const int p = positions_.decode(in_);
      if (p == HuffmanTable::kNoSymbol) return UnpackStatus::kDamaged;
      const std::uint32_t value = p == 0 ? 0 : (1u << (p - 1)) + in_.getBits(p - 1);
      if (!window_.copy(value + 1, static_cast<std::uint32_t>(s - kMatchOffset))) return UnpackStatus::kDamaged;
    }
    if (in_.overrun()) return UnpackStatus::kDamaged;
  }
  return UnpackStatus::kOk;
}

}  // namespace

UnpackStatus decodeLh7(BitInput& in, SlideWindow& window) { return Lh7Decoder(in, window).run(); }

}  // namespace varn::kvp
