// The hash function, chain order and lookups of the identifier and string
// tables, and counters that run out of 16-bit numbers.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/tree/tree_test_support.h"

namespace varn {
namespace {

using testing::TreeCompilation;

TEST(HashFunction, UsesSignedBytesAndCountsTheFirstTwice) {
  EXPECT_EQ(hashKey(""), 0u);
  EXPECT_EQ(bucketOf(""), 0u);
  EXPECT_EQ(hashKey("a"), 388u);  // 97, then 97 * 3 + 97
  EXPECT_EQ(hashKey("ab"), 1262u);  // 388 * 3 + 98
  EXPECT_EQ(bucketOf("door"), 2180u);
  // 0xE9 is -23: -23 * 3 - 23 = -92, as unsigned 4294967204.
  EXPECT_EQ(hashKey("\xE9"), 4294967204u);
  EXPECT_EQ(bucketOf("\xE9"), 1291u);
  EXPECT_EQ(bucketOf("aad"), bucketOf("aba"));
}

TEST(IdentHash, LookupMatchesKeySpaceAndRoomAndNewestWins) {
  IdentHashTable table;
  table.insert("door", 4, 3, 0);
  table.insert("door", 9, 5, 0);
  table.insert("door", 11, 3, 2);
  EXPECT_EQ(table.lookup("door", 3, 0), 4);
  EXPECT_EQ(table.lookup("door", 5, 0), 9);
  EXPECT_EQ(table.lookup("door", 3, 2), 11);
  EXPECT_FALSE(table.lookup("door", 3, 1).has_value());
  EXPECT_FALSE(table.lookup("doors", 3, 0).has_value());
  EXPECT_EQ(table.lookup("door", 3, kAnyRoom), 11);  // the head of the chain
  table.insert("door", 20, 3, 0);  // no check for an old entry: the new one shadows it
  EXPECT_EQ(table.lookup("door", 3, 0), 20);
  // Only the low 16 bits are the number.
  table.insert("wide", 0x12345, 3, 0);
  EXPECT_EQ(table.lookup("wide", 3, 0), 0x2345);
  table.insert("neg", -11111, 1, 0);
  EXPECT_EQ(table.lookup("neg", 1, 0), -11111);
  // Room -2 is stored as it is.
  table.insert("hall", 1, 92, kAnyRoom);
  EXPECT_FALSE(table.lookup("hall", 92, 0).has_value());
  EXPECT_EQ(table.lookup("hall", 92, kAnyRoom), 1);

  const auto* head = table.head(bucketOf("door"));
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->value.id, 20);
}

// The tables' key indexes against the walk of the chains they stand for, on
// links at the head (inserts, string files) and at the tail (identifier
// files), in the key's own chain or in another one (a damaged file).
TEST(IdentHash, IndexedLookupsAgreeWithTheChainWalk) {
  IdentHashTable idents;
  StrHashTable strings;
  std::mt19937 random(7);
  const std::vector<std::string> keys = {"a", "b", "door", "aad", "aba", "lamp", "", "k~x"};
  for (int i = 0; i < 400; ++i) {
    const std::string& key = keys[random() % keys.size()];
    const auto space = static_cast<std::int16_t>(random() % 3);
    const std::int32_t room = random() % 5 == 0 ? kAnyRoom : static_cast<std::int32_t>(random() % 4);
    const std::uint32_t bucket = random() % 8 == 0 ? (bucketOf(key) + 1) % kHashBucketCount : bucketOf(key);
    switch (random() % 3) {
      case 0: idents.insert(key, i, space, room); break;
      case 1: idents.linkAtHead(bucket, key, IdentEntry{i, room, space}); break;
      default: idents.linkAtTail(bucket, key, IdentEntry{i, room, space}); break;
    }
    if (random() % 2) {
      strings.linkAtHead(bucket, key, StrEntry{i, {}});
    } else {
      strings.linkAtTail(bucket, key, StrEntry{i, {}});
    }
  }
  for (const std::string& key : keys) {
    for (std::int16_t space = 0; space < 3; ++space) {
      for (std::int32_t room : {kAnyRoom, 0, 1, 2, 3, 4}) {
        std::optional<std::int16_t> walked;
        for (const auto* entry = idents.head(bucketOf(key)); entry; entry = entry->next) {
          if (entry->key == key && entry->value.space == space && (room == kAnyRoom || entry->value.room == room)) {
            walked = static_cast<std::int16_t>(entry->value.id);
            break;
          }
        }
        EXPECT_EQ(idents.lookup(key, space, room), walked) << key << " " << space << " " << room;
      }
    }
    const StrEntry* walked = nullptr;
    for (const auto* entry = strings.head(bucketOf(key)); entry; entry = entry->next) {
      if (entry->key == key) {
        walked = &entry->value;
        break;
      }
    }
    EXPECT_EQ(strings.find(key), walked) << key;
  }
}

TEST(IdentHash, ContextLookupsReadTheActiveRoom) {
  TreeCompilation c;
  c.ctx.ActiveRoom = 7;
  c.ctx.insertNumber("k", 3, 3, kActiveRoom);
  EXPECT_EQ(c.ctx.lookupNumber("k", 3, 7), 3);
  EXPECT_EQ(c.ctx.lookupNumber("k", 3, kActiveRoom), 3);
  c.ctx.ActiveRoom = 0;
  EXPECT_FALSE(c.ctx.lookupNumber("k", 3, kActiveRoom).has_value());
}

TEST(StrHash, RegisteringKeepsOneNumberPerTextAndRecordsOccurrences) {
  TreeCompilation c;
  EXPECT_EQ(c.ctx.findStringNumber("Gr\xFC\xDF"), -1);
  EXPECT_EQ(c.ctx.registerString("Gr\xFC\xDF", 0, 4), 0);
  EXPECT_EQ(c.ctx.registerString("other", 1, 2), 1);
  EXPECT_EQ(c.ctx.registerString("Gr\xFC\xDF", 2, 9), 0);
  EXPECT_EQ(c.ctx.counters.NextString, 2);
  EXPECT_EQ(c.ctx.findStringNumber("Gr\xFC\xDF"), 0);
  const StrEntry* entry = c.ctx.StrHash.find("Gr\xFC\xDF");
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->occurrences.size(), 2u);
  EXPECT_EQ(entry->occurrences[0].fileIndex, 2);  // newest first
  EXPECT_EQ(entry->occurrences[0].line, 9);
  EXPECT_EQ(entry->occurrences[1].line, 4);
}

TEST(Counters, AThirtyTwoBitCounterStopsAtTheLastSixteenBitNumber) {
  TreeCompilation c;
  c.ctx.counters.NextFlag = 32767;
  EXPECT_EQ(c.ctx.make<CFlag>("last", c.ctx.make<CSkip>(), false, false)->id, 32767);
  EXPECT_EQ(c.errors(), 0);
  auto* beyond = c.ctx.make<CFlag>("beyond", c.ctx.make<CSkip>(), false, false);
  EXPECT_EQ(beyond->id, -1);
  EXPECT_EQ(c.errors(), 1);
  EXPECT_NE(c.output().find("Error! At 0 0 : Numbering overflow in NextFlag: 32768 does not fit in 16 bits"),
            std::string::npos)
      << c.output();
  // Nothing is recorded for it, and the counter does not move.
  EXPECT_FALSE(c.ctx.lookupNumber("beyond", NumberingSpace::Flag, 0).has_value());
  EXPECT_EQ(c.ctx.counters.NextFlag, 32768);
}

TEST(Counters, ABlockThatWouldCrossTheRangeIsRefusedWhole) {
  TreeCompilation c;
  c.ctx.counters.NextFlag = 32760;
  auto* array = c.ctx.make<CFlagArray>("a", int16_t{0}, int16_t{11});
  EXPECT_EQ(array->id, -1);
  EXPECT_EQ(c.errors(), 1);
  EXPECT_EQ(c.ctx.counters.NextFlag, 32760);
  EXPECT_EQ(c.ctx.allocateFlagBlock(8), 32760);
  EXPECT_EQ(c.ctx.counters.NextFlag, 32768);
}

TEST(Counters, ASixteenBitCounterMustStayStorable) {
  TreeCompilation c;
  auto empty = [&] { return c.ctx.make<CSequence>(); };
  c.ctx.counters.NextConversation = 32766;
  EXPECT_EQ(c.ctx.make<CConversation>("c1", empty(), empty(), empty())->id, 32766);
  // Giving 32767 would leave 32768 in a 16-bit counter.
  EXPECT_EQ(c.ctx.make<CConversation>("c2", empty(), empty(), empty())->id, -1);
  EXPECT_EQ(c.errors(), 1);
  EXPECT_EQ(c.ctx.counters.NextConversation, 32767);
}

// Every counter gives its numbers as 16-bit words: the last number that fits
// is given, the next is reported by the counter's name, and nothing moves.
TEST(Counters, EveryCounterStopsAtTheEndOfItsRange) {
  struct Case {
    Counter counter;
    std::int32_t lastGiven;  // a 16-bit counter must also hold the advanced value
  };
  const Case cases[] = {
      {Counter::NextFlag, 32767},         {Counter::NextStringFlag, 32767}, {Counter::NextObject, 32767},
      {Counter::NextObjectRef, 32767},    {Counter::NextList, 32767},       {Counter::NextRoomNumber, 32766},
      {Counter::NextConversation, 32766}, {Counter::NextPhrase, 32766},     {Counter::NextUserFunc, 32766},
      {Counter::NextAutoConst, 32766},    {Counter::NextRoomScope, 32767},  {Counter::NextString, 32767},
      {Counter::NextEvent, 32766},        {Counter::NextSolve, 32766},
  };
  for (const Case& test : cases) {
    TreeCompilation c;
    const std::string name(counterName(test.counter));
    c.ctx.counters[test.counter] = test.lastGiven;
    EXPECT_EQ(c.ctx.giveNumbers(test.counter, 1), test.lastGiven) << name;
    EXPECT_EQ(c.errors(), 0) << name;
    const std::int32_t after = c.ctx.counters[test.counter];
    EXPECT_EQ(c.ctx.giveNumbers(test.counter, 1), std::nullopt) << name;
    EXPECT_EQ(c.errors(), 1) << name;
    EXPECT_NE(c.output().find("Numbering overflow in " + name + ": "), std::string::npos) << c.output();
    EXPECT_EQ(c.ctx.counters[test.counter], after) << name;
  }
}

// Through the declarations: a phrase, a user function and a room past the
// range get no number and leave nothing recorded under their names.
TEST(Counters, DeclarationsPastTheRangeAreNotNumbered) {
  TreeCompilation c;
  c.ctx.counters.NextPhrase = 32767;
  c.ctx.counters.NextUserFunc = 32767;
  c.ctx.counters.NextRoomScope = 32768;
  EXPECT_EQ(c.ctx.numberDeclaration("p", NumberingSpace::Phrase, 1), -1);
  EXPECT_EQ(c.ctx.numberDeclaration("u", NumberingSpace::UserFunc, 1), -1);
  EXPECT_EQ(c.ctx.numberDeclaration("r", NumberingSpace::RoomScope, 1), -1);
  EXPECT_EQ(c.errors(), 3);
  EXPECT_FALSE(c.ctx.lookupNumber("p", NumberingSpace::Phrase, kActiveRoom).has_value());
  EXPECT_FALSE(c.ctx.lookupNumber("u", NumberingSpace::UserFunc, kActiveRoom).has_value());
  EXPECT_NE(c.output().find("Numbering overflow in NextPhrase: 32768 does not fit in 16 bits"), std::string::npos)
      << c.output();
  EXPECT_NE(c.output().find("Numbering overflow in NextRoomScope: 32768 does not fit in 16 bits"), std::string::npos)
      << c.output();
}

TEST(Counters, ACounterBelowTheRangeIsReportedToo) {
  TreeCompilation c;
  c.ctx.counters.NextObject = -40000;  // as a damaged table file could leave it
  EXPECT_EQ(c.ctx.make<CObject>("o")->id, -1);
  EXPECT_EQ(c.errors(), 1);
  c.ctx.counters.NextString = 32767;
  EXPECT_EQ(c.ctx.registerString("a", 0, 1), 32767);
  EXPECT_EQ(c.ctx.registerString("b", 0, 1), -1);
  EXPECT_EQ(c.errors(), 2);
}

}  // namespace
}  // namespace varn
