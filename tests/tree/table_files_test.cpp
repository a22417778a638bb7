// "identhash.cm" and "strhash.cm": their exact bytes, numbering that survives
// from one compilation to the next, the chain reversal of the string table,
// and damaged or foreign files.
#include "compiler/tree/table_files.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/tree/tree_test_support.h"

namespace varn {
namespace {

using testing::readBytes;
using testing::ScratchDirectory;
using testing::TreeCompilation;
using testing::writeBytes;

using Bytes = std::vector<std::uint8_t>;

// Values are taken as int so that hex bytes, small numbers and characters can share one braced
// list, and each is cut to its low 8 bits. Multi-byte fields must be spelled out low byte first:
// 5033 is 0x13A9 and goes in as 0xA9, 0x13, 0, 0.
void append(Bytes& bytes, std::initializer_list<int> values) {
  for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
}

// Five thousand and thirty-three empty buckets, with the given records at
// their places.
Bytes withBuckets(Bytes header, const std::map<std::uint32_t, Bytes>& filled) {
  // Buckets have no index in the file, so position alone says which chain a record belongs to.
  // Each empty bucket still takes four zero bytes, its entry count. A record passed in must
  // therefore begin with its own count, since it replaces those four bytes.
  for (std::uint32_t bucket = 0; bucket < kHashBucketCount; ++bucket) {
    const auto it = filled.find(bucket);
    if (it == filled.end()) {
      append(header, {0, 0, 0, 0});
    } else {
      header.insert(header.end(), it->second.begin(), it->second.end());
    }
  }
  return header;
}

// The expected image is built by hand instead of with the encoder, so a change to a field's width,
// order or sign handling shows up here. Such a change would also make tables saved by an earlier
// compilation unreadable.
TEST(TableFiles, IdentHashHasTheDocumentedByteLayout) {
  ScratchDirectory dir;
  TreeCompilation c;
  // 300 is 0x012C, so both low bytes of the stored number are non-zero and their order is visible
  // in the expected record.
  c.ctx.counters.NextFlag = 300;
  // The active room is recorded with both declarations below and comes back as the last four bytes
  // of each entry.
  c.ctx.ActiveRoom = 2;
  EXPECT_EQ(c.ctx.make<CFlag>("a", c.ctx.make<CSkip>(), false, false)->id, 300);
  EXPECT_EQ(c.ctx.numberDeclaration("k", NumberingSpace::AutoConst, 1), -11111);
  c.ctx.saveTables(dir.path());

  // The counters follow the bucket count without padding, some as 2 bytes and some as 4. Those
  // this test does not touch show their starting values: 1 for conversations, phrases, user
  // functions and room scopes, 0 for the rest.
  Bytes header;
  append(header, {0xA9, 0x13, 0, 0});  // 5033 buckets
  append(header, {0, 0, 0, 0});  // NextList
  append(header, {0, 0});  // NextRoomNumber
  append(header, {0x2D, 0x01, 0, 0});  // NextFlag 301
  append(header, {0, 0, 0, 0});  // NextObject
  append(header, {0, 0, 0, 0});  // NextObjectRef
  append(header, {1, 0});  // NextConversation
  append(header, {1, 0});  // NextPhrase
  append(header, {1, 0});  // NextUserFunc
  append(header, {0x9A, 0xD4});  // NextAutoConst -11110
  append(header, {0, 0, 0, 0});  // NextStringFlag
  append(header, {1, 0, 0, 0});  // NextRoomScope
  ASSERT_EQ(header.size(), 38u);
  Bytes flagA;  // bucket 388: one entry "a", id 300, space 3, room 2
  // A chain is its entry count, then for each entry the key length, the key without a terminator,
  // a 4-byte id, a 2-byte space and a 4-byte room. For a one-letter key that makes 4 + 4 + 1 + 4 +
  // 2 + 4 = 19 bytes.
  append(flagA, {1, 0, 0, 0, 1, 0, 0, 0, 'a', 0x2C, 0x01, 0, 0, 3, 0, 2, 0, 0, 0});
  Bytes constK;  // bucket 428: one entry "k", id -11111, space 1, room 2
  // The id is widened with its sign: -11111 is 0xD499 in 16 bits and 0xFFFFD499 in the four bytes
  // written.
  append(constK, {1, 0, 0, 0, 1, 0, 0, 0, 'k', 0x99, 0xD4, 0xFF, 0xFF, 1, 0, 2, 0, 0, 0});
  const Bytes expected = withBuckets(header, {{388, flagA}, {428, constK}});
  EXPECT_EQ(readBytes(dir / kIdentHashFileName), expected);

  Bytes strings;
  append(strings, {0xA9, 0x13, 0, 0, 0, 0, 0, 0});  // no strings, NextString 0
  EXPECT_EQ(readBytes(dir / kStrHashFileName), withBuckets(strings, {}));
}

// String entries hold only a length, the text and a 4-byte number. Both "aad" and "aba" hash to
// 3883 (1261 * 3 + 100 and 1262 * 3 + 97), so they share a chain and the order of writing within
// it can be checked.
TEST(TableFiles, StrHashHasTheDocumentedByteLayout) {
  ScratchDirectory dir;
  TreeCompilation c;
  c.ctx.counters.NextString = 7;
  EXPECT_EQ(c.ctx.registerString("a", 0, 1), 7);
  EXPECT_EQ(c.ctx.registerString("aad", 0, 2), 8);
  EXPECT_EQ(c.ctx.registerString("aba", 0, 3), 9);
  c.ctx.saveTables(dir.path());

  Bytes header;
  append(header, {0xA9, 0x13, 0, 0, 10, 0, 0, 0});
  Bytes textA;
  append(textA, {1, 0, 0, 0, 1, 0, 0, 0, 'a', 7, 0, 0, 0});
  Bytes shared;  // bucket 3883 in chain order: the newest first
  append(shared, {2, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'a', 9, 0, 0, 0, 3, 0, 0, 0, 'a', 'a', 'd', 8, 0, 0, 0});
  EXPECT_EQ(readBytes(dir / kStrHashFileName), withBuckets(header, {{388, textA}, {3883, shared}}));
}

// A small script's declarations, by a name for each.
std::map<std::string, int> declareScript(TreeContext& ctx, bool withNewFlag, std::int16_t arrayUpper) {
  std::map<std::string, int> ids;
  auto empty = [&] { return ctx.make<CSequence>(); };
  ctx.predeclareNames();
  // Declared ahead of the rest on purpose: with empty tables it takes the first flag number and
  // shifts "door" to 1, while with loaded tables the old names keep theirs and this one gets the
  // next free number.
  if (withNewFlag) ids["fresh"] = ctx.make<CFlag>("fresh", ctx.make<CSkip>(), false, false)->id;
  ids["door"] = ctx.make<CFlag>("door", ctx.make<CSkip>(), false, false)->id;
  ids["arr"] = ctx.make<CFlagArray>("arr", int16_t{0}, arrayUpper)->id;
  ids["after"] = ctx.make<CFlag>("after", ctx.make<CSkip>(), false, false)->id;
  ids["box"] = ctx.make<CObject>("box")->id;
  // Owner, phrase and room are state in the context, not arguments. Each must be set before the
  // declarations it applies to and cleared afterwards, or later names would be declared in the
  // wrong surroundings.
  ctx.CurrentOwnerName = "box";
  auto* greet = ctx.make<CPhrase>("greet", empty(), empty());
  ids["box::greet"] = greet->id;
  ctx.CurrentPhrase = greet;
  ids["box::greet~p"] = ctx.make<CStringFlag>("p", ctx.make<CSkip>(), true, false)->id;
  ctx.CurrentPhrase = nullptr;
  ids["box::f"] = ctx.make<CUserFunc>("box::f", 1)->id;
  ctx.CurrentOwnerName.reset();
  ids["hall scope"] = ctx.numberDeclaration("hall", NumberingSpace::RoomScope, 1);
  // The room is part of an identifier's key, so this "lamp" and the one declared further down with
  // room 0 are two entries with separate numbers.
  ctx.ActiveRoom = ids["hall scope"];
  ids["hall lamp"] = ctx.make<CFlag>("lamp", ctx.make<CSkip>(), false, false)->id;
  ctx.ActiveRoom = 0;
  // One list declaration yields two numbers, its own and that of its room list, and both have to
  // survive a reload.
  auto* hall = ctx.make<CListDcl>("hall", ctx.make<CSection>(empty(), empty(), "hall"));
  ids["hall list"] = hall->id;
  ids["hall room"] = hall->roomListId;
  ids["lamp"] = ctx.make<CFlag>("lamp", ctx.make<CSkip>(), false, false)->id;
  ids["talk"] = ctx.make<CConversation>("talk", empty(), empty(), empty())->id;
  ids["k"] = ctx.numberDeclaration("k", NumberingSpace::AutoConst, 1);
  ids["greeting"] = ctx.registerString("Gr\xFC\xDF", 0, 3);
  return ids;
}

// The first run fills and saves the tables, the second loads them before declaring anything.
// Loading has to come first, because a declaration keeps its old number only if its key is already
// in the table.
TEST(TableFiles, NumbersSurviveASecondCompilation) {
  ScratchDirectory dir;
  std::map<std::string, int> first;
  NumberingCounters firstCounters;
  {
    TreeCompilation run;
    first = declareScript(run.ctx, false, 9);
    firstCounters = run.ctx.counters;
    run.ctx.saveTables(dir.path());
    EXPECT_EQ(run.output(), "");
  }
  EXPECT_EQ(first["door"], 0);
  EXPECT_EQ(first["arr"], 1);
  // The array covers indexes 0 to 9 and takes the ten numbers 1 to 10, so the next flag is 11.
  EXPECT_EQ(first["after"], 11);

  TreeCompilation second;
  second.ctx.loadTables(dir.path());
  EXPECT_EQ(second.output(), "");
  EXPECT_EQ(second.ctx.counters.NextFlag, firstCounters.NextFlag);
  EXPECT_EQ(second.ctx.counters.NextAutoConst, firstCounters.NextAutoConst);
  EXPECT_EQ(second.ctx.counters.NextString, firstCounters.NextString);
  // The array grew, and a flag was added before everything else.
  const auto again = declareScript(second.ctx, true, 19);
  for (const auto& [name, id] : first) EXPECT_EQ(again.at(name), id) << name;
  EXPECT_EQ(again.at("fresh"), firstCounters.NextFlag);
  // The grown array keeps its first number and moves no counter, so its new
  // elements overlap the flags numbered after it.
  EXPECT_EQ(second.ctx.counters.NextFlag, firstCounters.NextFlag + 1);
  EXPECT_EQ(second.ctx.findStringNumber("Gr\xFC\xDF"), first["greeting"]);
}

TEST(TableFiles, WithoutLoadingNumberingStartsAgain) {
  ScratchDirectory dir;
  {
    TreeCompilation run;
    declareScript(run.ctx, false, 9);
    run.ctx.saveTables(dir.path());
  }
  TreeCompilation fresh;  // no -comp_mode: the files are not read
  const auto ids = declareScript(fresh.ctx, true, 9);
  EXPECT_EQ(ids.at("fresh"), 0);
  EXPECT_EQ(ids.at("door"), 1);
  // Saving replaces the first run's file instead of merging with it. The reread proves it: "fresh"
  // was not declared in the first run.
  fresh.ctx.saveTables(dir.path());
  TreeCompilation reread;
  reread.ctx.loadTables(dir.path());
  EXPECT_EQ(reread.ctx.lookupNumber("fresh", NumberingSpace::Flag, 0), 0);
}

TEST(TableFiles, IdentHashRoundTripsByteForByte) {
  ScratchDirectory dir;
  Bytes firstImage;
  {
    TreeCompilation run;
    declareScript(run.ctx, false, 9);
    // Nothing in the script redeclares these two, so their order in the second image depends on
    // loading alone. Identifier chains are relinked at the tail; linking at the head would swap
    // the pair and change the bytes.
    run.ctx.IdentHash.insert("aad", 1, 3, 0);  // two entries sharing a bucket
    run.ctx.IdentHash.insert("aba", 2, 3, 0);
    run.ctx.saveTables(dir.path());
    firstImage = readBytes(dir / kIdentHashFileName);
  }
  TreeCompilation second;
  second.ctx.loadTables(dir.path());
  declareScript(second.ctx, false, 9);  // finds every key: nothing is added
  second.ctx.saveTables(dir.path());
  EXPECT_EQ(readBytes(dir / kIdentHashFileName), firstImage);
}

TEST(TableFiles, LoadingReversesStringChainsSoTheImageAlternates) {
  ScratchDirectory dir;
  std::vector<Bytes> images;
  {
    TreeCompilation run;
    run.ctx.registerString("aad", 0, 1);
    run.ctx.registerString("aba", 0, 2);
    run.ctx.saveTables(dir.path());
    images.push_back(readBytes(dir / kStrHashFileName));
  }
  // The first image holds "aba", "aad". Reading links each entry at the head, so "aad" ends up in
  // front and the second image holds "aad", "aba". Another load and save turns the chain back,
  // which makes the third image equal to the first.
  for (int pass = 0; pass < 2; ++pass) {
    TreeCompilation run;
    run.ctx.loadTables(dir.path());
    EXPECT_EQ(run.ctx.findStringNumber("aad"), 0);
    EXPECT_EQ(run.ctx.findStringNumber("aba"), 1);
    const auto* head = run.ctx.StrHash.head(bucketOf("aad"));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->key, pass == 0 ? "aad" : "aba");
    EXPECT_TRUE(head->value.occurrences.empty());  // occurrences are not stored
    run.ctx.saveTables(dir.path());
    images.push_back(readBytes(dir / kStrHashFileName));
  }
  EXPECT_NE(images[0], images[1]);
  EXPECT_EQ(images[0], images[2]);
  EXPECT_EQ(images[0].size(), images[1].size());
}

// An identifier image with entries in three buckets.
Bytes sampleIdentImage(std::size_t& entryCount) {
  IdentHashTable table;
  NumberingCounters counters;
  // Any value other than the default 0 would do: it lets the tests tell counters taken from the
  // image from counters left alone.
  counters.NextFlag = 12;
  table.insert("a", 5, 3, 0);  // bucket 388
  table.insert("k", -11111, 1, 0);  // bucket 428
  table.insert("door", 6, 3, 1);  // bucket 2180
  entryCount = table.size();
  return encodeIdentHash(table, counters).bytes;
}

// Decoding takes effect in steps: the counters once all 38 header bytes are there, and each entry
// once its last byte is. A cut inside either leaves that part out but keeps what came before.
TEST(DamagedTables, ATruncatedIdentHashKeepsWhatWasReadBeforeTheCut) {
  std::size_t total = 0;
  const Bytes image = sampleIdentImage(total);
  // The header, 388 empty buckets of 4 bytes and the 19-byte record of "a" end at byte 1609. One
  // byte less and the entry is not added.
  const std::size_t afterFirstEntry = 38 + 388 * 4 + 19;
  struct Cut {
    std::size_t length;
    std::size_t entries;
    bool counters;
  };
  // The last two cuts fall in the final bucket's count. All three entries are in by then, yet the
  // outcome is still damaged, because each of the 5033 counts must be present.
  const Cut cuts[] = {
      {0, 0, false},
      {3, 0, false},
      {4, 0, false},
      {20, 0, false},
      {37, 0, false},
      {38, 0, true},
      {46, 0, true},
      {afterFirstEntry - 1, 0, true},
      {afterFirstEntry, 1, true},
      {afterFirstEntry + 3, 1, true},
      {image.size() - 4, 3, true},
      {image.size() - 1, 3, true},
  };
  for (const Cut& cut : cuts) {
    const Bytes part(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(cut.length));
    IdentHashTable table;
    NumberingCounters counters;
    const DecodedTable read = decodeIdentHash(part, table, counters);
    EXPECT_EQ(read.outcome, DecodedTable::Outcome::Damaged) << cut.length;
    EXPECT_EQ(read.entries, cut.entries) << cut.length;
    EXPECT_EQ(table.size(), cut.entries) << cut.length;
    EXPECT_LE(read.damageOffset, cut.length);
    EXPECT_EQ(read.countersTaken, cut.counters) << cut.length;
    EXPECT_EQ(counters.NextFlag, cut.counters ? 12 : 0) << cut.length;
    if (cut.entries >= 1) {
      EXPECT_EQ(table.lookup("a", 3, 0), 5);
    }
  }
  IdentHashTable whole;
  NumberingCounters counters;
  const DecodedTable read = decodeIdentHash(image, whole, counters);
  EXPECT_EQ(read.outcome, DecodedTable::Outcome::Read);
  EXPECT_EQ(read.entries, total);
  EXPECT_EQ(whole.lookup("door", 3, 1), 6);
}

Bytes identHeader() {
  Bytes bytes;
  append(bytes, {0xA9, 0x13, 0, 0});
  // The other 34 bytes are the counters, all zero. The next byte appended is the start of bucket
  // 0.
  bytes.resize(38, 0);
  return bytes;
}

TEST(DamagedTables, KeyLengthsAndEntryCountsAreNotTrusted) {
  {
    Bytes bytes = identHeader();
    append(bytes, {1, 0, 0, 0, 0x00, 0x10, 0, 0});  // one entry, key length 4096
    // The data really holds 4096 key bytes and the 10 bytes after them, so it is the length limit
    // that refuses this entry and not a lack of data. The damage offset 46 is 38 + 4 + 4, just
    // past the length field.
    bytes.resize(bytes.size() + 4096 + 10, 'x');
    IdentHashTable table;
    NumberingCounters counters;
    const DecodedTable read = decodeIdentHash(bytes, table, counters);
    EXPECT_EQ(read.outcome, DecodedTable::Outcome::Damaged);
    EXPECT_EQ(read.entries, 0u);
    EXPECT_EQ(read.damageOffset, 46u);
  }
  {
    Bytes bytes = identHeader();
    append(bytes, {1, 0, 0, 0, 0xFF, 0x0F, 0, 0});  // key length 4095 is allowed
    bytes.resize(bytes.size() + 4095, 'x');
    append(bytes, {7, 0, 0, 0, 3, 0, 0, 0, 0, 0});
    IdentHashTable table;
    NumberingCounters counters;
    const DecodedTable read = decodeIdentHash(bytes, table, counters);
    EXPECT_EQ(read.outcome, DecodedTable::Outcome::Damaged);  // the other buckets are missing
    EXPECT_EQ(read.entries, 1u);
    // The entry hangs in bucket 0 because its record stood there; the file's position decides the
    // chain.
    ASSERT_NE(table.head(0), nullptr);
    EXPECT_EQ(table.head(0)->key, std::string(4095, 'x'));
  }
  {
    Bytes bytes = identHeader();
    append(bytes, {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0});  // four billion entries, then nothing
    IdentHashTable table;
    NumberingCounters counters;
    EXPECT_EQ(decodeIdentHash(bytes, table, counters).outcome, DecodedTable::Outcome::Damaged);
    EXPECT_EQ(table.size(), 0u);
  }
  {
    Bytes bytes;
    append(bytes, {0xA9, 0x13, 0, 0, 5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 'a'});  // string longer than the data
    StrHashTable table;
    NumberingCounters counters;
    const DecodedTable read = decodeStrHash(bytes, table, counters);
    EXPECT_EQ(read.outcome, DecodedTable::Outcome::Damaged);
    // The counter is taken as soon as the 8-byte header has been read, so it stays 5 although the
    // chain data after it fails.
    EXPECT_EQ(counters.NextString, 5);
    EXPECT_EQ(table.size(), 0u);
  }
}

TEST(DamagedTables, AForeignBucketCountIsIgnoredCountersIncluded) {
  Bytes bytes = identHeader();
  bytes[0] = 0xAA;  // 5034 buckets
  // NextFlag starts at byte 10, after the bucket count (4), NextList (4) and NextRoomNumber (2).
  bytes[10] = 0x40;  // a NextFlag that must not be taken
  IdentHashTable table;
  NumberingCounters counters;
  const DecodedTable read = decodeIdentHash(bytes, table, counters);
  EXPECT_EQ(read.outcome, DecodedTable::Outcome::ForeignBucketCount);
  EXPECT_FALSE(read.countersTaken);
  EXPECT_EQ(counters.NextFlag, 0);

  ScratchDirectory dir;
  writeBytes(dir / kIdentHashFileName, bytes);
  TreeCompilation c;
  c.ctx.loadTables(dir.path());
  // A foreign bucket count is passed over silently, unlike a damaged file, which gives a warning.
  EXPECT_EQ(c.output(), "");
  EXPECT_EQ(c.ctx.counters.NextFlag, 0);
  c.ctx.saveTables(dir.path());  // overwritten with a proper table
  EXPECT_EQ(readBytes(dir / kIdentHashFileName)[0], 0xA9);
}

TEST(DamagedTables, LoadingReportsDamageAndGoesOn) {
  ScratchDirectory dir;
  {
    TreeCompilation run;
    declareScript(run.ctx, false, 9);
    run.ctx.saveTables(dir.path());
  }
  Bytes image = readBytes(dir / kIdentHashFileName);
  // Even without entries the image has over 20000 bytes, so half of it always includes the whole
  // header. The string file stays intact, hence exactly one warning.
  image.resize(image.size() / 2);
  writeBytes(dir / kIdentHashFileName, image);

  TreeCompilation c;
  c.ctx.loadTables(dir.path());
  EXPECT_EQ(c.warnings(), 1);
  EXPECT_EQ(c.errors(), 0);
  EXPECT_NE(c.output().find("identhash.cm\" is damaged at byte"), std::string::npos) << c.output();
  // The counters came from the intact header, so new numbers do not collide.
  EXPECT_GT(c.ctx.counters.NextFlag, 0);
}

TEST(TableFiles, MissingFilesAreNoError) {
  ScratchDirectory dir;
  TreeCompilation c;
  c.ctx.loadTables(dir.path());
  EXPECT_EQ(c.output(), "");
  // With no file to read, the counters keep their starting values, and automatic constants begin
  // at -11111.
  EXPECT_EQ(c.ctx.counters.NextAutoConst, -11111);
  EXPECT_EQ(c.ctx.IdentHash.size(), 0u);
}

TEST(TableFiles, OverlongKeysAreLeftOutAndUnwritableFilesReported) {
  ScratchDirectory dir;
  TreeCompilation c;
  const std::string overlong(5000, 'x');
  // A key in the overlong key's own chain: the chain's count leaves it out too.
  std::string neighbour = "n0";
  // Tries "n1", "n2" and so on until one lands in the overlong key's bucket. If the written count
  // still included the skipped key, the reader would take the following bytes for a second entry
  // and the next load would report damage.
  for (int i = 1; bucketOf(neighbour) != bucketOf(overlong); ++i) neighbour = "n" + std::to_string(i);
  c.ctx.registerString(overlong, 0, 1);
  c.ctx.registerString("kept", 0, 2);
  c.ctx.registerString(neighbour, 0, 3);
  c.ctx.saveTables(dir.path());
  EXPECT_EQ(c.warnings(), 1);
  EXPECT_NE(c.output().find("1 keys of 4096 bytes or more were not written"), std::string::npos) << c.output();

  TreeCompilation next;
  next.ctx.loadTables(dir.path());
  EXPECT_EQ(next.output(), "");
  EXPECT_EQ(next.ctx.findStringNumber("kept"), 1);
  EXPECT_EQ(next.ctx.findStringNumber(neighbour), 2);
  EXPECT_EQ(next.ctx.findStringNumber(overlong), -1);
  // The skipped text had number 0. Its number is not handed out again: the counter is saved as 3,
  // and "kept" and the neighbour keep 1 and 2.
  EXPECT_EQ(next.ctx.counters.NextString, 3);

  TreeCompilation blocked;
  blocked.ctx.saveTables(dir / "no-such-directory");
  // One error for each table file: failing to write the first does not stop the attempt at the
  // second.
  EXPECT_EQ(blocked.errors(), 2);
  EXPECT_NE(blocked.output().find("Unable to write"), std::string::npos);
}

}  // namespace
}  // namespace varn
