// A growing array of records in fixed-size chunks: records never move, and
// growing never holds the old and the new copy at once (a std::vector of a
// few megabytes briefly needs twice that when it doubles).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "common/large_block.h"

namespace varn {

template <class T, std::size_t kChunkSize = 4096>
class ChunkedVector {
  static_assert((kChunkSize & (kChunkSize - 1)) == 0, "chunks of a power of two");
  // Records are copied into raw chunk memory and never destroyed.
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  T& operator[](std::size_t i) { return chunk(i)[i % kChunkSize]; }
  const T& operator[](std::size_t i) const { return chunk(i)[i % kChunkSize]; }

  // Appends value; returns its number.
  std::size_t push_back(const T& value) {
    if (size_ % kChunkSize == 0) chunks_.push_back(allocateLargeBlock(kChunkSize * sizeof(T)));
    ::new (static_cast<void*>(&chunk(size_)[size_ % kChunkSize])) T(value);
    return size_++;
  }

  std::size_t size() const { return size_; }

 private:
  T* chunk(std::size_t i) const { return reinterpret_cast<T*>(chunks_[i / kChunkSize].get()); }

  // Chunks come from the large-block allocator, which fills their pages at
  // once rather than one page fault at a time.
  std::vector<LargeBlock> chunks_;
  std::size_t size_ = 0;
};

}  // namespace varn
