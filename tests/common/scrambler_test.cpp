// The scrambler is its own inverse, depends on the key, and leaves empty
// texts alone.
#include "common/scrambler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "build_keys.h"

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Scrambler, IsItsOwnInverseForAllKeysAndTexts) {
  std::vector<std::uint8_t> all(256);
  std::iota(all.begin(), all.end(), std::uint8_t{0});
  const std::vector<std::vector<std::uint8_t>> texts = {bytesOf("x"), bytesOf("door"), bytesOf(" none "), all,
                                                        std::vector<std::uint8_t>(5000, 0xFF)};
  for (std::uint32_t key : {varn::kStringKey, varn::kPackageIndexKey, 0u, 0xFFFFFFFFu, 0x00010001u}) {
    for (const auto& plain : texts) {
      auto data = plain;
      varn::scramble(data, key);
      if (plain.size() > 8) {
        EXPECT_NE(data, plain) << "key " << key;
      }
      varn::scramble(data, key);
      EXPECT_EQ(data, plain) << "key " << key;
    }
  }
}

TEST(Scrambler, EachByteDependsOnTheKeyAndWhatCameBefore) {
  auto a = bytesOf("AAAA");
  varn::scramble(a, varn::kStringKey);
  // Equal plain bytes scramble differently because the state moves on.
  EXPECT_FALSE(a[0] == a[1] && a[1] == a[2] && a[2] == a[3]);
  auto b = bytesOf("AAAA");
  varn::scramble(b, varn::kPackageIndexKey);
  EXPECT_NE(a, b);
}

TEST(Scrambler, FirstByteFollowsTheKeyArithmetic) {
  // a = 0x0002, b = 0x0003: product 6, lo 6, hi 0, m = 5; 'A' ^ 5 = 'D'.
  auto data = bytesOf("A");
  const std::uint32_t state = varn::scramble(data, 0x00020003u);
  EXPECT_EQ(data[0], static_cast<std::uint8_t>('A' ^ 5));
  EXPECT_EQ(state, (0x0041u << 16) | 0x0044u);
}

TEST(Scrambler, EmptyTextIsNeverTouched) {
  std::vector<std::uint8_t> empty;
  EXPECT_EQ(varn::scramble(empty, 0x12345678u), 0x12345678u);
  EXPECT_TRUE(empty.empty());
}

}  // namespace
