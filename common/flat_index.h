// An index of records kept elsewhere, by their numbers, found by hash: one
// flat array of 8-byte slots (open addressing, linear probing). Node-based
// hash maps cost an allocation per entry and a cache miss per link; here a
// lookup reads one slot run and then only the records whose hash matches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/large_block.h"

namespace varn {

class FlatIndex {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  // initialSlots (a power of two, or 0) spares the first doublings of an
  // index known to grow large.
  explicit FlatIndex(std::size_t initialSlots = 0) : slots_(initialSlots) {}

  // The record filed under hash for which matches(record) holds, or kNone.
  template <class Matches>
  std::uint32_t find(std::uint64_t hash, const Matches& matches) const {
    const std::size_t at = placeOf(hash, matches);
    return at == kMissing ? kNone : slots_[at].record;
  }

  // The record filed under hash for which matches(record) holds, for the
  // caller to replace with another record of the same key; null when none.
  template <class Matches>
  std::uint32_t* recordOf(std::uint64_t hash, const Matches& matches) {
    const std::size_t at = placeOf(hash, matches);
    return at == kMissing ? nullptr : &slots_[at].record;
  }

  // Files record under hash; no record that matches it may be filed already.
  void insert(std::uint64_t hash, std::uint32_t record) {
    if ((size_ + 1) * 4 > slots_.size() * 3) grow();
    place(Slot{static_cast<std::uint32_t>(hash), record});
    ++size_;
  }

  std::size_t size() const { return size_; }
  std::size_t slotCount() const { return slots_.size(); }

 private:
  // The low 32 bits of the record's hash: they choose the home slot (a table
  // never outgrows 2^32 slots), so growing reads no record, and they turn
  // away most records that do not match without reading them.
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t record = kNone;
  };

  std::size_t mask() const { return slots_.size() - 1; }

  static constexpr std::size_t kMissing = SIZE_MAX;

  // The place of the matching record's slot, or kMissing.
  template <class Matches>
  std::size_t placeOf(std::uint64_t hash, const Matches& matches) const {
    if (slots_.empty()) return kMissing;
    const auto key = static_cast<std::uint32_t>(hash);
    for (std::size_t at = key & mask(); slots_[at].record != kNone; at = (at + 1) & mask()) {
      if (slots_[at].hash == key && matches(slots_[at].record)) return at;
    }
    return kMissing;
  }

  void place(Slot slot) {
    std::size_t at = slot.hash & mask();
    while (slots_[at].record != kNone) at = (at + 1) & mask();
    slots_[at] = slot;
  }

  void grow() {
    SlotVector old(slots_.empty() ? 16 : slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.record != kNone) place(slot);
    }
  }

  using SlotVector = std::vector<Slot, LargePageAllocator<Slot>>;
  SlotVector slots_;  // probed at random: in large pages once big
  std::size_t size_ = 0;
};

// Spreads every input bit over the result, for keys built from pointers and
// small integers (the standard library hashes those to themselves).
inline std::uint64_t mixBits(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  return x ^ (x >> 33);
}

}  // namespace varn
