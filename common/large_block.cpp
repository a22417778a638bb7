// Large blocks: aligned allocations with the large-page hint on Linux, plain
// ones elsewhere. The hints are advice only: without large pages, or on a
// system that cannot fill pages in advance, the block works the same.
#include "common/large_block.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace varn {
namespace {
constexpr std::size_t kPage = 4096;
constexpr std::size_t kPopulateSize = std::size_t{64} * 1024;
}  // namespace

void LargeBlockDeleter::operator()(std::byte* block) const { std::free(block); }

void* allocateLarge(std::size_t size) {
  void* block = nullptr;
  if (size >= kLargePageSize) {
    // aligned_alloc wants a multiple of the alignment.
    const std::size_t rounded = (size + kLargePageSize - 1) / kLargePageSize * kLargePageSize;
    block = std::aligned_alloc(kLargePageSize, rounded);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (block) madvise(block, rounded, MADV_HUGEPAGE);
#endif
  } else {
    block = std::malloc(size == 0 ? 1 : size);
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    // The whole pages inside the block, filled in one call: a fault per page
    // costs far more, and the caller is about to write the block.
    if (block && size >= kPopulateSize) {
      const std::size_t skip = (kPage - reinterpret_cast<std::uintptr_t>(block) % kPage) % kPage;
      const std::size_t length = (size - skip) / kPage * kPage;
      if (length > 0) madvise(static_cast<char*>(block) + skip, length, MADV_POPULATE_WRITE);
    }
#endif
  }
  if (!block) throw std::bad_alloc();
  return block;
}

}  // namespace varn
