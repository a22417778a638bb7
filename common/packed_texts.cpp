#include "common/packed_texts.h"

#include <algorithm>
#include <cstring>

namespace varn {

std::string_view PackedTexts::keep(std::string_view text) {
  constexpr std::size_t kBlockSize = std::size_t{64} * 1024;
  if (text.empty()) return {};
  if (text.size() > left_) {
    // A text longer than a block gets a block of its own size.
    const std::size_t size = std::max(kBlockSize, text.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    free_ = blocks_.back().get();
    left_ = size;
  }
  char* stored = free_;
  std::memcpy(stored, text.data(), text.size());
  free_ += text.size();
  left_ -= text.size();
  return {stored, text.size()};
}

}  // namespace varn
