// Block allocation for the syntax tree.
#include "compiler/tree/node_arena.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace varn {

NodeArena::~NodeArena() {
  for (auto it = finalizers_.rbegin(); it != finalizers_.rend(); ++it) it->destroy(it->object);
}

void* NodeArena::allocate(std::size_t size, std::size_t alignment) {
  // Alignments are powers of two: a mask, not a division, on every node.
  const auto misalignment = [&] {
    const auto address = reinterpret_cast<std::uintptr_t>(cursor_);
    return static_cast<std::size_t>((0 - address) & (alignment - 1));
  };
  if (!cursor_ || misalignment() + size > left_) {
    // Objects larger than a quarter of the first block get a block of their
    // own, so a big one never wastes the rest of the current block.
    const bool ownBlock = size + alignment > kFirstBlockSize / 4;
    const std::size_t blockSize = ownBlock ? size + alignment : nextBlockSize_;
    auto block = allocateLargeBlock(blockSize);
    std::byte* start = block.get();
    blocks_.push_back(std::move(block));
    bytesReserved_ += blockSize;
    if (ownBlock) {
      bytesUsed_ += size;
      const auto address = reinterpret_cast<std::uintptr_t>(start);
      return start + (alignment - address % alignment) % alignment;
    }
    // Small trees stay in small blocks; large ones reach blocks that large
    // pages can back.
    nextBlockSize_ = std::min(nextBlockSize_ * 2, kMaxBlockSize);
    cursor_ = start;
    left_ = blockSize;
  }
  const std::size_t skip = misalignment();
  std::byte* result = cursor_ + skip;
  cursor_ = result + size;
  left_ -= skip + size;
  bytesUsed_ += size;
  return result;
}

const char* NodeArena::copyText(std::string_view text) {
  char* copy = allocateText(text.size());
  if (!text.empty()) std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

}  // namespace varn
