// A growing array of records in fixed-size chunks: records never move, and
// growing never holds the old and the new copy at once (a std::vector of a
// few megabytes briefly needs twice that when it doubles).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace varn {

template <class T, std::size_t kChunkSize = 4096>
class ChunkedVector {
  static_assert((kChunkSize & (kChunkSize - 1)) == 0, "chunks of a power of two");

 public:
  T& operator[](std::size_t i) { return chunks_[i / kChunkSize][i % kChunkSize]; }
  const T& operator[](std::size_t i) const { return chunks_[i / kChunkSize][i % kChunkSize]; }

  // Appends value; returns its number.
  std::size_t push_back(const T& value) {
    if (size_ % kChunkSize == 0) chunks_.push_back(std::make_unique<T[]>(kChunkSize));
    (*this)[size_] = value;
    return size_++;
  }

  std::size_t size() const { return size_; }

 private:
  std::vector<std::unique_ptr<T[]>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace varn
