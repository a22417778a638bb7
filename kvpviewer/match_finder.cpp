// Hash chains keyed by the next three bytes; each position remembers the
// previous one with the same key in a ring larger than any distance used.
#include "kvpviewer/match_finder.h"

#include <algorithm>

namespace varn::kvp {
namespace {

// Finds earlier copies of the bytes at a position by following a chain from the newest position
// with the same hash to older ones. The caller runs longest() before insert() for a position, so
// it never finds itself at distance 0. Different bytes can share a hash, so candidates are
// compared byte by byte.
std::uint32_t hash3(const std::uint8_t* p) {
  const std::uint32_t v = static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
  return (v * 2654435761u) >> (32 - 15);
}

}  // namespace

MatchFinder::MatchFinder(const MatchLimits& limits)
    : limits_(limits), head_(std::size_t{1} << kHashBits, -1), prev_(kChainSize, -1) {}

void MatchFinder::insert(std::span<const std::uint8_t> data, std::size_t pos) {
  // The last two positions have no three bytes to hash.
  if (pos + 3 > data.size()) return;
  const std::uint32_t h = hash3(data.data() + pos);
  prev_[pos & (kChainSize - 1)] = head_[h];
  head_[h] = static_cast<std::int64_t>(pos);
}

MatchFinder::Match MatchFinder::longest(std::span<const std::uint8_t> data, std::size_t pos,
                                        std::uint32_t atLeast) const {
  Match best;
  if (pos + 3 > data.size()) return best;
  const std::uint32_t limit = static_cast<std::uint32_t>(std::min<std::size_t>(limits_.maxLength, data.size() - pos));
  if (limit <= atLeast) return best;
  std::uint32_t bestLength = atLeast;
  const std::uint8_t* here = data.data() + pos;
  std::int64_t candidate = head_[hash3(here)];
  for (int chain = 0; candidate >= 0 && chain < limits_.maxChain; ++chain) {
    const std::size_t c = static_cast<std::size_t>(candidate);
    const std::size_t distance = pos - c;
    // Candidates only get older, so the rest are too far as well. Stopping here also avoids ring
    // slots that newer positions have overwritten.
    if (distance > limits_.maxDistance) break;
    const std::uint8_t* there = data.data() + c;
    // A longer match must agree at bestLength too, so this rejects most candidates cheaply;
    // bestLength stays below limit, which keeps the read inside data.
    if (there[bestLength] == here[bestLength] && there[0] == here[0]) {
      std::uint32_t length = 0;
      while (length < limit && there[length] == here[length]) ++length;
      if (length > bestLength) {
        bestLength = length;
        best = {length, static_cast<std::uint32_t>(distance)};
        if (length >= limits_.niceLength || length == limit) break;
      }
    }
    candidate = prev_[c & (kChainSize - 1)];
  }
  return best;
}

}  // namespace varn::kvp
