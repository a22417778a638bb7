// Table writing mirrors what the reader expects: 3-bit small lengths with a
// unary extension from 7, a 2-bit zero run after the third code-length
// length, and literal lengths coded with zero runs (symbols 0, 1 and 2).
#include "tests/kvpviewer/support/lh7_writer.h"

#include <algorithm>
#include <stdexcept>

namespace varn::kvptest {
namespace {

// Writes blocks of Huffman-coded symbols bit by bit into one stream. A block starts with its
// symbol count and three length tables, and the literals and matches that follow are coded with
// those same tables, so startBlock must come first and the caller must then write as many symbols
// as it announced. Blocks follow each other without byte alignment. Trailing zero lengths are cut
// from a table before its count is written.
int countToWrite(const std::vector<std::uint8_t>& lengths) {
  int n = static_cast<int>(lengths.size());
  while (n > 0 && lengths[static_cast<std::size_t>(n - 1)] == 0) --n;
  return n;
}

}  // namespace

// Codes count upwards within a length and double on moving to the next: lengths 1, 2, 2 give 0,
// 10, 11. Nothing checks that the lengths form a complete code, so callers can make faulty tables.
CanonicalCode::CanonicalCode(std::vector<std::uint8_t> lengths)
    : lengths_(std::move(lengths)), codes_(lengths_.size()) {
  std::uint32_t code = 0;
  for (int len = 1; len <= 16; ++len) {
    for (std::size_t s = 0; s < lengths_.size(); ++s) {
      if (lengths_[s] == len) codes_[s] = code++;
    }
    code <<= 1;
  }
}

// A negative symbol becomes a huge index and is rejected as well.
void CanonicalCode::put(BitWriter& out, int symbol) const {
  const std::size_t s = static_cast<std::size_t>(symbol);
  if (s >= lengths_.size() || lengths_[s] == 0) throw std::invalid_argument("symbol without a code");
  out.put(lengths_[s], codes_[s]);
}

// Complete because 13/16 + 6/32 = 1; a change to one length needs a balancing change elsewhere.
std::vector<std::uint8_t> Lh7Writer::defaultLengthCode() {
  std::vector<std::uint8_t> l(19, 4);
  for (int s = 13; s < 19; ++s) l[static_cast<std::size_t>(s)] = 5;
  return l;
}

std::vector<std::uint8_t> Lh7Writer::defaultLiterals() {
  // 256 byte values plus 254 match lengths (3 to 256).
  std::vector<std::uint8_t> l(510, 9);
  l[0] = l[1] = 8;
  return l;
}

std::vector<std::uint8_t> Lh7Writer::defaultPositions() {
  std::vector<std::uint8_t> l(17, 4);
  l[15] = l[16] = 5;
  return l;
}

Lh7Writer::Lh7Writer(std::vector<std::uint8_t> lengthCode, std::vector<std::uint8_t> literals,
                     std::vector<std::uint8_t> positions)
    : lengthCode_(std::move(lengthCode)), literals_(std::move(literals)), positions_(std::move(positions)) {}

void Lh7Writer::putSmallLengths(const std::vector<std::uint8_t>& lengths, int countBits, int zeroRunAfter) {
  const int n = countToWrite(lengths);
  out_.put(countBits, static_cast<std::uint32_t>(n));
  for (int i = 0; i < n; ++i) {
    const std::uint8_t len = lengths[static_cast<std::size_t>(i)];
    if (len < 7) {
      out_.put(3, len);
    } else {
      // Length 9 becomes 111, then 110: a 1 for each step above 7 and a closing 0.
      out_.put(3, 7);
      for (int k = 7; k < len; ++k) out_.putBit(true);
      out_.putBit(false);
    }
    // The run field is always 0 here, so zero lengths after it are written out one by one. With
    // fewer than three lengths the field is absent.
    if (i + 1 == zeroRunAfter) out_.put(2, 0);
  }
}

void Lh7Writer::putLiteralLengths() {
  const std::vector<std::uint8_t>& lengths = literals_.lengths();
  const int n = countToWrite(lengths);
  out_.put(9, static_cast<std::uint32_t>(n));
  int i = 0;
  while (i < n) {
    if (lengths[static_cast<std::size_t>(i)] != 0) {
      // Symbols 0 to 2 stand for zero runs, so a length is shifted up by 2.
      lengthCode_.put(out_, lengths[static_cast<std::size_t>(i)] + 2);
      ++i;
      continue;
    }
    int run = 0;
    while (i + run < n && lengths[static_cast<std::size_t>(i + run)] == 0) ++run;
    if (run >= 20) {
      // 9 bits hold 0 to 511, hence runs of 20 to 531; a longer run continues in the next round.
      run = std::min(run, 531);
      lengthCode_.put(out_, 2);
      out_.put(9, static_cast<std::uint32_t>(run - 20));
    } else if (run >= 3) {
      // A run of 19 is split into 18 and a single zero.
      run = std::min(run, 18);
      lengthCode_.put(out_, 1);
      out_.put(4, static_cast<std::uint32_t>(run - 3));
    } else {
      run = 1;
      lengthCode_.put(out_, 0);
    }
    i += run;
  }
}

void Lh7Writer::startBlock(std::uint16_t symbolCount) {
  out_.put(16, symbolCount);
  putSmallLengths(lengthCode_.lengths(), 5, 3);
  // These lengths are coded with the table just written, so the order is fixed.
  putLiteralLengths();
  putSmallLengths(positions_.lengths(), 5, -1);
}

void Lh7Writer::literal(std::uint8_t byte) { literals_.put(out_, byte); }

void Lh7Writer::match(std::uint32_t length, std::uint32_t distance) {
  // Lengths 3 to 256 map to symbols 256 to 509, right after the byte values.
  literals_.put(out_, static_cast<int>(length + 253));
  const std::uint32_t value = distance - 1;
  int p = 0;
  while ((1u << p) <= value) ++p;  // value 0 -> 0, 1 -> 1, 2-3 -> 2, ...
  positions_.put(out_, p);
  // The top bit is implied by p. Distance 100 gives value 99, p = 7, then 99 - 64 = 35 in 6 bits.
  if (p > 1) out_.put(p - 1, value - (1u << (p - 1)));
}

}  // namespace varn::kvptest
