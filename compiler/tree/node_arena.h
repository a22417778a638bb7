// The storage of one compilation's syntax tree. Nodes, sequence cells,
// declaration cells and the texts nodes own are carved out of large blocks and
// never freed one by one: the tree is a graph whose declaration nodes are
// shared by all their uses, so nothing can tell when one node is unused. All of
// it goes when the arena (the compilation's TreeContext) is destroyed.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/large_block.h"

namespace varn {

class NodeArena {
 public:
  NodeArena() = default;
  ~NodeArena();
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;

  // Constructs a T in the arena. A constructor that throws leaves its bytes
  // behind (they go with the arena) and registers nothing.
  template <class T, class... Args>
  T* create(Args&&... args) {
    void* place = allocate(sizeof(T), alignof(T));
    T* object = ::new (place) T(std::forward<Args>(args)...);
    if constexpr (!std::is_trivially_destructible_v<T>) {
      finalizers_.push_back({object, [](void* p) { static_cast<T*>(p)->~T(); }});
    }
    return object;
  }

  // A zero-terminated copy of text that lives as long as the arena.
  const char* copyText(std::string_view text);
  // Room for a text of length bytes and its terminator, unaligned.
  char* allocateText(std::size_t length) { return static_cast<char*>(allocate(length + 1, 1)); }

  // Bytes handed out so far (objects and texts, without block slack).
  std::size_t bytesUsed() const { return bytesUsed_; }
  // Bytes held in blocks.
  std::size_t bytesReserved() const { return bytesReserved_; }

 private:
  struct Finalizer {
    void* object;
    void (*destroy)(void*);
  };

  void* allocate(std::size_t size, std::size_t alignment);

  // Blocks double from the first size to the largest.
  static constexpr std::size_t kFirstBlockSize = std::size_t{64} * 1024;
  static constexpr std::size_t kMaxBlockSize = 2 * kLargePageSize;

  std::vector<LargeBlock> blocks_;
  std::size_t nextBlockSize_ = kFirstBlockSize;
  std::byte* cursor_ = nullptr;
  std::size_t left_ = 0;
  std::size_t bytesUsed_ = 0;
  std::size_t bytesReserved_ = 0;
  std::vector<Finalizer> finalizers_;
};

}  // namespace varn
