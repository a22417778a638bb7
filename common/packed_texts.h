// Texts kept for the whole run, packed into 64 KB blocks that never move: a
// table of a hundred thousand names then costs a few allocations instead of
// one per name.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace varn {

class PackedTexts {
 public:
  // A copy of text that lives as long as this store (not zero-terminated).
  std::string_view keep(std::string_view text);

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  std::size_t left_ = 0;
};

}  // namespace varn
