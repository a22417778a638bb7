// Length code L (a match of L + 2 bytes, 0 for a literal): k leading 1 bits,
// a 0 unless k = 7, then L - (2^k - 1) in k bits. Distance code D (distance
// D + 1): j leading 1 bits, a 0 unless j = 4, then D - 512 (2^j - 1) in 9 + j bits.
#include "tests/kvpviewer/support/gamma_encoder.h"

#include <algorithm>

#include "tests/kvpviewer/support/bit_writer.h"

namespace varn::kvptest {
namespace {

// Turns bytes into a bit stream of literals and back-references. At each position the encoder
// walks a chain of earlier positions with the same three-byte hash, takes the longest match, and
// writes either a length and distance code or a zero length code and the raw byte. The limits are
// the largest values the codes can hold: 127 + 127 + 2 = 256 and 7680 + 8191 + 1 = 15872.
constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 256;
constexpr std::size_t kMaxDistance = 15872;
constexpr int kMaxChain = 64;

// At the maximum count the closing 0 is left out, as the reader can stop counting by itself.
void putRun(BitWriter& out, int ones, int max) {
  for (int i = 0; i < ones; ++i) out.putBit(true);
  if (ones < max) out.putBit(false);
}

// k is the largest class whose start, 2^k - 1, does not exceed the code. Code 5 (a match of 7)
// gives k = 2: bits 110, then 5 - 3 = 2 as 10.
void putLengthCode(BitWriter& out, std::uint32_t code) {
  int k = 0;
  while (k < 7 && code >= (2u << k) - 1) ++k;
  putRun(out, k, 7);
  out.put(k, code - ((1u << k) - 1));
}

// Distance 601 is code 600: j = 1, so bits 10, then 600 - 512 = 88 in 10 bits.
void putDistanceCode(BitWriter& out, std::uint32_t code) {
  int j = 0;
  while (j < 4 && code >= 512u * ((2u << j) - 1)) ++j;
  putRun(out, j, 4);
  out.put(9 + j, code - 512u * ((1u << j) - 1));
}

std::uint32_t hash3(const std::vector<std::uint8_t>& d, std::size_t i) {
  return ((d[i] << 10) ^ (d[i + 1] << 5) ^ d[i + 2]) & 0x7FFFu;
}

}  // namespace

std::vector<std::uint8_t> encodeGamma(const std::vector<std::uint8_t>& data) {
  BitWriter out;
  std::vector<std::int64_t> head(0x8000, -1);
  std::vector<std::int64_t> prev(data.size(), -1);
  auto insert = [&](std::size_t i) {
    // The last two positions have no three bytes to hash.
    if (i + kMinMatch > data.size()) return;
    const std::uint32_t h = hash3(data, i);
    prev[i] = head[h];
    head[h] = static_cast<std::int64_t>(i);
  };
  std::size_t i = 0;
  while (i < data.size()) {
    std::size_t bestLength = 0;
    std::size_t bestDistance = 0;
    if (i + kMinMatch <= data.size()) {
      const std::size_t limit = std::min(kMaxMatch, data.size() - i);
      std::int64_t candidate = head[hash3(data, i)];
      for (int chain = 0; candidate >= 0 && chain < kMaxChain; ++chain) {
        const std::size_t c = static_cast<std::size_t>(candidate);
        // Chains run from newest to oldest, so all later candidates are further away still.
        if (i - c > kMaxDistance) break;
        std::size_t length = 0;
        while (length < limit && data[c + length] == data[i + length]) ++length;
        // A tie keeps the nearer match, whose distance code is never longer.
        if (length > bestLength) {
          bestLength = length;
          bestDistance = i - c;
        }
        candidate = prev[c];
      }
    }
    // Different triples can share a hash, so the best length may be below 3.
    if (bestLength >= kMinMatch) {
      putLengthCode(out, static_cast<std::uint32_t>(bestLength - 2));
      putDistanceCode(out, static_cast<std::uint32_t>(bestDistance - 1));
      // Positions inside the match are entered too, so later matches can start there.
      for (std::size_t k = 0; k < bestLength; ++k) insert(i + k);
      i += bestLength;
    } else {
      putLengthCode(out, 0);
      out.put(8, data[i]);
      insert(i);
      ++i;
    }
  }
  return out.bytes();
}

}  // namespace varn::kvptest
