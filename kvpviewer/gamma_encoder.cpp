// Length code L (a match of L + 2 bytes, 0 for a literal): k leading 1 bits,
// a 0 unless k = 7, then L - (2^k - 1) in k bits. Distance code D (distance
// D + 1): j leading 1 bits, a 0 unless j = 4, then D - 512 (2^j - 1) in 9 + j bits.
#include "kvpviewer/gamma_encoder.h"

#include "kvpviewer/bit_output.h"
#include "kvpviewer/match_finder.h"

namespace varn::kvp {
namespace {

void putRun(BitOutput& out, int ones, int max) {
  out.put(ones, (1u << ones) - 1);
  if (ones < max) out.putBit(false);
}

void putLengthCode(BitOutput& out, std::uint32_t code) {
  int k = 0;
  while (k < 7 && code >= (2u << k) - 1) ++k;
  putRun(out, k, 7);
  out.put(k, code - ((1u << k) - 1));
}

void putDistanceCode(BitOutput& out, std::uint32_t code) {
  int j = 0;
  while (j < 4 && code >= 512u * ((2u << j) - 1)) ++j;
  putRun(out, j, 4);
  out.put(9 + j, code - 512u * ((1u << j) - 1));
}

}  // namespace

std::vector<std::uint8_t> encodeGamma(std::span<const std::uint8_t> data) {
  BitOutput out;
  MatchFinder finder({.minLength = 3, .maxLength = 256, .maxDistance = 15872, .maxChain = 64, .niceLength = 64});
  finder.run(data, [&](const LzToken& t) {
    if (t.length == 0) {
      putLengthCode(out, 0);
      out.put(8, t.literal);
    } else {
      putLengthCode(out, t.length - 2u);
      putDistanceCode(out, t.distance - 1u);
    }
  });
  return out.finish();
}

}  // namespace varn::kvp
