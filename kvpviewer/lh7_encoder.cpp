// Each block holds up to 65535 symbols: a 16-bit symbol count, the
// code-length code (19 symbols, 5-bit count, 3-bit lengths with a unary
// extension from 7 and a 2-bit zero run after the third), the literal/length
// lengths (9-bit count, coded with the code-length code and zero runs) and
// the position code (17 symbols, 5-bit count), then the symbols. A table
// with a single used symbol takes the zero-count form: the symbol follows
// in the count's width and its code takes no bits.
#include "kvpviewer/lh7_encoder.h"

#include <algorithm>
#include <array>

#include "kvpviewer/bit_output.h"
#include "kvpviewer/huffman_lengths.h"
#include "kvpviewer/match_finder.h"
#include "kvpviewer/slide_window.h"

namespace varn::kvp {
namespace {

constexpr int kLiteralSymbols = 510;
constexpr int kLengthCodeSymbols = 19;
constexpr int kPositionSymbols = 17;
constexpr int kMatchOffset = 253;  // a match of length L is symbol L + 253
constexpr std::size_t kMaxBlockSymbols = 65535;
constexpr int kMaxCodeLength = 16;

// The position symbol of a distance: the bit length of distance - 1.
int positionSymbol(std::uint32_t distance) {
  std::uint32_t value = distance - 1;
  int p = 0;
  while (value != 0) {
    ++p;
    value >>= 1;
  }
  return p;
}

// One code table: lengths and codes, or a single symbol without bits.
struct Code {
  std::vector<std::uint8_t> lengths;
  std::vector<std::uint16_t> codes;
  int single = -1;  // >= 0: the only symbol

  explicit Code(std::span<const std::uint32_t> counts) : lengths(huffmanLengths(counts, kMaxCodeLength)) {
    int used = 0;
    int last = 0;
    for (std::size_t s = 0; s < counts.size(); ++s) {
      if (counts[s] > 0) {
        ++used;
        last = static_cast<int>(s);
      }
    }
    if (used < 2)
      single = last;
    else
      codes = canonicalCodes(lengths);
  }
  void put(BitOutput& out, int symbol) const {
    if (single >= 0) return;
    const auto s = static_cast<std::size_t>(symbol);
    out.put(lengths[s], codes[s]);
  }
  // The number of lengths to write: up to the last non-zero one.
  int count() const {
    int n = static_cast<int>(lengths.size());
    while (n > 0 && lengths[static_cast<std::size_t>(n - 1)] == 0) --n;
    return n;
  }
};

class Lh7Encoder {
 public:
  explicit Lh7Encoder(BitOutput& out) : out_(out) { block_.reserve(kMaxBlockSymbols); }

  void add(const LzToken& t) {
    block_.push_back(t);
    if (block_.size() == kMaxBlockSymbols) flush();
  }
  void flush();

 private:
  void putSmallLengths(const Code& code, int countBits, int zeroRunAfter);
  // The literal/length lengths as code-length symbols: 0 one zero, 1 a run
  // of 3-18 zeros (4 more bits), 2 a run of 20 or more (9 more bits), k > 2
  // the length k - 2. Calls emit(symbol, extraBits, extraValue).
  template <typename Emit>
  void forEachLengthSymbol(const Code& literals, Emit&& emit) const;

  BitOutput& out_;
  std::vector<LzToken> block_;
};

template <typename Emit>
void Lh7Encoder::forEachLengthSymbol(const Code& literals, Emit&& emit) const {
  const int n = literals.count();
  int i = 0;
  while (i < n) {
    const std::uint8_t len = literals.lengths[static_cast<std::size_t>(i)];
    if (len != 0) {
      emit(len + 2, 0, 0u);
      ++i;
      continue;
    }
    int run = 0;
    while (i + run < n && literals.lengths[static_cast<std::size_t>(i + run)] == 0) ++run;
    i += run;
    while (run > 0) {
      if (run >= 20) {
        const int take = std::min(run, 20 + 511);
        emit(2, 9, static_cast<std::uint32_t>(take - 20));
        run -= take;
      } else if (run == 19) {
        emit(0, 0, 0u);
        emit(1, 4, 15u);
        run = 0;
      } else if (run >= 3) {
        emit(1, 4, static_cast<std::uint32_t>(run - 3));
        run = 0;
      } else {
        emit(0, 0, 0u);
        --run;
      }
    }
  }
}

void Lh7Encoder::putSmallLengths(const Code& code, int countBits, int zeroRunAfter) {
  if (code.single >= 0) {
    out_.put(countBits, 0);
    out_.put(countBits, static_cast<std::uint32_t>(code.single));
    return;
  }
  const int n = code.count();
  out_.put(countBits, static_cast<std::uint32_t>(n));
  int i = 0;
  while (i < n) {
    const std::uint8_t len = code.lengths[static_cast<std::size_t>(i++)];
    if (len < 7) {
      out_.put(3, len);
    } else {
      out_.put(3, 7);
      for (int k = 7; k < len; ++k) out_.putBit(true);
      out_.putBit(false);
    }
    if (i == zeroRunAfter) {
      int zeros = 0;
      while (zeros < 3 && i + zeros < n && code.lengths[static_cast<std::size_t>(i + zeros)] == 0) ++zeros;
      out_.put(2, static_cast<std::uint32_t>(zeros));
      i += zeros;
    }
  }
}

void Lh7Encoder::flush() {
  if (block_.empty()) return;
  std::array<std::uint32_t, kLiteralSymbols> literalCounts{};
  std::array<std::uint32_t, kPositionSymbols> positionCounts{};
  for (const LzToken& t : block_) {
    if (t.length == 0) {
      ++literalCounts[t.literal];
    } else {
      ++literalCounts[t.length + kMatchOffset];
      ++positionCounts[static_cast<std::size_t>(positionSymbol(t.distance))];
    }
  }
  const Code literals(literalCounts);
  const Code positions(positionCounts);

  out_.put(16, static_cast<std::uint32_t>(block_.size()));
  if (literals.single >= 0) {
    // The code-length code is not used: write it as the single symbol 0.
    out_.put(5, 0);
    out_.put(5, 0);
    out_.put(9, 0);
    out_.put(9, static_cast<std::uint32_t>(literals.single));
  } else {
    std::array<std::uint32_t, kLengthCodeSymbols> lengthCounts{};
    forEachLengthSymbol(literals, [&](int s, int, std::uint32_t) { ++lengthCounts[static_cast<std::size_t>(s)]; });
    const Code lengthCode(lengthCounts);
    putSmallLengths(lengthCode, 5, 3);
    out_.put(9, static_cast<std::uint32_t>(literals.count()));
    forEachLengthSymbol(literals, [&](int s, int extraBits, std::uint32_t extra) {
      lengthCode.put(out_, s);
      out_.put(extraBits, extra);
    });
  }
  putSmallLengths(positions, 5, -1);

  for (const LzToken& t : block_) {
    if (t.length == 0) {
      literals.put(out_, t.literal);
      continue;
    }
    literals.put(out_, t.length + kMatchOffset);
    const int p = positionSymbol(t.distance);
    positions.put(out_, p);
    if (p > 1) out_.put(p - 1, (t.distance - 1u) - (1u << (p - 1)));
  }
  block_.clear();
}

}  // namespace

std::vector<std::uint8_t> encodeLh7(std::span<const std::uint8_t> data) {
  BitOutput out;
  Lh7Encoder encoder(out);
  MatchFinder finder(
      {.minLength = 3, .maxLength = 256, .maxDistance = SlideWindow::kSize, .maxChain = 64, .niceLength = 64});
  finder.run(data, [&](const LzToken& t) { encoder.add(t); });
  encoder.flush();
  return out.finish();
}

}  // namespace varn::kvp
