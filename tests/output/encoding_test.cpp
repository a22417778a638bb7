// Node encodings in the general pair: leaves, families of like classes, the
// special layouts, position records, and the blocks with their
// conversation-table entries and phrase offsets.
#include <functional>

#include "compiler/driver/run_end.h"
#include "tests/output/generator_fixture.h"

namespace varn {
namespace {

using testing::OutputFixture;
using testing::PairBytes;

// Tests build nodes by hand, generate them into the general pair and compare what follows the 20
// header bytes. files.generate() is not called, so the initial and error blocks that opening
// appends to the tree do not show up in the expected bytes.
class EncodingTest : public OutputFixture {
 protected:
  // Generates item into the general pair and returns it with the files'
  // bodies (after their headers) once the set is finished.
  void generateAndFinish(CTreeItem* item) {
    item->generate(gen());
    // The comparison reads the files back from disk, so the set must be finished first.
    ASSERT_TRUE(files.finish());
  }
  // Both files are checked against one description. They differ in the position records, which go
  // to the debug copy alone, and in words added with releaseOnly or debugOnly.
  void expectGeneral(const PairBytes& expected) {
    EXPECT_EQ(body("prog.gen"), expected.release);
    EXPECT_EQ(body("DEBUG.GEN"), expected.debug);
  }
};

// The expected bytes are written by a function into an empty PairBytes, so each row can spell out
// the node's layout next to the code that builds it.
struct EncodingCase {
  const char* name;
  std::function<CTreeItem*(TreeContext&)> build;
  std::function<void(PairBytes&)> expected;  // every node at line 7
};

// A node is its kind word, a position record in the debug file, then marked items: -1 before a
// number, -2 before a string. A positive word counts the children that follow, and 0 ends a node
// without children. The flag case is thus 3, -1, 0, 0: 8 bytes in the release file and 18 with the
// 10-byte record.
TEST_F(EncodingTest, LeavesAndFamiliesFollowTheMarkerScheme) {
  auto integ = [](TreeContext& t, int v) { return t.make<CInteg>(v); };
  auto seq = [](TreeContext& t) { return t.make<CSequence>(); };
  // Some layouts drop the markers and the end word. An integer is followed by a raw long. A string
  // has its length plus one, so "Hi there" gives 9 and the empty string 1. An array has two bare
  // words, its number and its lower bound, which may be negative.
  const std::vector<EncodingCase> cases = {
      {"flag", [](TreeContext& t) { return t.make<CFlag>("f", t.make<CSkip>(), false, false); },
       [](PairBytes& e) { e.w(3).pos(7).num(0).end(); }},
      {"external string flag is a string flag",
       [](TreeContext& t) {
         // Takes the kind word 5 and the layout of an ordinary string flag; nothing in the bytes
         // tells that it is external.
         return t.make<CExtStringFlag>("e", std::nullopt, std::nullopt, std::nullopt, nullptr, nullptr);
       },
       [](PairBytes& e) { e.w(5).pos(7).num(0).end(); }},
      {"flag array: number and lower bound only",
       [](TreeContext& t) { return t.make<CFlagArray>("a", std::int16_t{2}, std::int16_t{5}); },
       [](PairBytes& e) { e.w(4).pos(7).w(0).w(2); }},
      {"external string flag array written as a string flag array",
       [](TreeContext& t) { return t.make<CExternStringFlagArray>("a", std::int16_t{-3}, std::int16_t{3}); },
       [](PairBytes& e) { e.w(52).pos(7).w(0).w(-3); }},
      {"integer: a raw long", [=](TreeContext& t) { return integ(t, -2); }, [](PairBytes& e) { e.w(30).pos(7).l(-2); }},
      {"empty string: length word 1, no bytes", [](TreeContext& t) { return t.make<CString>("\"\"", true); },
       [](PairBytes& e) { e.w(35).pos(7).w(1); }},
      {"string: length + 1, scrambled bytes", [](TreeContext& t) { return t.make<CString>("\"Hi there\"", true); },
       [](PairBytes& e) { e.w(35).pos(7).w(9).scrambled("Hi there"); }},
      {"operator with two operands", [=](TreeContext& t) { return t.make<CAdd>(integ(t, 1), integ(t, 2)); },
       [](PairBytes& e) { e.w(33).pos(7).w(2).w(30).pos(7).l(1).w(30).pos(7).l(2); }},
      {"if: three children", [=](TreeContext& t) { return t.make<CIf>(t.makePlainNode(38), seq(t), seq(t)); },
       [](PairBytes& e) {
         e.w(12).pos(7).w(3).w(38).pos(7).end();
         e.w(47).pos(0, 0, 0, 0).w(0).w(47).pos(0, 0, 0, 0).w(0);
       }},
      {"sequence skips empty cells",
       [=](TreeContext& t) {
         // The list has three cells, but the count written is 2. A count that included the null
         // cell would make a reader take the next node for a third item.
         CSequence* s = seq(t);
         s->append(t.arena(), integ(t, 1));
         s->append(t.arena(), nullptr);
         s->append(t.arena(), integ(t, 2));
         return s;
       },
       [](PairBytes& e) { e.w(47).pos(0, 0, 0, 0).w(2).w(30).pos(7).l(1).w(30).pos(7).l(2); }},
      {"add attribute without value counts one child",
       [](TreeContext& t) { return t.make<CAddAttribute>(t.make<CSkip>(), nullptr, "colour", std::int16_t{1}); },
       [](PairBytes& e) { e.w(62).pos(7).num(1).str("colour").w(1).w(0).pos(7).end(); }},
      {"for without variable: three children",
       [=](TreeContext& t) { return t.make<CFor>(nullptr, nullptr, t.makePlainNode(37), seq(t), seq(t)); },
       [](PairBytes& e) {
         // The missing variable is written as number 0, and the two null arguments do not count as
         // children, which leaves 3: the condition and two sequences.
         e.w(51).pos(7).num(0).w(3).w(37).pos(7).end();
         e.w(47).pos(0, 0, 0, 0).w(0).w(47).pos(0, 0, 0, 0).w(0);
       }},
      {"method call: object, call and end as a sequence of three",
       [=](TreeContext& t) { return t.make<CCallMethod>(t.make<CSkip>(), seq(t), 1, "open"); },
       [](PairBytes& e) {
         // One tree node becomes three written ones, wrapped in a sequence with an all-zero
         // position. 103 carries the object, 90 the number, the name and the argument sequence,
         // and 104 closes the call.
         e.w(47).pos(0, 0, 0, 0).w(3);
         e.w(103).pos(7).w(1).w(0).pos(7).end();
         e.w(90).pos(7).num(1).str("open").w(1).w(47).pos(0, 0, 0, 0).w(0);
         e.w(104).pos(7).end();
       }},
      {"copy method ends with an identifier leaf of the copy's name",
       [](TreeContext& t) { return t.make<CCopyMethod>(t.make<CSkip>(), t.make<CSkip>(), "m", "copy"); },
       [](PairBytes& e) {
         // The three children are the two skips and a leaf of kind 21 that exists in the output
         // alone: the tree node holds the copy's name as text. A skip is kind 0 and an end word,
         // so it is two zero words in the release file.
         e.w(102).pos(7).str("m").w(3).w(0).pos(7).end().w(0).pos(7).end().w(21).pos(7).str("copy").end();
       }},
      {"simple change-internals is an assignment",
       [=](TreeContext& t) { return t.make<CSimpleChInt>(t.make<CSkip>(), t.make<CSkip>(), integ(t, 4)); },
       [](PairBytes& e) { e.w(26).pos(7).w(2).w(0).pos(7).end().w(30).pos(7).l(4); }},
      {"special identifier by name", [](TreeContext& t) { return t.make<CSpecialIdent>("lamp"); },
       [](PairBytes& e) { e.w(99).pos(7).str("lamp").end(); }},
      {"event from a string expression writes the text",
       [](TreeContext& t) { return t.make<CEvent>(static_cast<CTreeItem*>(t.make<CString>("\"bell\"", true))); },
       [](PairBytes& e) { e.w(71).pos(7).str("bell").end(); }},
      {"event from another expression has it as child",
       [=](TreeContext& t) { return t.make<CEvent>(static_cast<CTreeItem*>(integ(t, 3))); },
       [](PairBytes& e) { e.w(71).pos(7).w(1).w(30).pos(7).l(3); }},
      {"solve without second operand", [=](TreeContext& t) { return t.make<CSolve>(integ(t, 1), nullptr); },
       [](PairBytes& e) { e.w(25).pos(7).num(0).w(1).w(30).pos(7).l(1); }},
      {"list delete without operand", [](TreeContext& t) { return t.make<CListDelete>(t.make<CSkip>(), nullptr, 0); },
       [](PairBytes& e) { e.w(80).pos(7).num(0).w(1).w(0).pos(7).end(); }},
  };
  // Each case gets its own files and counters, so the numbers in the expected bytes do not depend
  // on the order of the rows.
  for (const EncodingCase& test : cases) {
    SCOPED_TRACE(test.name);
    testing::ScratchDirectory scratch;
    testing::TreeCompilation compilation;
    OutputFileSet set(compilation.ctx, "prog", scratch.path());
    set.open();
    // Nodes take their line when they are made, so this must be set before build runs.
    compilation.diagnostics.position() = {0, 7, 1};
    // Only the built item is generated, so the bodies hold nothing but its bytes.
    test.build(compilation.ctx)->generate(set.generator());
    ASSERT_TRUE(set.finish());
    PairBytes expected;
    test.expected(expected);
    const std::vector<std::uint8_t> release = testing::readBytes(scratch / "prog.gen");
    const std::vector<std::uint8_t> debug = testing::readBytes(scratch / "DEBUG.GEN");
    // Skips the header of five longs (5 * 4 = 20 bytes), whose counters depend on what was built.
    EXPECT_EQ(std::vector<std::uint8_t>(release.begin() + 20, release.end()), expected.release);
    EXPECT_EQ(std::vector<std::uint8_t>(debug.begin() + 20, debug.end()), expected.debug);
    // Catches a case that yields the right bytes but reports a problem on the way.
    EXPECT_EQ(compilation.errors() + compilation.warnings(), 0) << compilation.output();
  }
}

// A text found in the string table is written as kind 106 with its table number, here 4, instead
// of kind 35 with scrambled bytes.
TEST_F(EncodingTest, StringWithATableNumberIsWrittenByNumber) {
  tree().StrHash.insert("grüße", 4);
  atLine(3);
  // The text is passed without quotes, with false as the second argument, so it is the same as the
  // table's key.
  generateAndFinish(tree().make<CString>("grüße", false));
  expectGeneral(PairBytes().w(106).pos(3).num(4).end());
}

TEST_F(EncodingTest, PositionRecordKeepsTheFirstLineOnlyWhenItIsSound) {
  atLine(9);
  CNode* spanning = tree().makePlainNode(NodeKind::Exit);
  spanning->openLine = 4;  // opened on line 4, ends on 9
  CNode* backwards = tree().makePlainNode(NodeKind::Exit);
  backwards->openLine = 12;
  CNode* otherFile = tree().makePlainNode(NodeKind::Exit);
  otherFile->openLine = 2;
  otherFile->openFileIndex = 1;
  for (CNode* node : {spanning, backwards, otherFile}) node->generate(gen());
  ASSERT_TRUE(files.finish());
  expectGeneral(PairBytes().w(15).pos(0, 4, 0, 9).end().w(15).pos(9).end().w(15).pos(9).end());
}

// Kind 21 is written with no string item, just the end word. This is a warning and not an error,
// so the files still finish and hold the node.
TEST_F(EncodingTest, UnresolvedIdentifierIsWrittenNamelessWithAWarning) {
  atLine(5);
  generateAndFinish(tree().make<CIdent>("door"));
  expectGeneral(PairBytes().w(21).pos(5).end());
  EXPECT_EQ(c.warnings(), 1);
  EXPECT_NE(c.output().find("Identifier door is not resolved"), std::string::npos) << c.output();
}

// A number item is a signed 16-bit word with 32767 as its largest value. Wrapped, 40000 would be
// stored as 40000 - 65536 = -25536, a different number that nobody would notice.
TEST_F(EncodingTest, NumbersBeyondSixteenBitsAreReportedNotWrapped) {
  atLine(6);
  tree().make<CListAdd>(tree().make<CSkip>(), tree().make<CSkip>(), nullptr, 40000)->generate(gen());
  files.finish();
  EXPECT_EQ(c.errors(), 1);
  EXPECT_NE(c.output().find("Number 40000 of ListAdd does not fit in 16 bits"), std::string::npos) << c.output();
}

// Tests both sides of the limit, because the item count is a signed word too: 32767 items pass and
// 32768 are reported.
TEST_F(EncodingTest, SequenceCountsBeyondSixteenBitsAreReportedNotWrapped) {
  atLine(3);
  auto* fits = tree().make<CSequence>();
  auto* tooLong = tree().make<CSequence>();
  for (int i = 0; i < 32768; ++i) {
    // The condition leaves out the last round, so this list ends one item shorter than the other.
    if (i < 32767) fits->append(tree().arena(), tree().make<CSkip>());
    tooLong->append(tree().arena(), tree().make<CSkip>());
  }
  fits->generate(gen());
  // Checked between the two calls, so the single error counted at the end must come from the
  // longer list.
  EXPECT_EQ(c.errors(), 0);
  tooLong->generate(gen());
  files.finish();
  EXPECT_EQ(c.errors(), 1);
  EXPECT_NE(c.output().find("At 3 1 : A sequence of 32768 items is too long; at most 32767 fit"), std::string::npos)
      << c.output();
}

// The enter node holds just a name. Generating it finds the room, writes the room's number and
// puts the name in upper case, so "Hall" becomes HALL.
TEST_F(EncodingTest, EnterWritesTheRoomNumberAndTheUpperCaseName) {
  atLine(2);
  auto* section = tree().make<CSection>(tree().make<CSequence>(), tree().make<CSequence>(), "Hall");
  auto* room = tree().make<CListDcl>("Hall", section);
  // The room must be in the registry before the enter node is generated, or the name would count
  // as an unknown room.
  tree().pushDecl(tree().registry.Lists, room, 0);
  generateAndFinish(tree().make<CEnterRoom>("Hall"));
  expectGeneral(PairBytes().w(91).pos(2).num(room->id).str("HALL").end());
}

// The name is declared, but as a flag. Finding a declaration is not enough: it must be a room, or
// generation reports an error.
TEST_F(EncodingTest, EnterOfANameThatIsNoRoomIsReported) {
  atLine(2);
  tree().pushDecl(tree().registry.Flags, tree().make<CFlag>("cellar", tree().make<CSkip>(), false, false), 0);
  tree().make<CEnterRoom>("cellar")->generate(gen());
  files.finish();
  EXPECT_EQ(c.errors(), 1);
  EXPECT_NE(c.output().find("Unknown Room: cellar"), std::string::npos) << c.output();
}

// The number follows the position record directly as four bytes, with no -1 marker before it and
// no end word after it.
TEST_F(EncodingTest, DisableWritesTheConversationNumberAsALong) {
  atLine(4);
  auto* conversation =
      tree().make<CConversation>("guard", tree().make<CSequence>(), tree().make<CSequence>(), tree().make<CSequence>());
  generateAndFinish(tree().make<CDisable>(conversation));
  expectGeneral(PairBytes().w(68).pos(4).l(conversation->id));
}

// Four events are generated and two are listed: T3 has no quotes and stays out, and the second
// "ring" is dropped. The list does not follow generation order, since "knock" stands before
// "ring".
TEST_F(EncodingTest, NamedEventsInQuotesEnterTheEventListOnce) {
  atLine(1);
  for (const char* name : {"\"ring\"", "T3", "\"knock\"", "\"ring\""}) tree().make<CEvent>(name)->generate(gen());
  ASSERT_TRUE(files.finish());
  EXPECT_EQ(text("debug.events"), "Events 2\n\"knock\"\n\"ring\"\n");
}

// --- calls and parameter binding ---

class CallTest : public EncodingTest {
 protected:
  void SetUp() override {
    // Opens the output files; the generator is used by every test built on this fixture.
    EncodingTest::SetUp();
    atLine(3);
    auto* formals = tree().make<CSequence>();
    // The parameters are numbered in this order, a = 0, b = 1 and c = 2, and the expected bytes
    // refer to them by those numbers.
    for (const char* name : {"a", "b", "c"}) formals->append(tree().arena(), flag(name));
    phrase = tree().make<CPhrase>("greet", tree().make<CSequence>(), formals);
    atLine(8);
  }
  CFlag* flag(const char* name) { return tree().make<CFlag>(name, tree().make<CSkip>(), false, false); }

  CPhrase* phrase = nullptr;
};

// Both lists are walked together. 1 goes to a, Leave uses up the place of b without an assignment,
// 3 goes to c, and 4 finds no parameter. Two assignments remain, for numbers 0 and 2.
TEST_F(CallTest, ArgumentsBindToParametersInStepAndLeaveBindsNothing) {
  auto* actuals = tree().make<CSequence>();
  actuals->append(tree().arena(), tree().make<CInteg>(1));
  // It must still advance to the next parameter; if it were simply skipped, 3 would be bound to b.
  actuals->append(tree().arena(), tree().makePlainNode(NodeKind::Leave));
  actuals->append(tree().arena(), tree().make<CInteg>(3));
  actuals->append(tree().arena(), tree().make<CInteg>(4));  // no parameter left for it
  generateAndFinish(tree().make<CCall>(phrase, actuals, 1));
  // CALL ONCE negates the number; the binding sequence and its assignments
  // carry the call's position.
  expectGeneral(PairBytes()
                    .w(27)
                    .pos(8)
                    .num(-phrase->id)
                    .w(1)
                    .w(47)
                    .pos(8)
                    .w(2)
                    .w(26)
                    .pos(8)
                    .w(2)
                    .w(3)
                    .pos(3)
                    .num(0)
                    .end()
                    .w(30)
                    .pos(8)
                    .l(1)
                    .w(26)
                    .pos(8)
                    .w(2)
                    .w(3)
                    .pos(3)
                    .num(2)
                    .end()
                    .w(30)
                    .pos(8)
                    .l(3));
}

// The walk ends with the shorter list: 5 is bound to a, and b and c get no assignment, so the
// count is 1.
TEST_F(CallTest, ShorterArgumentListBindsTheLeadingParameters) {
  auto* actuals = tree().make<CSequence>();
  actuals->append(tree().arena(), tree().make<CInteg>(5));
  generateAndFinish(tree().make<CChInt>(phrase, actuals));
  // Change-internals is the binding sequence alone.
  expectGeneral(PairBytes().w(47).pos(8).w(1).w(26).pos(8).w(2).w(3).pos(3).num(0).end().w(30).pos(8).l(5));
}

// A user function has no parameter list to bind to. The argument sequence is written as it stands,
// with its own all-zero position, where a phrase call writes assignments at the call's position.
TEST_F(CallTest, UserFunctionCallKeepsItsArguments) {
  auto* function = tree().make<CUserFunc>("Heal", 1);
  auto* arguments = tree().make<CSequence>();
  arguments->append(tree().arena(), tree().make<CInteg>(2));
  generateAndFinish(tree().make<CCall>(function, arguments, 0));
  expectGeneral(PairBytes().w(49).pos(8).num(function->id).w(1).w(47).pos(0, 0, 0, 0).w(1).w(30).pos(8).l(2));
}

TEST_F(CallTest, AddMethodEndsWithAReferenceLeafOfItsFunction) {
  generateAndFinish(tree().make<CAddMethod>(tree().make<CSkip>(), phrase, "greet"));
  expectGeneral(PairBytes().w(88).pos(8).num(phrase->id).str("greet").w(2).w(0).pos(8).end().w(9).pos(3).end());
}

// --- blocks ---

TEST_F(EncodingTest, ConversationDiffersBetweenFlavoursOnlyInPositionsAndOneWord) {
  atLine(6);
  auto* check = tree().make<CSequence>(tree().makePlainNode(NodeKind::True));
  auto* body = tree().make<CSequence>(tree().makePlainNode(NodeKind::Exit));
  auto* conversation = tree().make<CConversation>("guard", check, body, tree().make<CSequence>());
  // One local of each kind. The counts share one word, with object references times 8192, flags
  // times 256 and string flags times 1, so this conversation gives 8192 + 256 + 1 = 8449.
  tree().addLocal(conversation, LocalKind::Flag, tree().make<CFlag>("x", tree().make<CSkip>(), true, false));
  tree().addLocal(conversation, LocalKind::StringFlag,
                  tree().make<CStringFlag>("s", tree().make<CSkip>(), true, false));
  tree().addLocal(conversation, LocalKind::ObjectRef, tree().make<CObjectRef>("r", true, false));
  // The block goes to the general pair and its condition to the conversation table, so this one
  // call fills all four files compared below.
  generateAndFinish(conversation);

  expectGeneral(PairBytes()
                    .w(8)
                    .pos(6)
                    .w(-1)
                    .w(8192 + 256 + 1)
                    .releaseOnly(1)
                    .debugOnly(2)
                    .w(47)
                    .pos(0, 0, 0, 0)
                    .w(1)
                    .w(15)
                    .pos(6)
                    .end()
                    .w(47)
                    .pos(0, 0, 0, 0)
                    .w(0));
  // The table: its entry count, the entry (offset 20, just after the
  // header), then the condition.
  PairBytes table;
  table.w(1).w(conversation->id).l(20);
  // The entry's type is a single byte, 0 for a conversation. It is pushed by hand because the
  // PairBytes helpers write whole words and longs.
  table.release.push_back(0);
  table.debug.push_back(0);
  table.w(47).pos(0, 0, 0, 0).w(1).w(38).pos(6).end();
  // Both tables can expect offset 20, because nothing stands before the block in either general
  // file.
  EXPECT_EQ(bytes("prog.cht"), table.release);
  EXPECT_EQ(bytes("DEBUG.CHT"), table.debug);
}

TEST_F(EncodingTest, SectionEntryHoldsTheIndexOfItsLastEntry) {
  atLine(2);
  auto empty = [this] { return tree().make<CSequence>(); };
  auto* inner = tree().make<CConversation>("c", empty(), empty(), empty());
  auto* outer = tree().make<CSection>(nullptr, tree().make<CSequence>(inner), "");
  // Restructuring can leave a section without a body: it writes no node.
  auto* emptied = tree().make<CSection>(nullptr, nullptr, "");
  // The order of generation fixes the entry numbers: the outer section takes 0, the conversation
  // inside it 1 and the emptied section 2.
  outer->generate(gen());
  emptied->generate(gen());
  ASSERT_TRUE(files.finish());

  const std::vector<std::uint8_t> table = bytes("prog.cht");
  // Header 3; entry 0 the outer section (type 1, last entry 1); entry 1 the
  // conversation and its empty condition (47 0); entry 2 the emptied section
  // (its own index).
  PairBytes expected;
  expected.w(3).w(0).l(1);
  expected.release.push_back(1);
  // 20 header bytes plus the sequence's kind and count words make 24. In the debug file a 10-byte
  // position record comes in between, so this offset holds for the release table, the one compared
  // here.
  expected.w(inner->id).l(24);  // after the body's sequence head
  expected.release.push_back(0);
  expected.w(47).w(0).w(0).l(2);
  expected.release.push_back(1);
  EXPECT_EQ(table, expected.release);
  // The section's body stands in its place.
  EXPECT_EQ(body("prog.gen")[0], 47);
}

// The block has no condition of its own, so the table entry is followed by a skip at the block's
// line, which keeps the layout the same as for a conversation. The entry's number is 0 and its
// offset 20.
TEST_F(EncodingTest, InitialAndErrorBlocksHaveASkipCondition) {
  atLine(4);
  auto* block = tree().make<CInitial>(tree().make<CSequence>());
  generateAndFinish(block);
  expectGeneral(PairBytes().w(10).pos(4).w(1).w(47).pos(0, 0, 0, 0).w(0));
  PairBytes table;
  table.w(1).w(0).l(20);
  table.release.push_back(0);
  table.debug.push_back(0);
  table.w(0).pos(4).end();
  EXPECT_EQ(bytes("prog.cht"), table.release);
  EXPECT_EQ(bytes("DEBUG.CHT"), table.debug);
}

// The table is indexed by phrase number from 0 to the highest, 6, and a gap takes the offset of
// the next higher phrase. Release offsets are 20 for phrase 6, 32 for 1 and 44 for 3, so the table
// reads 32, 32, 44, 44, 20, 20, 20.
TEST_F(EncodingTest, PhraseTablesRepeatTheNextPhraseForMissingNumbers) {
  atLine(1);
  std::vector<CPhrase*> phrases;
  // 6 comes first so that generation order and number order differ; a table filled in generation
  // order would fail.
  for (int number : {6, 1, 3}) {
    auto* phrase = tree().make<CPhrase>("p" + std::to_string(number), tree().make<CSequence>(), nullptr);
    // Overrides the number given at construction to leave gaps at 2, 4 and 5.
    phrase->id = static_cast<std::int16_t>(number);
    phrases.push_back(phrase);
  }
  for (CPhrase* phrase : phrases) phrase->generate(gen());
  ASSERT_TRUE(files.finish());
  // Each phrase (9, -1, packed, 2, an empty body) takes 12 bytes in the
  // release file and 32 with the debug file's two position records.
  PairBytes expected;
  for (std::int32_t entry : {0, 0, 1, 1, 2, 2, 2}) {
    const int generatedAt = entry == 0 ? 1 : entry == 1 ? 2 : 0;  // phrase 1 second, 3 third, 6 first
    PairBytes::put32(expected.release, 20 + 12 * generatedAt);
    PairBytes::put32(expected.debug, 20 + 32 * generatedAt);
  }
  EXPECT_EQ(bytes("prog.pht"), expected.release);
  EXPECT_EQ(bytes("DEBUG.PHT"), expected.debug);
  // Unlike the offset table, the name list keeps the order of generation and has no lines for the
  // gaps.
  EXPECT_EQ(text("prog.prc"), "p6 6\np1 1\np3 3\n");
}

// Flags have five bits of the packed word, so 31 is the most that fits. 32 * 256 = 8192 would read
// back as one object reference and no flags.
TEST_F(EncodingTest, LocalCountsBeyondThePackedWordAreReported) {
  atLine(1);
  auto* phrase = tree().make<CPhrase>("chatty", tree().make<CSequence>(), tree().make<CSequence>());
  for (int i = 0; i < 32; ++i) {
    tree().addLocal(phrase, LocalKind::Flag,
                    tree().make<CFlag>("f" + std::to_string(i), tree().make<CSkip>(), true, false));
  }
  phrase->generate(gen());
  files.finish();
  // One error names all three counts, although just the flags are over their limit.
  EXPECT_EQ(c.errors(), 1);
  EXPECT_NE(c.output().find("Phrase chatty has 0 local object references, 32 local flags and 0 local string "
                            "flags; at most 7, 31 and 255 fit"),
            std::string::npos)
      << c.output();
}

}  // namespace
}  // namespace varn
