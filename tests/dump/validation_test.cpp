// Damaged compilations: each case breaks one thing in a sound compilation and
// expects the problem in the right file at the right byte offset.
#include <gtest/gtest.h>

#include "compiler/dump/dump_reader.h"
#include "dump_test_support.h"

namespace varn::dump::testing {
namespace {

// What a damage case expects to be reported. The message is searched for as a substring, so a case
// can leave out parts that it does not want to pin down.
struct Expected {
  std::string file;
  std::size_t offset = 0;
  std::string message;  // a part of the message
};

// Writes the low byte first: -3 becomes FD FF. It overwrites in place and never changes the size,
// so offsets taken from the undamaged dump stay valid after a patch.
void patch16(Bytes& bytes, std::size_t at, int value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}
// Also low byte first: 1000000, which is 0F4240 in hex, becomes 40 42 0F 00. The parameter is 64
// bits wide so that file offsets can be passed without narrowing.
void patch32(Bytes& bytes, std::size_t at, std::int64_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

// Returns the first match in stream order. The reference points into the given file set, so it is
// good only as long as that dump lives. A kind that the fixture lacks throws, which fails the test
// instead of damaging an arbitrary byte.
const Node& first(const FileSet& set, int kind) {
  for (const Node& node : set.general.stream.nodes) {
    if (node.kind == kind) return node;
  }
  throw std::runtime_error("no such node in the fixture");
}

// The damage function changes the compilation and returns what must then be reported. It takes its
// offsets from the undamaged dump, so no case depends on fixed positions in the general file.
struct DamageCase {
  const char* name;
  // Damages the compilation; `sound` is what the undamaged files read as.
  std::function<Expected(Compilation&, const Dump& sound)> damage;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

const DamageCase kDamageCases[] = {
    {"unknown kind",
     [](Compilation& c, const Dump& d) {
       // A node begins with its two-byte kind code, so patching at its offset changes the kind and
       // nothing else.
       const std::size_t at = first(*d.debug, 28).offset;
       patch16(c.general.debug, at, 200);
       return Expected{"DEBUG.GEN", at, "unknown kind code 200"};
     }},
    {"kind that is never written",
     [](Compilation& c, const Dump& d) {
       const std::size_t at = first(*d.release, 28).offset;
       patch16(c.general.release, at, 19);
       return Expected{"quest.gen", at, "kind code 19 (ChInt) is never written"};
     }},
    {"bad marker",
     [](Compilation& c, const Dump& d) {
       // In the debug file this Flag has its kind at +0, a ten-byte position record at +2, the
       // marker at +12 and its number at +14.
       const std::size_t at = first(*d.debug, 3).offset + 12;
       patch16(c.general.debug, at, -3);
       return Expected{"DEBUG.GEN", at, "marker -3 in the Flag node"};
     }},
    {"node that breaks its layout",
     [](Compilation& c, const Dump& d) {
       // Kind 28 is a Wait, which carries neither a number nor children. Renaming it to a Flag
       // leaves the bytes readable, so the fault shows only when the finished node is compared
       // with its layout.
       const std::size_t at = first(*d.debug, 28).offset;
       patch16(c.general.debug, at, 3);  // a Flag needs its number
       return Expected{"DEBUG.GEN", at, "Flag node with 0 children does not fit its layout (number, 0 children)"};
     }},
    {"position record not normalised",
     [](Compilation& c, const Dump& d) {
       const std::size_t at = first(*d.debug, 22).offset + 2;
       patch32(c.general.debug, at + 1, 99);
       return Expected{"DEBUG.GEN", at, "spans file 0 line 99 to file 0 line 3: it was not normalised"};
     }},
    {"general file cut short",
     [](Compilation& c, const Dump& d) {
       // EndChat is the last node of the file. Removing three bytes reaches back into its position
       // record, and the reported offset is where that record begins, not where the file now ends.
       const std::size_t at = first(*d.debug, 54).offset + 2;
       c.general.debug.resize(c.general.debug.size() - 3);
       return Expected{"DEBUG.GEN", at, "the file ends inside the EndChat node"};
     }},
    {"header cut short",
     [](Compilation& c, const Dump&) {
       // Nine bytes hold two whole counters and one byte of the third, so the third, at offset 8,
       // is the one that fails.
       c.general.release.resize(9);
       return Expected{"quest.gen", 8, "ends inside its header"};
     }},
    {"sequence that counts more items than sections can explain",
     [](Compilation& c, const Dump& d) {
       // A section whose body restructuring emptied writes nothing while its
       // sequence still counts it; the one section of the fixture explains
       // one missing item at most.
       const std::size_t program = d.release->general.stream.nodes[d.release->general.roots[2]].offset;
       // The count follows the sequence's kind code. The program sequence really has 3 children,
       // so a count of 5 leaves it 2 short, one more than the fixture's single section can
       // explain.
       patch16(c.general.release, program + 2, 5);
       return Expected{"quest.gen", program,
                       "the file ends 2 children short of what its sequences count, more than the 1 sections"};
     }},
    {"block body cut between its statements",
     [](Compilation& c, const Dump& d) {
       // Only the program tree may end short (for sections that wrote nothing).
       const Node& endChat = first(*d.debug, 54);
       // The cut falls exactly between two nodes, so no node is torn. The body of the Error block
       // keeps PrintPhrase and Wait but still counts three children.
       c.general.debug.resize(endChat.offset);
       const std::size_t body = d.debug->general.stream.nodes[first(*d.debug, 11).children[0]].offset;
       return Expected{"DEBUG.GEN", endChat.offset,
                       "the file ends after 2 of the 3 children that the Sequence node at offset " +
                           std::to_string(body) + " counts"};
     }},
    {"bytes after the program tree",
     [](Compilation& c, const Dump&) {
       // Taken before the two bytes are added, so it is the offset of the first surplus byte.
       const std::size_t at = c.general.release.size();
       put16(c.general.release, 0);
       return Expected{"quest.gen", at, "2 bytes after the program tree"};
     }},
    {"debug flavour word in a release file",
     [](Compilation& c, const Dump& d) {
       // A release node has no position record here: two bytes of kind and four of local counts
       // put the flavour word at +6.
       const std::size_t at = first(*d.release, 8).offset + 6;
       patch16(c.general.release, at, 2);
       return Expected{"quest.gen", at, "has 2 after its local counts; a release file holds 1"};
     }},
    {"entry between nodes",
     [](Compilation& c, const Dump& d) {
       // A table entry takes seven bytes: the id at +0, the four-byte value at +2 and the type at
       // +6. One more than a valid offset points into the middle of a kind code.
       const TableEntry& entry = d.debug->conversations.entries[1];
       patch32(c.conversations.debug, entry.offset + 2, entry.value + 1);
       return Expected{"DEBUG.CHT", entry.offset + 2, "where no node of DEBUG.GEN begins"};
     }},
    {"entry at a phrase",
     [](Compilation& c, const Dump& d) {
       const TableEntry& entry = d.debug->conversations.entries[1];
       patch32(c.conversations.debug, entry.offset + 2, static_cast<std::int64_t>(first(*d.debug, 9).offset));
       return Expected{"DEBUG.CHT", entry.offset + 2, "entry #1 points at a Phrase node"};
     }},
    {"block without an entry",
     [](Compilation& c, const Dump& d) {
       // Entry #1 now shares the target of entry #2, so nothing points at the conversation any
       // more. The report goes to the general file, at the block that lost its entry.
       const TableEntry& entry = d.debug->conversations.entries[1];
       patch32(c.conversations.debug, entry.offset + 2, d.debug->conversations.entries[2].value);
       return Expected{"DEBUG.GEN", first(*d.debug, 8).offset, "Conversation block has no entry in DEBUG.CHT"};
     }},
    {"blocks out of order",
     [](Compilation& c, const Dump& d) {
       // Swapping the two targets leaves every block with an entry, so only the order is wrong.
       // The values come from the undamaged dump, which is why the second patch still sees the old
       // value of entry #2.
       const auto& entries = d.release->conversations.entries;
       patch32(c.conversations.release, entries[2].offset + 2, entries[3].value);
       patch32(c.conversations.release, entries[3].offset + 2, entries[2].value);
       return Expected{"quest.cht", entries[3].offset + 2, "entry #3 points before entry #2"};
     }},
    {"section past the table",
     [](Compilation& c, const Dump& d) {
       // For a section the value is the number of its last entry and not a byte offset. The table
       // holds #0 to #3, so 4 is the first number outside it.
       const TableEntry& entry = d.release->conversations.entries[0];
       patch32(c.conversations.release, entry.offset + 2, 4);
       return Expected{"quest.cht", entry.offset + 2, "ends at entry #4, outside #0 to #3"};
     }},
    {"header count against entries",
     [](Compilation& c, const Dump&) {
       patch16(c.conversations.release, 0, 5);
       return Expected{"quest.cht", 0, "the header counts 5 entries but the file holds 4"};
     }},
    {"entry type",
     [](Compilation& c, const Dump& d) {
       // The type is a single byte; the fixtures use 0 for a block and 1 for a section.
       const TableEntry& entry = d.release->conversations.entries[2];
       c.conversations.release[entry.offset + 6] = 2;
       return Expected{"quest.cht", entry.offset + 6, "entry #2 has type 2"};
     }},
    {"conversation table cut inside an entry",
     [](Compilation& c, const Dump& d) {
       const TableEntry& entry = d.release->conversations.entries[3];
       c.conversations.release.resize(entry.offset + 5);
       return Expected{"quest.cht", entry.offset, "the file ends inside entry #3: 7 bytes needed, 5 left"};
     }},
    {"phrase entry at a conversation",
     [](Compilation& c, const Dump& d) {
       // The phrase table is a bare list of four-byte offsets without a count, so entry #1 starts
       // at 4. For the same reason one surplus byte after the two entries can only be reported as
       // a partial entry at 8.
       patch32(c.releasePhrases, 4, static_cast<std::int64_t>(first(*d.release, 8).offset));
       return Expected{"quest.pht", 4, "entry #1 points at offset"};
     }},
    {"phrase table with a broken entry",
     [](Compilation& c, const Dump&) {
       c.debugPhrases.push_back(0);
       return Expected{"DEBUG.PHT", 8, "1 byte after the last whole entry"};
     }},
    {"room name longer than the file",
     [](Compilation& c, const Dump&) {
       // The room count takes two bytes, so the first name length is at 2. The largest positive
       // 32-bit value also checks that the bounds test copes with a length that would overflow
       // when added to an offset.
       patch32(c.rooms, 2, 0x7FFFFFFF);
       return Expected{"quest.rht", 2, "name length 2147483647 of room #0 does not fit"};
     }},
    {"room flag count larger than the file",
     [](Compilation& c, const Dump&) {
       // Two bytes of room count, four of name length, four for "hall" and two for the list number
       // put the flag count at 12.
       patch32(c.rooms, 12, 1000000);
       return Expected{"quest.rht", 12, "flag count 1000000 of room #0 does not fit"};
     }},
    {"room flag type",
     [](Compilation& c, const Dump&) {
       // The file ends with the type of the last flag, so its position is counted from the end.
       patch32(c.rooms, c.rooms.size() - 4, 7);
       return Expected{"quest.rht", c.rooms.size() - 4, "flag #0 of room #0 has type 7"};
     }},
    {"debug tree differs from release",
     [](Compilation& c, const Dump& d) {
       // Only the debug copy of the number changes. Both trees still decode on their own, and the
       // difference is reported at the start of the node, not at the number.
       const std::size_t at = first(*d.debug, 3).offset;
       patch16(c.general.debug, at + 14, 44);
       return Expected{"DEBUG.GEN", at, "Flag node with ID 44 where quest.gen has ID 4"};
     }},
    {"header counters differ",
     [](Compilation& c, const Dump&) {
       patch32(c.general.debug, 8, 9);
       return Expected{"DEBUG.GEN", 8, "NextObject is 9 where quest.gen has 1"};
     }},
    {"position in a file that debug.files does not list",
     [](Compilation& c, const Dump&) {
       // Offset 0 here does not mean the first byte: the test below accepts any offset for this
       // pair of file and offset.
       c.sourceList = "Files 0\n";
       return Expected{"DEBUG.GEN", 0, "names input file 0, but \"debug.files\" lists 0"};
     }},
    {"missing file",
     [](Compilation& c, const Dump&) {
       // The file is still there but has no bytes, so reading its first field fails. A file that
       // is absent altogether gives a different message, tested further down.
       c.rooms.clear();
       return Expected{"quest.rht", 0, "the file ends inside its room count"};
     }},
};

class DamageTest : public ::testing::TestWithParam<DamageCase> {};

// The undamaged files are read first, because the damage function needs their offsets and because
// a problem already present would prove nothing. The damaged copy is then read from scratch.
TEST_P(DamageTest, IsReportedWithFileAndOffset) {
  Compilation c = fullCompilation();
  const Dump sound = check(c);
  ASSERT_EQ(problemText(sound), "");
  Expected expected = GetParam().damage(c, sound);
  const Dump damaged = check(c);
  bool found = false;
  // One damage may cause several problems, so any match is enough. A message that fits at the
  // wrong offset does not end the search; a later problem may still match in full.
  for (const Problem& p : damaged.problems) {
    if (p.file == expected.file && p.message.find(expected.message) != std::string::npos) {
      // Problems that hold no offset of their own are reported at 0; the
      // source-list case names the first node with a position.
      found = p.offset == expected.offset || (expected.offset == 0 && expected.file == "DEBUG.GEN");
    }
    if (found) break;
  }
  EXPECT_TRUE(found) << "expected " << expected.file << "@" << expected.offset << ": " << expected.message << "\ngot:\n"
                     << problemText(damaged);
}

INSTANTIATE_TEST_SUITE_P(Damage, DamageTest, ::testing::ValuesIn(kDamageCases), [](const auto& param) {
  std::string name = param.param.name;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
});

TEST(Validation, MissingFilesAreNamed) {
  const Compilation c = fullCompilation();
  FileSetBytes release = c.releaseFiles();
  // Resetting the bytes marks the file as absent, unlike an empty one. No debug set is passed, so
  // the whole report can be compared exactly.
  release.phrases.bytes.reset();
  const Dump dump = checkFiles(release, std::nullopt, std::nullopt, kStringKey);
  EXPECT_EQ(problemText(dump), "quest.pht@0: the file is missing\n");
}

TEST(Validation, TablesOfACompilationWithoutCodeMustBeEmpty) {
  Compilation c;
  for (int counter : {1, 0, 0, 0, 0}) c.general.lng(counter);
  c.conversations.word(1);
  // The two 20s are the release and debug targets, the offset just past five four-byte counters,
  // where code would begin. The expected text is one problem for the table as a whole, not one for
  // each entry.
  c.conversations.entry(0, 20, 20, 0);
  c.conversations.node(0).end();
  const Dump dump = checkFiles(c.releaseFiles(), std::nullopt, std::nullopt, kStringKey);
  EXPECT_EQ(problemText(dump), "quest.cht@0: the table has entries although quest.gen holds no code\n");
}

TEST(Validation, SectionsMustNest) {
  Compilation c = smallCompilation();
  // Rebuild the table: section #0 holds #1 only, section #1 runs to #2.
  DualWriter table;
  // Must be read before the table is replaced, because the new block entries reuse the targets
  // found here.
  const Dump sound = check(c);
  const auto& entries = sound.release->conversations.entries;
  table.word(4);
  // The arguments are the id, the release value, the debug value and the type; a condition follows
  // each entry. Section #0 ends at #1 while section #1, inside it, ends at #2. The expected offset
  // 15 is 2 bytes of count, 7 of entry #0, 4 of its empty sequence, and 2 for the id of entry #1.
  table.entry(0, 1, 1, 1).seq(0);
  table.entry(0, 2, 2, 1).seq(0);
  table.entry(0, entries[0].value, sound.debug->conversations.entries[0].value, 0).node(0).end();
  table.entry(0, entries[1].value, sound.debug->conversations.entries[1].value, 0).node(0).end();
  c.conversations = table;
  const Dump dump = check(c);
  EXPECT_NE(problemText(dump).find("quest.cht@15: entry #1 (section) ends at entry #2, after the end of the enclosing "
                                   "entry #0"),
            std::string::npos)
      << problemText(dump);
}

}  // namespace
}  // namespace varn::dump::testing
