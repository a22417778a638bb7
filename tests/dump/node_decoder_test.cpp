// Every node layout the decoder knows, written by the test builder into the
// extern read tree of a small compilation and read back from both flavours.
#include <gtest/gtest.h>

#include <sstream>

#include "compiler/dump/dump_reader.h"
#include "compiler/dump/json_printer.h"
#include "compiler/dump/text_printer.h"
#include "dump_test_support.h"

namespace varn::dump::testing {
namespace {

// One row of the table below. The name becomes the test's name, write puts the node into both
// flavours at once, and expected is the text that shape() must give for it.
struct LayoutCase {
  const char* name;
  std::function<void(DualWriter&)> write;
  const char* expected;
};

// Each write must leave exactly one node, because the test asserts that the extern read sequence
// has a single child; a layout that needs siblings is wrapped in a sequence of its own. A node is
// written parent first: its operands, then kids(n), then its n children in order.
const LayoutCase kLayoutCases[] = {
    {"plain statement", [](DualWriter& w) { w.node(15).end(); }, "Exit"},
    {"skip", [](DualWriter& w) { w.node(0).end(); }, "CSkip"},
    {"identifier", [](DualWriter& w) { w.node(21).end(); }, "Ident"},
    {"special identifier", [](DualWriter& w) { w.node(99).str("Money").end(); }, "SpecialIdent[Name=\"Money\"]"},
    {"declaration leaf", [](DualWriter& w) { w.idLeaf(101, -2); }, "ObjectRef[ID=-2]"},
    {"flag array", [](DualWriter& w) { w.node(4).word(40).word(-5); }, "Flag Array[ID=40,LB=-5]"},
    {"integer", [](DualWriter& w) { w.integer(-100000); }, "Integer[Value=-100000]"},
    {"string", [](DualWriter& w) { w.string("Hi \"you\""); }, "String[Value=\"Hi \"you\"\"]"},
    {"empty string", [](DualWriter& w) { w.string(""); }, "String[Value=\"\"]"},
    {"string reference", [](DualWriter& w) { w.node(106).num(17).end(); }, "StringRef[String=17]"},
    {"disable", [](DualWriter& w) { w.node(68).lng(12); }, "Disable[Conversation=12]"},
    {"one child", [](DualWriter& w) { w.node(41).kids(1).node(38).end(); }, "NOT(TRUE)"},
    {"two children", [](DualWriter& w) { w.node(33).kids(2).integer(1).integer(2); },
     "Add(Integer[Value=1], Integer[Value=2])"},
    {"if", [](DualWriter& w) { w.node(12).kids(3).node(37).end().seq(1).node(28).end().seq(0); },
     "If(FALSE, Sequence(Wait), Sequence)"},
    {"switch with when",
     [](DualWriter& w) {
       // The three children are the Flag, a sequence of one When, and the empty sequence written
       // last.
       w.node(13).kids(3).idLeaf(3, 1).seq(1);
       // The When takes two children: seq(1) holds the Range from 1 to 3, and the second seq(1)
       // holds Next. The counts have to add up by hand, since a wrong one would make the following
       // nodes children of another parent.
       w.node(14).kids(2).seq(1).node(46).kids(2).integer(1).integer(3).seq(1).node(29).end();
       w.seq(0);
     },
     "Switch(Flag[ID=1], Sequence(When(Sequence(Range(Integer[Value=1], Integer[Value=3])), Sequence(Next))), "
     "Sequence)"},
    {"attribute with type", [](DualWriter& w) { w.node(62).num(2).str("hp").kids(2).idLeaf(61, 1).integer(5); },
     "AddAttr[aType=2,Name=\"hp\"](Object[ID=1], Integer[Value=5])"},
    {"attribute without value", [](DualWriter& w) { w.node(62).num(1).str("seen").kids(1).idLeaf(61, 1); },
     "AddAttr[aType=1,Name=\"seen\"](Object[ID=1])"},
    {"get attribute", [](DualWriter& w) { w.node(64).str("hp").kids(1).idLeaf(61, 1); },
     "GetAttr[Name=\"hp\"](Object[ID=1])"},
    {"room set attribute",
     [](DualWriter& w) { w.node(98).str("lit").kids(2).node(100).kids(1).string("HALL").node(38).end(); },
     "RoomGetAttr[Name=\"lit\"](EvaluateRoomName(String[Value=\"HALL\"]), TRUE)"},
    {"room check", [](DualWriter& w) { w.node(92).str("hall").kids(1).node(38).end(); },
     "RoomCheck[Call=\"hall\"](TRUE)"},
    {"solve with two", [](DualWriter& w) { w.node(25).num(0).kids(2).idLeaf(3, 1).idLeaf(3, 2); },
     "Solve[Id=0](Flag[ID=1], Flag[ID=2])"},
    {"list add at a position", [](DualWriter& w) { w.node(79).num(1).kids(3).idLeaf(74, 2).idLeaf(61, 1).integer(0); },
     "ListAdd[lType=1](ListDcl[ID=2], Object[ID=1], Integer[Value=0])"},
    {"list delete", [](DualWriter& w) { w.node(80).num(0).kids(1).idLeaf(74, 2); },
     "ListDelete[lType=0](ListDcl[ID=2])"},
    {"list replace", [](DualWriter& w) { w.node(75).num(1).kids(3).idLeaf(74, 2).idLeaf(61, 1).idLeaf(61, 3); },
     "ListReplace[All=1](ListDcl[ID=2], Object[ID=1], Object[ID=3])"},
    {"list iteration", [](DualWriter& w) { w.node(76).num(2).kids(2).idLeaf(74, 2).idLeaf(7, 4); },
     "ListDecl[Mode=2](ListDcl[ID=2], UserFunc[ID=4])"},
    {"type test", [](DualWriter& w) { w.node(83).num(3).kids(1).idLeaf(101, 1); }, "Is[dType=3](ObjectRef[ID=1])"},
    {"event handler with index",
     [](DualWriter& w) {
       // The quotes here are part of the stored name, and shape() adds its own pair without
       // escaping, so the expected text shows two on each side.
       w.node(72).num(-5).kids(4).node(71).str("\"tick\"").end().node(28).end().integer(1).integer(2);
     },
     "OnEvent[Id=-5](Event[Name=\"\"tick\"\"], Wait, Integer[Value=1], Integer[Value=2])"},
    {"event from an expression", [](DualWriter& w) { w.node(71).kids(1).idLeaf(5, 3); }, "Event(String Flag[ID=3])"},
    {"for with variable",
     [](DualWriter& w) { w.node(51).num(1).kids(5).node(21).end().integer(0).node(38).end().seq(0).seq(0); },
     "For[Variable=1](Ident, Integer[Value=0], TRUE, Sequence, Sequence)"},
    {"for without variable", [](DualWriter& w) { w.node(51).num(0).kids(3).node(38).end().seq(0).seq(0); },
     "For[Variable=0](TRUE, Sequence, Sequence)"},
    {"enter room", [](DualWriter& w) { w.node(91).num(3).str("HALL").end(); }, "EnterRoom[List=3,Name=\"HALL\"]"},
    {"user function call", [](DualWriter& w) { w.node(49).num(-4).kids(1).seq(1).integer(2); },
     "UserFuncCall[Callee=-4](Sequence(Integer[Value=2]))"},
    {"phrase call with bindings",
     [](DualWriter& w) { w.node(27).num(6).kids(1).seq(1).node(26).kids(2).idLeaf(3, -1).integer(9); },
     "Call[Callee=6](Sequence(Assignment(Flag[ID=-1], Integer[Value=9])))"},
    {"method call",
     [](DualWriter& w) {
       // MethodObject, CallMethod and MethodEnd are siblings and not nested in each other, so
       // seq(3) holds them together as the one child that the test expects.
       w.seq(3).node(103).kids(1).idLeaf(61, 1);
       w.node(90).num(0).str("open").kids(1).seq(0);
       w.node(104).end();
     },
     "Sequence(MethodObject(Object[ID=1]), CallMethod[Mode=0,Method=\"open\"](Sequence), MethodEnd)"},
    {"add method", [](DualWriter& w) { w.node(88).num(4).str("open").kids(2).idLeaf(61, 1).node(7).end(); },
     "AddMethod[Function=4,Method=\"open\"](Object[ID=1], UserFunc)"},
    {"copy method",
     [](DualWriter& w) { w.node(102).str("open").kids(3).idLeaf(61, 1).idLeaf(61, 2).node(21).str("shut").end(); },
     "AddMethod[Method=\"open\"](Object[ID=1], Object[ID=2], Ident[Name=\"shut\"])"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LayoutCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// Both flavours are compared with the same expected text: shape() leaves out positions and
// offsets, which is where the two files may differ. The problem list must be empty too, so a
// layout that decodes correctly but is reported as faulty still fails.
TEST_P(LayoutTest, ReadsBothFlavoursWithoutProblems) {
  const Compilation c = smallCompilation(GetParam().write);
  const Dump dump = check(c);
  EXPECT_EQ(problemText(dump), "");
  for (const FileSet* set : {&*dump.release, &*dump.debug}) {
    const NodeStream& stream = set->general.stream;
    // Root 0 is the extern read tree, where smallCompilation puts what the case wrote; root 2,
    // used further down, is the program tree.
    const Node& externRead = stream.nodes[set->general.roots[0]];
    // A fatal assertion, so that children[0] is not read from an empty list.
    ASSERT_EQ(externRead.children.size(), 1u);
    EXPECT_EQ(shape(stream, externRead.children[0]), GetParam().expected);
  }
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique.
// "switch with when" becomes "switch_with_when"; two names that differ only in punctuation or
// blanks would collide.
INSTANTIATE_TEST_SUITE_P(EveryLayout, LayoutTest, ::testing::ValuesIn(kLayoutCases), [](const auto& param) {
  std::string name = param.param.name;
  for (char& ch : name) {
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold.
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
});

TEST(FullCompilation, ReadsBlocksAndTables) {
  const Dump dump = check(fullCompilation());
  EXPECT_EQ(problemText(dump), "");
  ASSERT_TRUE(dump.debug);
  const FileSet& debug = *dump.debug;
  EXPECT_EQ(debug.general.header[0], 7);
  const NodeStream& g = debug.general.stream;
  // The Locals value 256 is one packed number: the text dump of the same fixture prints it as 0
  // object refs, 1 flags, 0 string flags.
  EXPECT_EQ(shape(g, debug.general.roots[2]),
            "Sequence(Sequence(Conversation[Locals=256](Sequence(PrintPhrase(String[Value=\"Hello\"]), "
            "Phrase[Locals=0](Sequence(Assignment(Flag[ID=4], Integer[Value=1])), Sequence)), Sequence(Flag[ID=5]))), "
            "Initial(Sequence(EnterRoom[List=3,Name=\"HALL\"])), "
            "Error(Sequence(PrintPhrase(String[Value=\"Error - no valid conversations found.\"]), Wait, EndChat)))");
  // The value of a block entry is a byte offset into the general file. nodeAt() turns it into an
  // index into the node list, and the result is empty when no node begins there.
  const Node& conversation = g.nodes[*g.nodeAt(static_cast<std::size_t>(debug.conversations.entries[1].value))];
  EXPECT_EQ(conversation.kind, 8);
  EXPECT_EQ(conversation.flavourWord, 2);
  // The debug offset is looked up in the debug stream, and the index it gives is then used in the
  // release stream. That works because both flavours hold the same nodes in the same order,
  // although their byte offsets differ.
  EXPECT_EQ(dump.release->general.stream.nodes[g.nodeAt(conversation.offset).value()].flavourWord, 1);
  ASSERT_TRUE(conversation.position);
  EXPECT_EQ(conversation.position->firstLine, 2);
  EXPECT_EQ(conversation.position->lastLine, 9);

  ASSERT_EQ(debug.conversations.entries.size(), 4u);
  // A condition is stored in the conversation table itself, so its index belongs to the table's
  // own stream and not to the general one.
  EXPECT_EQ(shape(debug.conversations.stream, *debug.conversations.entries[0].condition),
            "Sequence(Equal(String Flag[ID=0], String[Value=\"HALL\"]))");
  EXPECT_EQ(debug.conversations.entries[1].id, 12);
  EXPECT_EQ(debug.phrases.offsets.size(), 2u);
  ASSERT_EQ(debug.rooms.rooms.size(), 1u);
  EXPECT_EQ(debug.rooms.rooms[0].name, "hall");
  EXPECT_EQ(debug.rooms.rooms[0].list, 3);
  ASSERT_EQ(debug.rooms.rooms[0].flags.size(), 1u);
  EXPECT_EQ(debug.rooms.rooms[0].flags[0].name, "door");
  EXPECT_EQ(debug.rooms.rooms[0].flags[0].id, 4);
  EXPECT_EQ(dump.sourceFiles, std::vector<std::string>{"quest.a"});
}

TEST(FullCompilation, ReadsAHeaderOnlyCompilationAsOneWithoutCode) {
  Compilation c;
  // Five counters of four bytes each make up the whole general file, so it ends right after its
  // header and holds no trees.
  for (int counter : {1, 0, 0, 0, 0}) c.general.lng(counter);
  // The conversation table consists of nothing but its entry count, zero, which agrees with a
  // general file without code.
  c.conversations.word(0);
  const Dump dump = checkFiles(c.releaseFiles(), c.debugFiles(), std::nullopt, kStringKey);
  EXPECT_EQ(problemText(dump), "");
  EXPECT_FALSE(dump.debug->general.hasCode);
}

TEST(Printing, KeepsEveryByteOfTheGamesTexts) {
  // Game texts are in the game's code page, not UTF-8; control bytes must
  // not reach the terminal.
  const Compilation c = smallCompilation([](DualWriter& w) { w.string("caf\xE9\x1b[2J"); });
  const Dump dump = check(c);
  ASSERT_EQ(problemText(dump), "");
  const nlohmann::ordered_json json = toJson(dump);
  const auto& operand = json["shown"]["trees"]["externRead"]["children"][0]["operands"][0];
  // Every byte appears as two hex digits: "caf" is 63 61 66, then e9, then 1b for the escape byte,
  // then 5b 32 4a for "[2J". JSON strings must be valid Unicode, so the lone E9 could not be
  // carried exactly as text.
  EXPECT_EQ(operand["textHex"], "636166e91b5b324a");
  std::ostringstream text;
  printText(text, dump, {});
  // The E9 byte passes through unchanged, while the escape byte comes out as the four visible
  // characters \x1B.
  EXPECT_NE(text.str().find("Value: \"caf\xE9\\x1B[2J\"\n"), std::string::npos) << text.str();
}

}  // namespace
}  // namespace varn::dump::testing
