// A set of pointers in one flat array (open addressing, linear probing), for
// the passes' per-node marks: a node-based std::unordered_set allocates on
// every insert, and the passes insert and erase once per node they visit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace varn {

template <class T>
class PointerSet {
 public:
  // Adds p (never null); false when it was already there.
  bool insert(const T* p) {
    if ((size_ + 1) * 4 > slots_.size() * 3) grow();
    std::size_t at = home(p);
    while (slots_[at] != nullptr) {
      if (slots_[at] == p) return false;
      at = (at + 1) & mask();
    }
    slots_[at] = p;
    ++size_;
    return true;
  }

  bool contains(const T* p) const {
    if (slots_.empty()) return false;
    for (std::size_t at = home(p); slots_[at] != nullptr; at = (at + 1) & mask()) {
      if (slots_[at] == p) return true;
    }
    return false;
  }

  // Removes p when present. The later members of its probe run move back
  // into the gap, so lookups never need tombstones.
  void erase(const T* p) {
    if (slots_.empty()) return;
    std::size_t at = home(p);
    while (slots_[at] != p) {
      if (slots_[at] == nullptr) return;
      at = (at + 1) & mask();
    }
    std::size_t gap = at;
    for (std::size_t next = (gap + 1) & mask(); slots_[next] != nullptr; next = (next + 1) & mask()) {
      // A member may fill the gap only when its home is not cyclically in (gap, next].
      const std::size_t wanted = home(slots_[next]);
      if (((next - wanted) & mask()) >= ((next - gap) & mask())) {
        slots_[gap] = slots_[next];
        gap = next;
      }
    }
    slots_[gap] = nullptr;
    --size_;
  }

  std::size_t size() const { return size_; }

 private:
  std::size_t mask() const { return slots_.size() - 1; }
  // Arena addresses are 8-byte aligned and close together: multiply so the
  // high bits spread them, and take those.
  std::size_t home(const T* p) const {
    const auto bitsOf = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
    return static_cast<std::size_t>((bitsOf * 0x9E3779B97F4A7C15ull) >> shift_);
  }

  void grow() {
    std::vector<const T*> old(slots_.size() < 16 ? 16 : slots_.size() * 2, nullptr);
    old.swap(slots_);
    shift_ = 64;
    for (std::size_t n = slots_.size(); n > 1; n >>= 1) --shift_;
    size_ = 0;
    for (const T* p : old) {
      if (p) insert(p);
    }
  }

  std::vector<const T*> slots_;
  std::size_t size_ = 0;
  unsigned shift_ = 64;
};

}  // namespace varn
