// Finding LZSS matches for the packing methods: hash chains over the last
// maxDistance bytes, searched up to a chain limit, with one step of lazy
// evaluation (a match is put off when the next position has a longer one).
// The result is a list of literals and matches for an encoder to code.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace varn::kvp {

// length 0: a literal (the byte is `literal`); otherwise a match of length
// bytes starting distance bytes back (distance >= 1).
struct LzToken {
  std::uint16_t length;
  std::uint16_t distance;
  std::uint8_t literal;
};

struct MatchLimits {
  std::uint32_t minLength;  // shorter matches are not used
  std::uint32_t maxLength;
  std::uint32_t maxDistance;  // at most 65535
  int maxChain;  // candidates tried per position
  std::uint32_t niceLength;  // a match this long ends the search and is taken at once
};

// Calls emit(token) for each token in order; the tokens expand to data.
class MatchFinder {
 public:
  explicit MatchFinder(const MatchLimits& limits);

  template <typename Emit>
  void run(std::span<const std::uint8_t> data, Emit&& emit);

 private:
  struct Match {
    std::uint32_t length = 0;
    std::uint32_t distance = 0;
  };
  Match longest(std::span<const std::uint8_t> data, std::size_t pos, std::uint32_t atLeast) const;
  void insert(std::span<const std::uint8_t> data, std::size_t pos);

  static constexpr int kHashBits = 15;
  static constexpr std::uint32_t kChainSize = 1u << 16;  // ring of previous positions, > maxDistance

  MatchLimits limits_;
  std::vector<std::int64_t> head_;
  std::vector<std::int64_t> prev_;
};

template <typename Emit>
void MatchFinder::run(std::span<const std::uint8_t> data, Emit&& emit) {
  std::size_t pos = 0;
  Match pending;  // the match found at pos - 1 and not yet emitted
  bool havePending = false;
  while (pos < data.size()) {
    if (havePending && pending.length >= limits_.niceLength) {
      emit(LzToken{static_cast<std::uint16_t>(pending.length), static_cast<std::uint16_t>(pending.distance), 0});
      const std::size_t end = pos - 1 + pending.length;
      for (; pos < end; ++pos) insert(data, pos);
      havePending = false;
      continue;
    }
    Match here = longest(data, pos, havePending ? pending.length : limits_.minLength - 1);
    insert(data, pos);
    if (havePending) {
      if (here.length > pending.length) {
        // The match one byte on is longer: the byte before it goes as a literal.
        emit(LzToken{0, 0, data[pos - 1]});
        pending = here;
        ++pos;
        continue;
      }
      emit(LzToken{static_cast<std::uint16_t>(pending.length), static_cast<std::uint16_t>(pending.distance), 0});
      // The match started at pos - 1; pos is inserted already.
      const std::size_t end = pos - 1 + pending.length;
      for (++pos; pos < end; ++pos) insert(data, pos);
      havePending = false;
      continue;
    }
    if (here.length >= limits_.minLength) {
      if (here.length >= limits_.niceLength) {
        emit(LzToken{static_cast<std::uint16_t>(here.length), static_cast<std::uint16_t>(here.distance), 0});
        const std::size_t end = pos + here.length;
        for (++pos; pos < end; ++pos) insert(data, pos);
        continue;
      }
      pending = here;
      havePending = true;
      ++pos;
      continue;
    }
    emit(LzToken{0, 0, data[pos]});
    ++pos;
  }
  if (havePending) {
    emit(LzToken{static_cast<std::uint16_t>(pending.length), static_cast<std::uint16_t>(pending.distance), 0});
  }
}

}  // namespace varn::kvp
