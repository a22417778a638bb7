// The tree builder's declaration actions, through the parser: the shapes of
// rooms, sections, flags, arrays, external flags, constants, objects,
// conversations, phrases, choices, locals, internals and user functions, their
// numbering and registry lists, the duplicate check, the error-flag rule, and
// numbering kept across compilations through "identhash.cm".
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "declaration_test_support.h"
#include "frontend_test_support.h"

namespace varn::test {
namespace {

// --- reading the tree ---

std::vector<CTreeItem*> itemsOf(const CSequence* sequence) {
  // A sequence counts as empty when it is null or when its first cell holds no item; both give an
  // empty vector. Only the first cell is tested this way, so a null item in a later cell would
  // come out as a null entry and still count towards the size.
  std::vector<CTreeItem*> items;
  if (!sequence || !sequence->item) return items;
  for (const CSequence* cell = sequence; cell; cell = cell->next) items.push_back(cell->item);
  return items;
}

// Keeps the list's own order, which for the registry and local lists is newest first: declaring
// talk, talk, other gives other, talk, talk. Expected vectors must therefore be written in reverse
// source order. A null head gives an empty vector.
std::vector<CNode*> nodesOf(DeclCell* list) {
  std::vector<CNode*> nodes;
  for (DeclCell* cell = list; cell; cell = cell->next) nodes.push_back(cell->node);
  return nodes;
}

// The node an item is, checked to be of `kind`; null (and a failure) otherwise.
template <class T = CNode>
T* as(CTreeItem* item, int kind) {
  // The cast gives null both for a null item and for an item that is not a node, so the two fail
  // with the same message. EXPECT is used because gtest's fatal ASSERT macros need a function
  // returning void; the test goes on after a failure here.
  auto* node = dynamic_cast<CNode*>(item);
  EXPECT_NE(node, nullptr) << "expected a node of kind " << kind;
  if (!node) return nullptr;
  EXPECT_EQ(node->kind, kind) << "display name " << node->displayName();
  // The cast to T rests on the kind alone, so a caller must name the type that belongs to the kind
  // it passes. On a mismatch the result is null, and a test that dereferences it without an ASSERT
  // would crash instead of merely failing.
  return node->kind == kind ? static_cast<T*>(node) : nullptr;
}

// The first registered node of that name in the list.
template <class T = CNamedNode>
T* registered(DeclCell* list, std::string_view name) {
  // The search stops at the first match, so with a duplicated name it yields the latest
  // declaration. Nodes without a name are passed over. The cast to T is unchecked: one list can
  // hold several node types, as Flags holds both CFlag and CExtFlag, so the caller must know which
  // one the script declared.
  for (DeclCell* cell = list; cell; cell = cell->next) {
    const char* own = declarationNameOf(*cell->node);
    if (own && name == own) return static_cast<T*>(cell->node);
  }
  return nullptr;
}

// When the item is not an identifier, the failure is recorded by the kind check and an empty
// string comes back, so the caller's comparison fails too instead of reading through null.
std::string identName(CTreeItem* item) {
  auto* ident = as<CIdent>(item, NodeKind::Ident);
  return ident ? ident->name : "";
}

// The initial block must already exist, since it is not tested for null. The statements come back
// in the order they stand in the block.
std::vector<CTreeItem*> initialStatements(TreeContext& tree) { return itemsOf(tree.InitialBlock->body); }

// The search moves on by one character after a hit, so overlapping hits count: "aa" is found twice
// in "aaa". It also matches prefixes: "Duplicated Identifier: p" would count a warning about a
// name such as "pq" as well, so the names in a script must not begin with one another where exact
// counts matter.
int countOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class DeclarationActionsTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture object for each test, so this member lives through all compilations
  // of one test, which the numbering test needs for its second run, and is gone before the next
  // test starts.
  ScratchDirectory scratch;
};

// ------------------------------------------------------------- program

// Opening the output files adds the initial block and the default error block.
TEST_F(DeclarationActionsTest, EmptyScriptGetsOnlyTheEmptyInitialBlockAndTheDefaultErrorBlock) {
  auto run = compileScript("");
  EXPECT_EQ(run->output(),
            "Successfully Parsed.\nIdentification Passed\nSimplification Passed\n"
            "Restructuring Data...\nDone.\nGenerating Code...\nDone.\n0 warnings, 0 errors.\n");
  TreeContext& tree = run->tree();
  ASSERT_NE(tree.ErrorBlock, nullptr);
  const auto items = itemsOf(tree.ProgramTree);
  // The size is asserted, not just expected, because the next two lines index the vector and would
  // read outside it if a block were absent.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], tree.InitialBlock);
  EXPECT_EQ(items[1], tree.ErrorBlock);
  EXPECT_TRUE(itemsOf(tree.ExternReadTree).empty());
  EXPECT_TRUE(itemsOf(tree.ExternWriteTree).empty());
  EXPECT_TRUE(initialStatements(tree).empty());
}

// Built without the phase sequence, whose restructuring moves declarations out.
TEST_F(DeclarationActionsTest, TopDeclarationsGoToTheProgramTreeInOrder) {
  auto run = buildTree(
      "DEF FLAG a\nDEF LIST l\nuserfunc f()\nEND USERFUNC\nROOM hall END ROOM\nDEF OBJECT o\nDEF OBJECT REF r\n"
      "DEF CONST k\nCONV c CHECK () END CONV\nPHRASE p END PHRASE\nSECTION CHECK () END SECTION\n");
  const std::vector<CTreeItem*> items = itemsOf(run->tree.ProgramTree);
  // The fourth kind is Section because a room is built as one. The list that carries the room's
  // name does not appear in the program tree, so ten declarations give exactly ten items.
  const std::vector<int> kinds = {NodeKind::Flag,   NodeKind::ListDcl,   NodeKind::UserFunc, NodeKind::Section,
                                  NodeKind::Object, NodeKind::ObjectRef, NodeKind::Const,    NodeKind::Conversation,
                                  NodeKind::Phrase, NodeKind::Section};
  ASSERT_EQ(items.size(), kinds.size());
  // The result is dropped on purpose: the kind check records its own failure, and its message
  // carries the expected kind, so several mismatches show up in a single run.
  for (std::size_t i = 0; i < kinds.size(); ++i) as(items[i], kinds[i]);
  EXPECT_TRUE(run->accepted);
}

// After the first error nothing more is built or registered; a room's name
// still takes its scope number, and the passes are skipped.
TEST_F(DeclarationActionsTest, AfterAnErrorNothingIsBuiltOrRegistered) {
  auto run = compileScript("DEF FLAG a\nDEF FLAG 5\nDEF FLAG b\nROOM hall DEF FLAG c END ROOM\nDEF OBJECT o\n");
  TreeContext& tree = run->tree();
  EXPECT_EQ(run->output().find("Successfully Parsed."), std::string::npos);
  ASSERT_EQ(itemsOf(tree.ProgramTree).size(), 1u);
  EXPECT_NE(registered(tree.registry.Flags, "a"), nullptr);
  EXPECT_EQ(registered(tree.registry.Flags, "b"), nullptr);
  EXPECT_EQ(registered(tree.registry.Flags, "c"), nullptr);
  EXPECT_EQ(registered(tree.registry.Lists, "hall"), nullptr);
  EXPECT_EQ(tree.registry.Objects, nullptr);
  EXPECT_EQ(tree.lookupNumber("hall", NumberingSpace::RoomScope, kAnyRoom), std::optional<std::int16_t>(1));
  // The room's state is undone at END ROOM even after an error; otherwise the rest of the script
  // would be read as if it were still inside hall.
  EXPECT_EQ(tree.ActiveRoom, 0);
  EXPECT_FALSE(tree.CurrentOwnerName.has_value());
}

// ------------------------------------------------------ flag declarations

struct FlagCase {
  const char* source;  // declares "x" on line 1
  int kind;
  DeclCell* DeclarationRegistry::*list;
  int id;  // on a first compilation
  int openColumn;  // of the keyword the position key names
};

TEST_F(DeclarationActionsTest, EveryFlagFormBuildsItsNodeNumberAndListEntry) {
  // Columns count from 1 and belong to FLAG, STRING or LIST, not to DEF or EXTERN: in "DEF EXTERN
  // FLAG x" the keyword FLAG starts at 12, after eleven characters. The first string flag gets
  // number 1, while the first flag and the first list get 0. External forms share the lists of the
  // plain ones, so only the node's kind tells them apart.
  const FlagCase cases[] = {
      {"DEF FLAG x", NodeKind::Flag, &DeclarationRegistry::Flags, 0, 5},
      {"DEFINE STRING FLAG x", NodeKind::StringFlag, &DeclarationRegistry::StringFlags, 1, 8},
      {"DEF FLAG x ARRAY [0 .. 4]", NodeKind::FlagArray, &DeclarationRegistry::FlagArrays, 0, 5},
      {"DEF STRING FLAG x ARRAY [0 .. 4]", NodeKind::StringFlagArray, &DeclarationRegistry::StringFlagArrays, 1, 5},
      {"DEF EXTERN FLAG x ARRAY [0 .. 4]", NodeKind::ExternFlagArray, &DeclarationRegistry::FlagArrays, 0, 12},
      {"DEF EXTERNAL STRING FLAG x ARRAY [0 .. 4]", NodeKind::ExternStringFlagArray,
       &DeclarationRegistry::StringFlagArrays, 1, 14},
      {"DEF EXTERN FLAG x", NodeKind::ExtFlag, &DeclarationRegistry::Flags, 0, 12},
      {"DEF EXTERN STRING FLAG x", NodeKind::ExtStringFlag, &DeclarationRegistry::StringFlags, 1, 12},
      {"DEF LIST x", NodeKind::ListDcl, &DeclarationRegistry::Lists, 0, 5},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.source);
    // The second flag makes the checks sharper: x has to stay the first item of the program tree
    // although it is not the last thing declared, and for the forms kept in Flags the lookup has
    // to go past the newer entry.
    auto run = buildTree(std::string(c.source) + "\nDEF FLAG next\n");
    TreeContext& tree = run->tree;
    // The member pointer picks the list the case expects. CNode is requested because the node
    // types differ from case to case, and the fields read below belong to the common base.
    CNode* node = registered<CNode>(tree.registry.*c.list, "x");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->kind, c.kind);
    EXPECT_EQ(itemsOf(tree.ProgramTree).front(), node);
    EXPECT_EQ(node->openLine, 1);
    EXPECT_EQ(node->openColumn, c.openColumn);
    // The node's kind doubles as the numbering space in this lookup, and room 0 stands for a
    // declaration outside rooms. A form numbered under another space than its kind would not be
    // found here.
    EXPECT_EQ(tree.lookupNumber("x", static_cast<std::int16_t>(c.kind), 0),
              std::optional<std::int16_t>(static_cast<std::int16_t>(c.id)));
    EXPECT_EQ(run->warnings(), 0) << run->output();
  }
}

TEST_F(DeclarationActionsTest, AFlagWithAValueIsAlsoAssignedInTheInitialBlock) {
  auto run = buildTree("DEF FLAG f = 3\nDEF STRING FLAG s = \"hi\"\nDEF FLAG g\n");
  TreeContext& tree = run->tree;
  auto* f = registered<CFlag>(tree.registry.Flags, "f");
  auto* s = registered<CStringFlag>(tree.registry.StringFlags, "s");
  auto* g = registered<CFlag>(tree.registry.Flags, "g");
  ASSERT_TRUE(f && s && g);
  const std::vector<CTreeItem*> initial = initialStatements(tree);
  // Two statements for three flags: g has no value and must add nothing to the block.
  ASSERT_EQ(initial.size(), 2u);
  auto* assignF = as<CAssing>(initial[0], NodeKind::Assing);
  auto* assignS = as<CAssing>(initial[1], NodeKind::Assing);
  ASSERT_TRUE(assignF && assignS);
  EXPECT_EQ(assignF->target, f);
  // The assignment and the flag hold the same value node, not two equal ones. Code that changes or
  // frees the value through one of them therefore affects the other. The target, likewise, is the
  // flag's node itself and not an identifier naming it.
  EXPECT_EQ(assignF->value, f->initialValue);
  EXPECT_EQ(as<CInteg>(f->initialValue, NodeKind::Integ)->value, 3);
  EXPECT_EQ(assignS->target, s);
  EXPECT_EQ(assignS->value, s->initialValue);
  EXPECT_EQ(as<CString>(s->initialValue, NodeKind::String)->textView(), "hi");
  // A missing value is a Skip node, not a null pointer, so code reading initialValue has to test
  // the kind.
  as(g->initialValue, NodeKind::Skip);
  EXPECT_EQ(g->owner, nullptr);
}

// One script for the bounds test: the declarations are placed in front, the bounds text goes
// between the brackets, and the other three fields are what the resulting array and the warning
// count must be.
struct BoundsCase {
  const char* declarations;  // then DEF FLAG a ARRAY [...]
  const char* bounds;
  int lower;
  int upper;
  int warnings;
};

TEST_F(DeclarationActionsTest, ArrayBoundsAreFoldedOrReplacedByZeroToEleven) {
  // With N = 9 the second case gives 9 - 7 = 2 and 9 * 2 + 1 = 19. Division drops the fraction
  // towards zero: -6 / 4 is -1, not -2, and 20 / 3 is 6. In the fourth case N is a flag, so its
  // name is no constant. 40000 is constant but is still refused, with one warning.
  const BoundsCase cases[] = {
      {"DEF CONST N = 9\n", "0 .. N", 0, 9, 0},
      {"DEF CONST N = 9\n", "N - 7 .. N * 2 + 1", 2, 19, 0},
      {"", "(0 - 6) / 4 .. 20 / 3", -1, 6, 0},
      {"DEF FLAG N\n", "0 .. N", 0, 11, 1},
      // The division is reported as not folded, then the bound as not constant.
      {"", "0 .. 5 / 0", 0, 11, 2},
      {"", "0 .. 40000", 0, 11, 1},
  };
  for (const BoundsCase& c : cases) {
    SCOPED_TRACE(c.bounds);
    auto run = buildTree(std::string(c.declarations) + "DEF FLAG a ARRAY [" + c.bounds + "]\n");
    auto* array = registered<CFlagArray>(run->tree.registry.FlagArrays, "a");
    ASSERT_NE(array, nullptr) << run->output();
    EXPECT_EQ(array->lowerBound, c.lower);
    EXPECT_EQ(array->upperBound, c.upper);
    EXPECT_EQ(run->warnings(), c.warnings) << run->output();
  }
  auto run = buildTree("DEF FLAG n\nDEF FLAG a ARRAY [0 .. n]\n");
  // The bound n stands in column 24 and the closing bracket in 25, so column 26 is the place just
  // past the declaration. The warning tells how far the reader has come, not where the offending
  // expression starts.
  EXPECT_NE(run->output().find("Warning! At 2 26 : Expression in ARRAY bounds must be constant."), std::string::npos)
      << run->output();
}

TEST_F(DeclarationActionsTest, ExternalFlagsKeepTheirTextsWithoutQuotes) {
  auto run = buildTree(
      "DEF EXTERN FLAG plain\n"
      "DEF EXTERN FLAG gs GET \"hp()\" SET \"setHp(%s)\" INCLUDE \"hero.h\"\n"
      "DEF EXTERN STRING FLAG bound BIND \"name\"\n");
  TreeContext& tree = run->tree;
  auto* plain = registered<CExtFlag>(tree.registry.Flags, "plain");
  auto* gs = registered<CExtFlag>(tree.registry.Flags, "gs");
  auto* bound = registered<CExtStringFlag>(tree.registry.StringFlags, "bound");
  ASSERT_TRUE(plain && gs && bound);
  // Without GET or BIND the reading text falls back to the flag's own name, while the writing and
  // include texts stay null. Code that uses those two has to allow for null.
  EXPECT_STREQ(plain->getText, "plain");
  EXPECT_EQ(plain->setText, nullptr);
  EXPECT_EQ(plain->includeText, nullptr);
  EXPECT_STREQ(gs->getText, "hp()");
  EXPECT_STREQ(gs->setText, "setHp(%#s)");  // as the input reader escaped it; the glue decodes it
  EXPECT_STREQ(gs->includeText, "hero.h");
  EXPECT_STREQ(bound->getText, "name");
  // BIND supplies the reading text only; it does not make the flag writable through the same text.
  EXPECT_EQ(bound->setText, nullptr);
  // Externals described by texts add no statements to either tree. Only the BIND CALL form does
  // that, as the next test shows.
  EXPECT_TRUE(itemsOf(tree.ExternReadTree).empty());
  EXPECT_TRUE(initialStatements(tree).empty());
}

// BIND CALL: the reading call is assigned in the reading tree and, through a
// second assignment sharing the call, in the initial block; the writing call
// goes to the writing tree.
TEST_F(DeclarationActionsTest, BoundCallsGoToTheExternTreesAndTheInitialBlock) {
  auto run = buildTree("DEF EXTERN FLAG hp BIND CALL GET readHp(1, \"a\") SET writeHp() INCLUDE \"hp.h\"\n");
  TreeContext& tree = run->tree;
  auto* hp = registered<CExtFlag>(tree.registry.Flags, "hp");
  ASSERT_NE(hp, nullptr);
  auto* reading = as<CCall>(hp->getCall, NodeKind::Call);
  auto* writing = as<CCall>(hp->setCall, NodeKind::Call);
  ASSERT_TRUE(reading && writing);
  EXPECT_EQ(identName(reading->callee), "readHp");
  EXPECT_EQ(reading->callMode, 0);
  const std::vector<CTreeItem*> arguments = itemsOf(reading->arguments);
  ASSERT_EQ(arguments.size(), 2u);
  EXPECT_EQ(as<CInteg>(arguments[0], NodeKind::Integ)->value, 1);
  EXPECT_EQ(as<CString>(arguments[1], NodeKind::String)->textView(), "a");
  EXPECT_EQ(identName(writing->callee), "writeHp");
  EXPECT_TRUE(itemsOf(writing->arguments).empty());
  // The calls do not replace the default text: getText is still the flag's name although getCall
  // is set, so a set text does not mean that the call is absent.
  EXPECT_STREQ(hp->getText, "hp");
  EXPECT_STREQ(hp->includeText, "hp.h");

  const std::vector<CTreeItem*> read = itemsOf(tree.ExternReadTree);
  const std::vector<CTreeItem*> initial = initialStatements(tree);
  ASSERT_EQ(read.size(), 1u);
  ASSERT_EQ(initial.size(), 1u);
  auto* readAssign = as<CAssing>(read[0], NodeKind::Assing);
  auto* initialAssign = as<CAssing>(initial[0], NodeKind::Assing);
  ASSERT_TRUE(readAssign && initialAssign);
  EXPECT_EQ(identName(readAssign->target), "hp");
  EXPECT_EQ(identName(initialAssign->target), "hp");
  // The two assignments have separate identifier nodes for the target, although both name hp,
  // while the call on the right is one shared node. Rewriting one target in place leaves the other
  // alone; rewriting the call changes both statements.
  EXPECT_NE(readAssign->target, initialAssign->target);
  EXPECT_EQ(readAssign->value, reading);
  EXPECT_EQ(initialAssign->value, reading);
  // The writing call stands in its tree as a statement of its own, with no assignment around it,
  // and is the very node that setCall points to.
  EXPECT_EQ(itemsOf(tree.ExternWriteTree), std::vector<CTreeItem*>{writing});
}

// ------------------------------------------------------------- constants

TEST_F(DeclarationActionsTest, ConstantsWithoutAValueAreNumberedFromMinus11111) {
  // Constants with and without values are mixed so that it shows which ones use up a number: only
  // k and m do.
  auto run = buildTree("DEF CONST k\nDEF CONST m\nDEF CONST v = 7\nDEF STRING CONST s\nDEF STRING CONST t = \"x\"\n");
  TreeContext& tree = run->tree;
  auto* k = registered<CConst>(tree.registry.Consts, "k");
  auto* m = registered<CConst>(tree.registry.Consts, "m");
  auto* v = registered<CConst>(tree.registry.Consts, "v");
  auto* s = registered<CStringConst>(tree.registry.StringConsts, "s");
  auto* t = registered<CStringConst>(tree.registry.StringConsts, "t");
  ASSERT_TRUE(k && m && v && s && t);
  EXPECT_EQ(as<CInteg>(k->value, NodeKind::Integ)->value, -11111);
  EXPECT_EQ(as<CInteg>(m->value, NodeKind::Integ)->value, -11110);
  EXPECT_EQ(as<CInteg>(v->value, NodeKind::Integ)->value, 7);
  // A string constant without a value becomes the empty string and takes no automatic number.
  EXPECT_EQ(as<CString>(s->value, NodeKind::String)->textView(), "");
  EXPECT_EQ(as<CString>(t->value, NodeKind::String)->textView(), "x");
  EXPECT_EQ(tree.lookupNumber("k", NumberingSpace::AutoConst, 0), std::optional<std::int16_t>(-11111));
  // Numbers go upwards from -11111: k takes it, m takes -11110, and -11109 is next. Had v with its
  // value 7 used one too, the counter would stand at -11108.
  EXPECT_EQ(tree.counters.NextAutoConst, -11109);
  EXPECT_EQ(k->openColumn, 5);  // CONST
  EXPECT_EQ(s->openColumn, 5);  // STRING
  // Unlike flags with a value, constants put no assignment into the initial block, whether they
  // have a value or not.
  EXPECT_TRUE(initialStatements(tree).empty());
}

// ------------------------------------------------------------------ rooms

TEST_F(DeclarationActionsTest, ARoomIsASectionCheckingCurrentRoomAndAListOfItsName) {
  // The empty room in front makes hall the second room, so its scope is 2. With hall alone, a
  // scope that was always 1 would go unnoticed.
  auto run = buildTree("ROOM first END ROOM\nROOM hall\n  DEF FLAG door\n  DEF LIST bag\nEND ROOM\n");
  TreeContext& tree = run->tree;
  auto* section = registered<CSection>(tree.registry.RoomSections, "hall");
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(itemsOf(tree.ProgramTree).back(), section);
  EXPECT_EQ(section->roomScope, 2);
  const std::vector<CTreeItem*> check = itemsOf(section->check);
  ASSERT_EQ(check.size(), 1u);
  auto* equal = as<CEqual>(check[0], NodeKind::Equal);
  ASSERT_NE(equal, nullptr);
  // The generated check has the form CurrentRoom == "HALL". The string is the room's name in
  // capitals although the script writes hall, while the list and the scope lookup keep the name as
  // written. The variable has room 0, so it is the global one and not a name of this room.
  EXPECT_EQ(identName(equal->left), "CurrentRoom");
  EXPECT_EQ(as<CIdent>(equal->left, NodeKind::Ident)->room, 0);
  EXPECT_EQ(as<CString>(equal->right, NodeKind::String)->textView(), "HALL");

  auto* door = registered<CFlag>(tree.registry.Flags, "door");
  auto* bag = registered<CListDcl>(tree.registry.Lists, "bag");
  ASSERT_TRUE(door && bag);
  // Declarations inside a room go into the section's body in source order, not into the program
  // tree.
  EXPECT_EQ(itemsOf(section->body), (std::vector<CTreeItem*>{door, bag}));
  EXPECT_EQ(door->room, 2);
  // The list entry carries the room as well as the node does, and the two must agree. The head of
  // the list is door because it is the only flag in the script.
  EXPECT_EQ(tree.registry.Flags->room, 2);
  // The room's name is put in front of the flag's, so flags of the same name in different rooms
  // get different definition names.
  EXPECT_STREQ(door->definitionName(tree), "hall_door");

  auto* list = registered<CListDcl>(tree.registry.Lists, "hall");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->roomSection, section);
  // The list named after the room belongs to room 0 although it comes from a room declaration,
  // which makes it visible from outside the room.
  EXPECT_EQ(list->room, 0);
  // The list's own number is 1 while the room's scope is 2. They are separate numberings, and one
  // cannot be used in place of the other.
  EXPECT_EQ(list->roomListId, 1);
  EXPECT_EQ(tree.lookupNumber("hall", NumberingSpace::RoomScope, kAnyRoom), std::optional<std::int16_t>(2));
  EXPECT_EQ(tree.ActiveRoom, 0);
  EXPECT_EQ(tree.roomNameByScope(2), "hall");
  // The position key finds the ROOM of END ROOM.
  EXPECT_EQ(section->openLine, 5);
  EXPECT_EQ(section->openColumn, 5);
}

TEST_F(DeclarationActionsTest, RoomInitialStatementsComeBeforeTheTopLevelInitialBlock) {
  // The values number the statements in the order they must end up in, so the collected numbers
  // show the order of the block directly. The 8 belongs to the error block and must not turn up
  // among them.
  auto run = buildTree(
      "DEF FLAG f = 1\nROOM hall\n  DEF FLAG g = 2\n  INITIAL g = 3 f = 4 END INITIAL\nEND ROOM\n"
      "DEF OBJECT o BEGIN INITIAL f = 5 END INITIAL END\n"
      "INITIAL f = 6 g = 7 END INITIAL\nERROR f = 8 END ERROR\n");
  TreeContext& tree = run->tree;
  std::vector<int> values;
  for (CTreeItem* statement : initialStatements(tree)) {
    // Statements that do not assign a whole number are passed over. That drops what the object
    // adds by itself: its DISPLAYNAME attribute and the two assignments that set "this" and copy
    // it back, whose values are not numbers.
    auto* assignment = dynamic_cast<CAssing*>(statement);
    auto* number = assignment ? dynamic_cast<CInteg*>(assignment->value) : nullptr;
    if (number) values.push_back(number->value);
  }
  EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  ASSERT_NE(tree.ErrorBlock, nullptr);
  const std::vector<CTreeItem*> error = itemsOf(tree.ErrorBlock->body);
  ASSERT_EQ(error.size(), 1u);
  EXPECT_EQ(as<CInteg>(as<CAssing>(error[0], NodeKind::Assing)->value, NodeKind::Integ)->value, 8);
  // Straight after the build, the two blocks are reachable only through their own pointers in the
  // tree. In a full compilation they are program tree items by the end, as the test of the empty
  // script checks.
  for (CTreeItem* item : itemsOf(tree.ProgramTree)) {
    EXPECT_NE(item, tree.InitialBlock);
    EXPECT_NE(item, tree.ErrorBlock);
  }
}

// The same room name has one scope in all rooms; the second room's list is a
// duplicate of the first.
TEST_F(DeclarationActionsTest, ARoomDeclaredTwiceKeepsItsScopeAndWarns) {
  auto run = buildTree("ROOM hall DEF FLAG a END ROOM\nROOM hall DEF FLAG b END ROOM\n");
  TreeContext& tree = run->tree;
  EXPECT_EQ(countOf(run->output(), "Duplicated Identifier: hall"), 1) << run->output();
  const std::vector<CNode*> sections = nodesOf(tree.registry.RoomSections);
  // A duplicate is warned about but not dropped: both sections are registered and keep their own
  // bodies, and they share one scope.
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(static_cast<CSection*>(sections[0])->roomScope, 1);
  EXPECT_EQ(static_cast<CSection*>(sections[1])->roomScope, 1);
  // The next free scope is 2, not 3, because the repeated name found its old number and used up no
  // new one.
  EXPECT_EQ(tree.counters.NextRoomScope, 2);
  EXPECT_EQ(registered<CFlag>(tree.registry.Flags, "b")->room, 1);
}

TEST_F(DeclarationActionsTest, ASectionWithOrWithoutANameBuildsTheSameNode) {
  // The two heads run through identical checks. The name "named" must leave no trace, and the
  // node's name stays empty.
  for (const char* head : {"SECTION", "SECTION named"}) {
    SCOPED_TRACE(head);
    auto run =
        buildTree(std::string(head) + " CHECK (1 == 1)\n  DEF FLAG inner\nEND SECTION\nSECTION CHECK () END SECTION\n");
    TreeContext& tree = run->tree;
    const std::vector<CTreeItem*> program = itemsOf(tree.ProgramTree);
    ASSERT_EQ(program.size(), 2u);
    auto* section = as<CSection>(program[0], NodeKind::Section);
    ASSERT_NE(section, nullptr);
    EXPECT_STREQ(section->name, "");
    EXPECT_EQ(section->roomScope, 0);
    EXPECT_EQ(section->openColumn, 5);  // the SECTION of END SECTION
    const std::vector<CTreeItem*> check = itemsOf(section->check);
    ASSERT_EQ(check.size(), 1u);
    as(check[0], NodeKind::Equal);
    EXPECT_EQ(itemsOf(section->body), std::vector<CTreeItem*>{registered(tree.registry.Flags, "inner")});
    // Empty parentheses after CHECK give a check sequence without items, which the reading helper
    // treats the same as a null one.
    EXPECT_TRUE(itemsOf(as<CSection>(program[1], NodeKind::Section)->check).empty());
    // Only sections made by rooms are registered in RoomSections; plain ones are reachable through
    // the program tree alone.
    EXPECT_EQ(tree.registry.RoomSections, nullptr);
  }
}

// ---------------------------------------------------------------- objects

// DISPLAYNAME, the attributes and the method reach the initial block in this
// order; the method's phrase goes into the program tree before the object.
TEST_F(DeclarationActionsTest, AnObjectAddsItsAttributesAndMethodsInTheInitialBlock) {
  auto run = buildTree(
      "DEF OBJECT box BEGIN\n  ATTR width = 3\n  ATTRIBUTE weight\n  STRING ATTR label\n"
      "  STRING ATTR title = \"Sir\"\n  REF ATTR owner = REF hero\n  PHRASE open(p) END PHRASE\nEND\n");
  TreeContext& tree = run->tree;
  auto* box = registered<CObject>(tree.registry.Objects, "box");
  auto* open = registered<CPhrase>(tree.registry.Phrases, "box::open");
  ASSERT_TRUE(box && open);
  EXPECT_EQ(itemsOf(tree.ProgramTree), (std::vector<CTreeItem*>{open, box}));
  EXPECT_STREQ(open->qualifiedName, "box::open");

  // What one attribute statement must look like. As the table shows, the type is 0 for numbers, 1
  // for strings and 2 for references, and the value node's kind has to fit it.
  struct Expected {
    const char* attribute;
    int type;
    int valueKind;
  };
  const Expected expected[] = {{"DISPLAYNAME", 1, NodeKind::String}, {"width", 0, NodeKind::Integ},
                               {"weight", 0, NodeKind::Integ},       {"label", 1, NodeKind::String},
                               {"title", 1, NodeKind::String},       {"owner", 2, NodeKind::Ref}};
  const std::vector<CTreeItem*> initial = initialStatements(tree);
  // The one extra statement is the method, which comes after the six attributes.
  ASSERT_EQ(initial.size(), std::size(expected) + 1);
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].attribute);
    auto* add = as<CAddAttribute>(initial[i], NodeKind::AddAttribute);
    ASSERT_NE(add, nullptr);
    EXPECT_STREQ(add->attribute, expected[i].attribute);
    EXPECT_EQ(add->attributeType, expected[i].type);
    EXPECT_EQ(identName(add->object), "box");
    as(add->value, expected[i].valueKind);
  }
  // The unchecked cast is valid here because the loop above has already asserted that these six
  // statements are attribute nodes; a failed ASSERT there would have left the test.
  auto attributeValue = [&](std::size_t i) { return static_cast<CAddAttribute*>(initial[i])->value; };
  EXPECT_EQ(as<CString>(attributeValue(0), NodeKind::String)->textView(), "box");
  EXPECT_EQ(as<CInteg>(attributeValue(1), NodeKind::Integ)->value, 3);
  // An attribute without a value gets a real default, the number 0 for weight and an empty string
  // for label. This differs from flags, whose missing value is a Skip node.
  EXPECT_EQ(as<CInteg>(attributeValue(2), NodeKind::Integ)->value, 0);
  EXPECT_EQ(as<CString>(attributeValue(3), NodeKind::String)->textView(), "");
  EXPECT_EQ(as<CString>(attributeValue(4), NodeKind::String)->textView(), "Sir");
  EXPECT_EQ(identName(as<CRef>(attributeValue(5), NodeKind::Ref)->target), "hero");

  auto* method = as<CAddMethod>(initial.back(), NodeKind::AddMethod);
  ASSERT_NE(method, nullptr);
  // The method statement points at the object and phrase nodes themselves, whereas the attribute
  // statements name the object through an identifier. The method name is the short "open", without
  // the object's part.
  EXPECT_EQ(method->object, box);
  EXPECT_EQ(method->function, open);
  EXPECT_STREQ(method->method, "open");
  // The parameter is keyed with the qualified phrase name.
  EXPECT_TRUE(tree.lookupNumber("box::open~p", NumberingSpace::Flag, 0).has_value());
  // The owner's name is cleared at the end of the object, so it does not carry over to
  // declarations that follow.
  EXPECT_FALSE(tree.CurrentOwnerName.has_value());
}

TEST_F(DeclarationActionsTest, AnObjectsInitialPartRunsWithThisStandingForTheObject) {
  auto run = buildTree("DEF OBJECT box BEGIN INITIAL x = 1 END INITIAL END\nDEF OBJECT REF r\n");
  TreeContext& tree = run->tree;
  auto* box = registered<CObject>(tree.registry.Objects, "box");
  ASSERT_NE(box, nullptr);
  const std::vector<CTreeItem*> initial = initialStatements(tree);
  // Four statements come from one written assignment: the display name, this = box, x = 1 and box
  // = this. The middle one has to lie between the other two, or it would run while "this" does not
  // stand for the object.
  ASSERT_EQ(initial.size(), 4u);
  as(initial[0], NodeKind::AddAttribute);
  auto* enter = as<CAssing>(initial[1], NodeKind::Assing);
  auto* statement = as<CAssing>(initial[2], NodeKind::Assing);
  auto* leave = as<CAssing>(initial[3], NodeKind::Assing);
  ASSERT_TRUE(enter && statement && leave);
  EXPECT_EQ(identName(enter->target), "this");
  EXPECT_EQ(enter->value, box);
  // The script never declares x. The builder accepts this and leaves a plain identifier in the
  // tree, so building alone says nothing about whether a name exists.
  EXPECT_EQ(identName(statement->target), "x");
  EXPECT_EQ(leave->target, box);
  EXPECT_EQ(identName(leave->value), "this");

  auto* reference = registered<CObjectRef>(tree.registry.ObjectRefs, "r");
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(reference->id, 1);  // "this" is 0
  EXPECT_EQ(reference->owner, nullptr);
}

// ---------------------------------------------------------- conversations

TEST_F(DeclarationActionsTest, AConversationSplitsItsBodyFromItsInternals) {
  auto run = buildTree(
      "CONV talk CHECK (x == 1)\n  INTERNAL mood = 2\n  x = 5\n  INTERNAL STRING who\n  LOCAL tmp\n"
      "END CONV\n");
  TreeContext& tree = run->tree;
  auto* talk = registered<CConversation>(tree.registry.Conversations, "talk");
  ASSERT_NE(talk, nullptr);
  EXPECT_EQ(itemsOf(tree.ProgramTree).back(), talk);
  EXPECT_EQ(talk->id, 1);
  // The current conversation is cleared at its end, but the current block name is kept. Code that
  // asks whether it is inside a conversation must look at the pointer, not at the name.
  EXPECT_EQ(tree.CurrentConversation, nullptr);
  EXPECT_EQ(tree.CurrentBlockName, "talk");
  ASSERT_EQ(itemsOf(talk->check).size(), 1u);
  as(itemsOf(talk->check)[0], NodeKind::Equal);

  const std::vector<CTreeItem*> declarations = itemsOf(talk->declarations);
  // Only the two INTERNAL declarations are here, in source order, even though an ordinary
  // statement stands between them.
  ASSERT_EQ(declarations.size(), 2u);
  auto* mood = as<CFlag>(declarations[0], NodeKind::Flag);
  auto* who = as<CStringFlag>(declarations[1], NodeKind::StringFlag);
  ASSERT_TRUE(mood && who);
  EXPECT_EQ(mood->owner, talk);
  EXPECT_EQ(who->owner, talk);
  EXPECT_EQ(mood->openColumn, 3);  // INTERNAL
  // Internals are numbered under the owner's name, a tilde and their own name. That keeps a "mood"
  // in one conversation apart from a "mood" in another.
  EXPECT_EQ(tree.lookupNumber("talk~mood", NumberingSpace::Flag, 0), std::optional<std::int16_t>(mood->id));
  EXPECT_EQ(tree.lookupNumber("talk~who", NumberingSpace::StringFlag, 0), std::optional<std::int16_t>(who->id));

  const std::vector<CTreeItem*> body = itemsOf(talk->body);
  // The body has two items: the assignment to x and a Skip left in the place of the local, which
  // has no value. Internals leave nothing behind in the body.
  ASSERT_EQ(body.size(), 2u);
  as(body[0], NodeKind::Assing);
  as(body[1], NodeKind::Skip);
  ASSERT_NE(talk->locals.localFlags, nullptr);
  // Locals get negative numbers, starting at -1.
  EXPECT_EQ(static_cast<CFlag*>(talk->locals.localFlags->node)->id, -1);

  // The internal's value is set on the conversation when the game starts.
  const std::vector<CTreeItem*> initial = initialStatements(tree);
  // Two internals give one statement, because who has no value. The value node is shared with the
  // declaration, as it is for flags.
  ASSERT_EQ(initial.size(), 1u);
  auto* set = as<CSimpleChInt>(initial[0], NodeKind::SimpleChInt);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(identName(set->target), "talk");
  EXPECT_EQ(identName(set->member), "mood");
  EXPECT_EQ(set->value, mood->initialValue);
  EXPECT_EQ(as<CInteg>(set->value, NodeKind::Integ)->value, 2);
}

TEST_F(DeclarationActionsTest, TwoConversationsOfOneNameShareTheirNumberAndWarn) {
  auto run = compileScript("CONV talk CHECK () END CONV\nCONV talk CHECK () END CONV\nCONV other CHECK () END CONV\n");
  TreeContext& tree = run->tree();
  EXPECT_NE(run->output().find("Warning! At 2 28 : Duplicated Identifier: talk"), std::string::npos) << run->output();
  EXPECT_EQ(countOf(run->output(), "Duplicated"), 1);
  const std::vector<CNode*> conversations = nodesOf(tree.registry.Conversations);
  ASSERT_EQ(conversations.size(), 3u);
  const std::vector<CTreeItem*> program = itemsOf(tree.ProgramTree);
  EXPECT_EQ(conversations[1], program[1]);  // later lookups find the second first
  EXPECT_EQ(conversations[2], program[0]);
  EXPECT_EQ(static_cast<CConversation*>(conversations[1])->id, 1);
  EXPECT_EQ(static_cast<CConversation*>(conversations[2])->id, 1);
  // The repeated talk reuses number 1, so other gets 2 and not 3. Numbers follow names, not the
  // count of declarations, and a number therefore does not identify a single node.
  EXPECT_EQ(static_cast<CConversation*>(conversations[0])->id, 2);
  EXPECT_EQ(tree.findDeclaration("talk", 0), program[1]);
}

// --------------------------------------------------- phrases and choices

TEST_F(DeclarationActionsTest, PhrasesAndChoicesTakeTheirParametersInternalsAndLocals) {
  // Both keywords build a CPhrase and register it in the Phrases list, so one body of checks
  // serves for both.
  for (const char* keyword : {"PHRASE", "CHOICE"}) {
    SCOPED_TRACE(keyword);
    const std::string k = keyword;
    auto run = buildTree(k +
                         " greet(a, STRING s)\n  INTERNAL q\n  LOCAL x = 1\n  LOCAL y\n"
                         "  LOCAL STRING z\n  LOCAL OBJECT REF r = REF box\n  LOCAL OBJECT REF e\nEND " +
                         k + "\n");
    TreeContext& tree = run->tree;
    auto* greet = registered<CPhrase>(tree.registry.Phrases, "greet");
    ASSERT_NE(greet, nullptr) << run->output();
    EXPECT_EQ(greet->id, 1);
    EXPECT_EQ(greet->qualifiedName, std::string_view("greet"));
    EXPECT_EQ(tree.CurrentPhrase, nullptr);
    EXPECT_EQ(tree.CurrentBlockName, "greet");

    const std::vector<CTreeItem*> declarations = itemsOf(greet->declarations);
    // Parameters and internals share one sequence, parameters first: a, s, then q. The locals are
    // not in it.
    ASSERT_EQ(declarations.size(), 3u);
    auto* a = as<CFlag>(declarations[0], NodeKind::Flag);
    auto* s = as<CStringFlag>(declarations[1], NodeKind::StringFlag);
    auto* q = as<CFlag>(declarations[2], NodeKind::Flag);
    ASSERT_TRUE(a && s && q);
    for (CNode* owner : {a->owner, s->owner, q->owner}) EXPECT_EQ(owner, greet);
    as(a->initialValue, NodeKind::Skip);
    EXPECT_EQ(tree.lookupNumber("greet~a", NumberingSpace::Flag, 0), std::optional<std::int16_t>(a->id));
    EXPECT_EQ(tree.lookupNumber("greet~s", NumberingSpace::StringFlag, 0), std::optional<std::int16_t>(s->id));

    const std::vector<CTreeItem*> body = itemsOf(greet->body);
    // Five locals leave five body items, in source order: an assignment for x and r, which have
    // values, and a Skip for y, z and e. The positions below depend on this one-to-one match.
    ASSERT_EQ(body.size(), 5u);
    auto* initX = as<CAssing>(body[0], NodeKind::Assing);
    ASSERT_NE(initX, nullptr);
    EXPECT_EQ(identName(initX->target), "x");
    EXPECT_EQ(as<CInteg>(initX->value, NodeKind::Integ)->value, 1);
    as(body[1], NodeKind::Skip);
    as(body[2], NodeKind::Skip);
    auto* initR = as<CAssing>(body[3], NodeKind::Assing);
    ASSERT_NE(initR, nullptr);
    EXPECT_EQ(identName(as<CRef>(initR->value, NodeKind::Ref)->target), "box");
    // The last local is reduced before END is read, so its key finds its own LOCAL.
    EXPECT_EQ(as(body[4], NodeKind::Skip)->openLine, 7);
    EXPECT_EQ(body[4] ? static_cast<CNode*>(body[4])->openColumn : 0, 3);

    // Locals are numbered by position in their owner's list, newest first.
    const std::vector<CNode*> flags = nodesOf(greet->locals.localFlags);
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_EQ(static_cast<CFlag*>(flags[0])->id, -2);  // y
    EXPECT_EQ(static_cast<CFlag*>(flags[1])->id, -1);  // x
    // The local's initial value and the right side of its assignment in the body are the same
    // node.
    EXPECT_EQ(as<CInteg>(static_cast<CFlag*>(flags[1])->initialValue, NodeKind::Integ), initX->value);
    // Number flags, string flags and object references are counted separately: z is -1 although x
    // already has -1 among the number flags. A local's number means something only together with
    // its type and its owner.
    EXPECT_EQ(static_cast<CStringFlag*>(greet->locals.localStringFlags->node)->id, -1);
    const std::vector<CNode*> references = nodesOf(greet->locals.localObjectRefs);
    ASSERT_EQ(references.size(), 2u);
    EXPECT_EQ(static_cast<CObjectRef*>(references[1])->id, -1);
    EXPECT_EQ(static_cast<CObjectRef*>(references[0])->id, -2);
    // Locals are reached only through their owner.
    EXPECT_EQ(registered(tree.registry.Flags, "x"), nullptr);
    EXPECT_EQ(registered(tree.registry.ObjectRefs, "r"), nullptr);
    EXPECT_EQ(run->warnings(), 0) << run->output();
  }
}

// A phrase is still the current phrase when its name is checked, so a local
// of the same name is a duplicate; a choice is not.
TEST_F(DeclarationActionsTest, OnlyAPhraseSeesItsOwnLocalsInTheDuplicateCheck) {
  auto phrase = buildTree("PHRASE p LOCAL p END PHRASE\n");
  EXPECT_EQ(countOf(phrase->output(), "Duplicated Identifier: p"), 1) << phrase->output();
  auto choice = buildTree("CHOICE c LOCAL c END CHOICE\n");
  EXPECT_EQ(choice->warnings(), 0) << choice->output();
}

TEST_F(DeclarationActionsTest, TwoLocalsOfOneNameWarnAndTakeTwoNumbers) {
  auto run = buildTree("PHRASE p LOCAL n LOCAL n END PHRASE\n");
  auto* p = registered<CPhrase>(run->tree.registry.Phrases, "p");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(countOf(run->output(), "Duplicated Identifier: n"), 1) << run->output();
  const std::vector<CNode*> flags = nodesOf(p->locals.localFlags);
  ASSERT_EQ(flags.size(), 2u);
  // Repeating a local's name gives it a new number, -2 after -1. This is unlike conversations and
  // user functions, where a repeated name gets its old number back.
  EXPECT_EQ(static_cast<CFlag*>(flags[0])->id, -2);
  EXPECT_EQ(static_cast<CFlag*>(flags[1])->id, -1);
}

// ---------------------------------------------------------- user functions

TEST_F(DeclarationActionsTest, UserFunctionsTakeTheirNameAndParameterCountFromTheCopier) {
  auto run = buildTree(
      "userfunc Heal(INT amount, STRING who)\n  Res = amount;\nEND USERFUNC\nuserfunc Tick\nEND USERFUNC\n"
      "userfunc Heal()\nEND USERFUNC\n");
  TreeContext& tree = run->tree;
  const std::vector<CTreeItem*> program = itemsOf(tree.ProgramTree);
  ASSERT_EQ(program.size(), 3u);
  auto* heal = as<CUserFunc>(program[0], NodeKind::UserFunc);
  auto* tick = as<CUserFunc>(program[1], NodeKind::UserFunc);
  auto* again = as<CUserFunc>(program[2], NodeKind::UserFunc);
  ASSERT_TRUE(heal && tick && again);
  EXPECT_STREQ(heal->name, "Heal");
  // The three heads cover the ways of writing parameters: two of them gives 2, leaving out the
  // parentheses gives 0, and empty parentheses are accepted as well.
  EXPECT_EQ(heal->parameterCount, 2);
  EXPECT_EQ(heal->id, 1);
  EXPECT_STREQ(tick->name, "Tick");
  EXPECT_EQ(tick->parameterCount, 0);
  EXPECT_EQ(tick->id, 2);
  // The second Heal takes number 1 again by its name, although it is the third function and its
  // parameters differ. The parameter count plays no part in the numbering or in the duplicate
  // check.
  EXPECT_EQ(again->id, 1);
  EXPECT_EQ(heal->openLine, 1);
  EXPECT_EQ(tick->openLine, 4);
  EXPECT_EQ(nodesOf(tree.registry.UserFuncs), (std::vector<CNode*>{again, tick, heal}));
  EXPECT_EQ(countOf(run->output(), "Duplicated Identifier: Heal"), 1) << run->output();
}

// ---------------------------------------------------------- position keys

struct PositionCase {
  const char* source;  // on line 2, the declaration being the script's last
  int column;  // of the token its key names
};

// A declaration's opening position is the recorded token its key names; for
// rooms and sections that is the keyword closing them, for conversations,
// phrases and choices (two calls) the opening keyword.
TEST_F(DeclarationActionsTest, PositionKeysNameTheTokenTheyStandFor) {
  // In "  ROOM r END ROOM" the first ROOM is at column 3 and the closing one at 14, and 14 is
  // expected; for the section it is 24 instead of 3. The conversation, phrase and choice have
  // closing keywords too, but expect 3. The two leading spaces keep these columns from being 1 by
  // accident.
  const PositionCase cases[] = {
      {"  CONV c CHECK () END CONV", 3},
      {"  PHRASE p LOCAL x END PHRASE", 3},
      {"  CHOICE c(a) END CHOICE", 3},
      {"  ROOM r END ROOM", 14},
      {"  SECTION CHECK () END SECTION", 24},
      {"  DEF FLAG f", 7},
      {"  DEF STRING FLAG f", 7},
      {"  DEF EXTERN FLAG f BIND \"g\"", 14},
      {"  DEF CONST k", 7},
      {"  DEF STRING CONST k", 7},
      {"  DEF LIST l", 7},
      {"  userfunc f\nEND USERFUNC", 3},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.source);
    auto run = buildTree(std::string("// first line\n") + c.source + "\n");
    const std::vector<CTreeItem*> program = itemsOf(run->tree.ProgramTree);
    ASSERT_EQ(program.size(), 1u) << run->output();
    auto* node = static_cast<CNode*>(program[0]);
    EXPECT_EQ(node->openLine, 2);
    EXPECT_EQ(node->openColumn, c.column);
  }
}

// ------------------------------------------------------- duplicate check

// A name in view from the active room is a duplicate whatever declared it:
// globals are in view inside rooms, one room's names are not in another.
TEST_F(DeclarationActionsTest, TheDuplicateCheckLooksAtEverythingInView) {
  // The warnings by name: the list door meets the flag door, and the object door inside hall meets
  // the global one, which makes two. The string flag k meets the constant k, which makes one. The
  // two lamps are in different rooms and do not meet.
  auto run = buildTree(
      "DEF FLAG door\nDEF LIST door\nDEF CONST k\nDEF STRING FLAG k\n"
      "ROOM hall DEF OBJECT door DEF FLAG lamp END ROOM\nROOM cellar DEF FLAG lamp END ROOM\n"
      "DEF FLAG arr ARRAY [0 .. 1]\nDEF FLAG arr ARRAY [0 .. 1]\n");
  const std::string output = run->output();
  EXPECT_EQ(countOf(output, "Duplicated Identifier: door"), 2) << output;
  EXPECT_EQ(countOf(output, "Duplicated Identifier: k"), 1) << output;
  EXPECT_EQ(countOf(output, "Duplicated Identifier: lamp"), 0) << output;
  // Arrays are not searched by the name lookup.
  EXPECT_EQ(countOf(output, "Duplicated Identifier: arr"), 0) << output;
  // Both arrays of the same name stay registered, so neither has replaced the other.
  EXPECT_EQ(nodesOf(run->tree.registry.FlagArrays).size(), 2u);
}

// ------------------------------------------------------------- numbering

// A second compilation with -comp_mode gives every unchanged declaration its
// number again; new ones take the next free numbers.
TEST_F(DeclarationActionsTest, NumbersSurviveASecondCompilationWithCompMode) {
  const std::string first =
      "DEF FLAG a\nDEF FLAG b\nDEF FLAG arr ARRAY [0 .. 1]\nDEF STRING FLAG s\nDEF OBJECT o\nDEF OBJECT REF r\n"
      "DEF LIST l\nDEF CONST k\nCONV c CHECK () END CONV\nPHRASE p(x) END PHRASE\n"
      "userfunc u\nEND USERFUNC\nROOM hall DEF FLAG d END ROOM\n";
  // The numbers of one run, copied out as plain integers so that they outlive the tree they came
  // from. Here px is the parameter x of phrase p, hall is the room's scope and hallList the number
  // of the list it makes.
  struct Numbers {
    int a, b, arr, s, o, r, l, k, c, p, px, u, hall, hallList, d;
  };
  auto numbersOf = [](TreeContext& tree) {
    auto id = [&](DeclCell* list, std::string_view name) -> int {
      CNode* node = registered<CNode>(list, name);
      // -999 marks a declaration that was not found, and -998 a kind the switch does not cover. In
      // the second run b is gone from the script and gets -999, so b is not compared below.
      if (!node) return -999;
      // The number is a field of the derived types, so the kind has to choose the cast. An
      // automatic constant has its number in its value node instead of an id.
      switch (node->kind) {
        case NodeKind::Flag: return static_cast<CFlag*>(node)->id;
        case NodeKind::FlagArray: return static_cast<CFlagArray*>(node)->id;
        case NodeKind::StringFlag: return static_cast<CStringFlag*>(node)->id;
        case NodeKind::Object: return static_cast<CObject*>(node)->id;
        case NodeKind::ObjectRef: return static_cast<CObjectRef*>(node)->id;
        case NodeKind::ListDcl: return static_cast<CListDcl*>(node)->id;
        case NodeKind::Conversation: return static_cast<CConversation*>(node)->id;
        case NodeKind::Phrase: return static_cast<CPhrase*>(node)->id;
        case NodeKind::UserFunc: return static_cast<CUserFunc*>(node)->id;
        case NodeKind::Const: return static_cast<CInteg*>(static_cast<CConst*>(node)->value)->value;
        default: return -998;
      }
    };
    auto* p = registered<CPhrase>(tree.registry.Phrases, "p");
    auto* hall = registered<CListDcl>(tree.registry.Lists, "hall");
    auto* hallSection = registered<CSection>(tree.registry.RoomSections, "hall");
    const DeclarationRegistry& r = tree.registry;
    // The initialisers follow the order of the fields in Numbers. Since all of them are int,
    // swapping two would still compile and would compare the wrong declarations.
    return Numbers{id(r.Flags, "a"),
                   id(r.Flags, "b"),
                   id(r.FlagArrays, "arr"),
                   id(r.StringFlags, "s"),
                   id(r.Objects, "o"),
                   id(r.ObjectRefs, "r"),
                   id(r.Lists, "l"),
                   id(r.Consts, "k"),
                   id(r.Conversations, "c"),
                   id(r.Phrases, "p"),
                   p ? static_cast<CFlag*>(p->declarations->item)->id : -999,
                   id(r.UserFuncs, "u"),
                   hallSection ? hallSection->roomScope : -999,
                   hall ? hall->roomListId : -999,
                   id(r.Flags, "d")};
  };

  auto run1 = compileScript(first);
  ASSERT_EQ(run1->status, 0) << run1->output();
  const Numbers one = numbersOf(run1->tree());
  EXPECT_EQ(one.a, 0);
  EXPECT_EQ(one.arr, 2);
  EXPECT_EQ(one.k, -11111);
  EXPECT_EQ(one.hall, 1);
  // The first tree is gone before the second compilation begins, so numbers that agree afterwards
  // must have come through the saved tables and not through objects still in memory.
  run1.reset();

  // New declarations in front of the old ones, one removed (b).
  const std::string second =
      "DEF FLAG z\nDEF CONST k2\nROOM cave END ROOM\n" + first.substr(first.find("DEF FLAG arr"));
  std::string withA = "DEF FLAG a\n" + second;
  auto run2 = compileScript(withA, {"-comp_mode"});
  ASSERT_EQ(run2->status, 0) << run2->output();
  TreeContext& tree2 = run2->tree();
  const Numbers two = numbersOf(tree2);
  EXPECT_EQ(two.a, one.a);
  EXPECT_EQ(two.arr, one.arr);
  EXPECT_EQ(two.s, one.s);
  EXPECT_EQ(two.o, one.o);
  EXPECT_EQ(two.r, one.r);
  EXPECT_EQ(two.l, one.l);
  EXPECT_EQ(two.k, one.k);
  EXPECT_EQ(two.c, one.c);
  EXPECT_EQ(two.p, one.p);
  EXPECT_EQ(two.px, one.px);
  EXPECT_EQ(two.u, one.u);
  EXPECT_EQ(two.hall, one.hall);
  EXPECT_EQ(two.hallList, one.hallList);
  EXPECT_EQ(two.d, one.d);
  // New names continue after everything given before, b's number included.
  const int highestFlag = std::max({one.a, one.b, one.arr + 1, one.px, one.d});
  EXPECT_EQ(registered<CFlag>(tree2.registry.Flags, "z")->id, highestFlag + 1);
  // k keeps -11111 although k2 is declared first, so k2 gets the next number up.
  EXPECT_EQ(static_cast<CInteg*>(registered<CConst>(tree2.registry.Consts, "k2")->value)->value, -11110);
  EXPECT_EQ(registered<CSection>(tree2.registry.RoomSections, "cave")->roomScope, 2);
  run2.reset();

  // Without -comp_mode the saved tables are not read.
  auto run3 = compileScript(withA);
  // Counting starts afresh in source order: a is 0 and z, the second flag, is 1. With the tables
  // it would have come after the highest number given before.
  EXPECT_EQ(registered<CFlag>(run3->tree().registry.Flags, "a")->id, 0);
  EXPECT_EQ(registered<CFlag>(run3->tree().registry.Flags, "z")->id, 1);
}

// ------------------------------------------------------------- names

// Qualified names longer than a node's name buffer are cut and reported,
// never written past it.
TEST_F(DeclarationActionsTest, OverlongQualifiedNamesAreCutAndReported) {
  const std::string object(40, 'o');
  const std::string phrase(30, 'p');
  auto run = buildTree("DEF OBJECT " + object + " BEGIN PHRASE " + phrase + " END PHRASE END\n");
  // The script has one phrase, so the head of the list is that phrase. It is fetched without its
  // name because the name is the thing being cut; an empty list gives null, which the assertion
  // below reports together with the output.
  auto* node = dynamic_cast<CPhrase*>(run->tree.registry.Phrases ? run->tree.registry.Phrases->node : nullptr);
  ASSERT_NE(node, nullptr) << run->output();
  // The qualified name has 40 + 2 + 30 = 72 characters. One place of the buffer is kept for the
  // closing zero, so at most kNameSize - 1 characters remain.
  EXPECT_EQ(std::strlen(node->name), kNameSize - 1);
  // Only the name in the fixed buffer is cut; qualifiedName still holds the full 72 characters.
  // Code that needs to tell long names apart has to use that one.
  EXPECT_EQ(std::string(node->qualifiedName), object + "::" + phrase);
  EXPECT_NE(run->output().find("Name longer than 51 characters, cut"), std::string::npos) << run->output();
}

}  // namespace
}  // namespace varn::test
