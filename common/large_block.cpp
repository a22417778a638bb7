// Large blocks: aligned allocations with the large-page hint on Linux, plain
// ones elsewhere. The hint is advice only: without large pages the block
// works the same.
#include "common/large_block.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace varn {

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
  }
  if (!block) throw std::bad_alloc();
  return block;
}

}  // namespace varn
