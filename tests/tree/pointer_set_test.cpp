// The flat pointer set against std::set: random inserts and erases over a
// small pool of addresses, so that probe runs collide, wrap around the end of
// the table and are closed up again by erases.
#include "compiler/tree/pointer_set.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

namespace varn {
namespace {

TEST(PointerSetTest, AgreesWithAnOrderedSetUnderRandomInsertsAndErases) {
  std::vector<long> pool(300);
  std::mt19937 random(7);
  for (int round = 0; round < 4; ++round) {
    PointerSet<long> set;
    std::set<const long*> expected;
    for (int step = 0; step < 20000; ++step) {
      const long* p = &pool[random() % pool.size()];
      if (random() % 3 == 0) {
        set.erase(p);
        expected.erase(p);
      } else {
        ASSERT_EQ(set.insert(p), expected.insert(p).second) << "step " << step;
      }
      ASSERT_EQ(set.size(), expected.size());
      const long* probe = &pool[random() % pool.size()];
      ASSERT_EQ(set.contains(probe), expected.count(probe) != 0) << "step " << step;
    }
    for (const long& item : pool) EXPECT_EQ(set.contains(&item), expected.count(&item) != 0);
  }
}

TEST(PointerSetTest, EmptySetFindsAndErasesNothing) {
  PointerSet<int> set;
  int a = 0;
  EXPECT_FALSE(set.contains(&a));
  set.erase(&a);
  EXPECT_EQ(set.size(), 0u);
  EXPECT_TRUE(set.insert(&a));
  EXPECT_FALSE(set.insert(&a));
  set.erase(&a);
  EXPECT_FALSE(set.contains(&a));
  EXPECT_TRUE(set.insert(&a));
}

}  // namespace
}  // namespace varn
