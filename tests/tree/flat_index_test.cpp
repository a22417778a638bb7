// The flat index and the chunked records it is used with: records are found
// by hash and equality across growth, also when many hashes share their low
// bits (the part a slot keeps), and chunked records never move.
#include "common/flat_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "compiler/tree/chunked_vector.h"

namespace varn {
namespace {

TEST(FlatIndexTest, FindsEveryRecordAcrossGrowthAndCollidingHashes) {
  struct Case {
    const char* what;
    std::uint64_t (*hashOf)(std::uint32_t key);
  };
  const Case cases[] = {
      {"spread hashes", [](std::uint32_t key) { return mixBits(key); }},
      // Equal low 32 bits: every record lands on one probe run.
      {"colliding hashes", [](std::uint32_t key) { return static_cast<std::uint64_t>(key) << 32; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint32_t> keys;  // record number -> its key
    FlatIndex index;
    auto find = [&](std::uint32_t key) {
      return index.find(c.hashOf(key), [&](std::uint32_t record) { return keys[record] == key; });
    };
    for (std::uint32_t key = 7; key < 3000; key += 3) {
      ASSERT_EQ(find(key), FlatIndex::kNone) << key;
      index.insert(c.hashOf(key), static_cast<std::uint32_t>(keys.size()));
      keys.push_back(key);
    }
    EXPECT_EQ(index.size(), keys.size());
    for (std::uint32_t record = 0; record < keys.size(); ++record) EXPECT_EQ(find(keys[record]), record);
    for (std::uint32_t absent : {0u, 8u, 2999u, 100000u}) EXPECT_EQ(find(absent), FlatIndex::kNone) << absent;
  }
}

TEST(ChunkedVectorTest, RecordsKeepTheirPlaceAndValueAcrossChunks) {
  struct Record {
    int number;
    double half;
  };
  ChunkedVector<Record, 4> records;
  const Record* first = nullptr;
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(records.push_back(Record{i, i / 2.0}), static_cast<std::size_t>(i));
    if (i == 0) first = &records[0];
  }
  EXPECT_EQ(&records[0], first);
  EXPECT_EQ(records.size(), 50u);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(records[static_cast<std::size_t>(i)].number, i);
    EXPECT_EQ(records[static_cast<std::size_t>(i)].half, i / 2.0);
  }
}

}  // namespace
}  // namespace varn
