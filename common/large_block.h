// Memory for the compiler's largest blocks. A tree or table of tens of
// megabytes touched in 4 KiB pages costs a page fault per page as it grows
// and a TLB miss on most random visits; blocks of at least kLargePageSize
// bytes are therefore aligned to it and the system is asked to back them with
// large pages, where it offers them. Smaller blocks are plain allocations,
// whose pages are filled in at once from 64 KB up: the callers write their
// blocks right away, and one call costs less than a page fault per page.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace varn {

inline constexpr std::size_t kLargePageSize = std::size_t{2} * 1024 * 1024;

// size bytes, uninitialised, to be released with std::free; throws
// std::bad_alloc when there is no memory.
void* allocateLarge(std::size_t size);

struct LargeBlockDeleter {
  void operator()(std::byte* block) const;
};
using LargeBlock = std::unique_ptr<std::byte[], LargeBlockDeleter>;

inline LargeBlock allocateLargeBlock(std::size_t size) {
  return LargeBlock(static_cast<std::byte*>(allocateLarge(size)));
}

// For the flat tables probed at random (std::vector<Slot, LargePageAllocator<Slot>>).
template <class T>
struct LargePageAllocator {
  using value_type = T;
  LargePageAllocator() = default;
  template <class U>
  explicit LargePageAllocator(const LargePageAllocator<U>& /*other*/) {}
  T* allocate(std::size_t n) { return static_cast<T*>(allocateLarge(n * sizeof(T))); }
  void deallocate(T* block, std::size_t /*n*/) { std::free(block); }
  bool operator==(const LargePageAllocator& /*other*/) const { return true; }
};

}  // namespace varn
