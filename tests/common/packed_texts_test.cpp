// Packed texts stay where they were put while the store grows, whatever
// their size.
#include "common/packed_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varn {
namespace {

TEST(PackedTexts, CopiesStayInPlaceAcrossBlocksAndOversizedTexts) {
  PackedTexts store;
  std::vector<std::string> originals;
  std::vector<std::string_view> kept;
  for (int i = 0; i < 20000; ++i) {
    // Every thousandth text is longer than a whole block.
    originals.push_back(i % 1000 == 999 ? std::string(70000, static_cast<char>('a' + i % 26))
                                        : "name" + std::to_string(i));
    kept.push_back(store.keep(originals.back()));
  }
  for (std::size_t i = 0; i < originals.size(); ++i) {
    ASSERT_EQ(kept[i], originals[i]) << i;
    EXPECT_NE(kept[i].data(), originals[i].data());
  }
  EXPECT_TRUE(store.keep("").empty());
}

}  // namespace
}  // namespace varn
