// Memory for the tree's largest blocks. A tree of tens of megabytes touched
// in 4 KiB pages costs a page fault per page as it grows and a TLB miss on
// most node visits of every pass; blocks of at least kLargePageSize bytes
// are therefore aligned to it and the system is asked to back them with
// large pages, where it offers them. Smaller blocks are plain allocations.
#pragma once

#include <cstddef>
#include <memory>

namespace varn {

inline constexpr std::size_t kLargePageSize = std::size_t{2} * 1024 * 1024;

struct LargeBlockDeleter {
  void operator()(std::byte* block) const;
};
using LargeBlock = std::unique_ptr<std::byte[], LargeBlockDeleter>;

// size bytes, uninitialised; throws std::bad_alloc when there is no memory.
LargeBlock allocateLargeBlock(std::size_t size);

}  // namespace varn
