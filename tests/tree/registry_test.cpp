// The declaration registry: the search order of findDeclaration, room
// visibility, and the implicit declarations of findArray and findConversation.
#include <gtest/gtest.h>

#include <string>

#include "tests/tree/tree_test_support.h"

namespace varn {
namespace {

using testing::TreeCompilation;

// Checks how a name resolves to a declaration node, against a context that each test fills by
// hand. A test makes nodes with ctx.make, registers them with pushDecl and compares the pointer
// that a lookup returns, so identity counts and not just an equal name. The room of a cell is the
// ActiveRoom at the time of the push, so ActiveRoom has to be set before pushDecl, while the room
// asked from is the second argument of findDeclaration. The last tests turn to the lookups that
// declare a missing name themselves. Googletest builds a new fixture for each test, so no
// declaration carries over from one to the next.
struct RegistryTest : ::testing::Test {
  TreeCompilation c;
  // Refers into c, so c has to stay declared above it: members are initialized in declaration
  // order.
  TreeContext& ctx = c.ctx;

  CSequence* empty() { return ctx.make<CSequence>(); }
  // Registers the flag in the room that ActiveRoom names at the call and returns the node, so a
  // test can compare it with a lookup's result.
  CFlag* flag(const std::string& name) {
    auto* node = ctx.make<CFlag>(name, ctx.make<CSkip>(), false, false);
    ctx.pushDecl(ctx.registry.Flags, node);
    return node;
  }
};

// The lookup yields the value held by the constant, not the CConst or CStringConst around it. The
// flag "x" is pushed first, so the first check also shows that a constant hides a flag of the same
// name.
TEST_F(RegistryTest, ConstantsComeFirstAndStandForTheirValue) {
  flag("x");
  CTreeItem* value = ctx.make<CInteg>(7);
  ctx.pushDecl(ctx.registry.Consts, ctx.make<CConst>("x", value));
  EXPECT_EQ(ctx.findDeclaration("x", 0), value);
  CTreeItem* text = ctx.make<CString>("\"t\"", true);
  ctx.pushDecl(ctx.registry.StringConsts, ctx.make<CStringConst>("y", text));
  EXPECT_EQ(ctx.findDeclaration("y", 0), text);
}

TEST_F(RegistryTest, LocalsOfTheOpenPhraseAndConversationComeBeforeGlobals) {
  CFlag* global = flag("n");
  auto* talk = ctx.make<CConversation>("talk", empty(), empty(), empty());
  auto* greet = ctx.make<CPhrase>("greet", empty(), empty());
  ctx.CurrentConversation = talk;
  // Neither local is pushed by the test. This one is made while only the conversation is open and
  // the next one after CurrentPhrase is set, and that order decides which of the two each belongs
  // to.
  auto* conversationLocal = ctx.make<CObjectRef>("n", true, true);
  ctx.CurrentPhrase = greet;
  auto* phraseLocal = ctx.make<CStringFlag>("n", ctx.make<CSkip>(), true, true);

  EXPECT_EQ(ctx.findDeclaration("n", 0), phraseLocal);
  // Closing the phrase and then the conversation uncovers the next layer each time: phrase local,
  // conversation local, global flag.
  ctx.CurrentPhrase = nullptr;
  EXPECT_EQ(ctx.findDeclaration("n", 0), conversationLocal);
  ctx.CurrentConversation = nullptr;
  EXPECT_EQ(ctx.findDeclaration("n", 0), global);
  // Locals are seen from any room.
  ctx.CurrentPhrase = greet;
  EXPECT_EQ(ctx.findDeclaration("n", 5), phraseLocal);
}

// The lists are filled from the last one searched to the first, so each push has to take the name
// over from every node pushed before it.
TEST_F(RegistryTest, GlobalListsAreSearchedInTheirOrder) {
  // The same name in every list: flags win, then string flags, objects ...
  auto* list = ctx.make<CListDcl>("z", nullptr);
  ctx.pushDecl(ctx.registry.Lists, list);
  EXPECT_EQ(ctx.findDeclaration("z", 0), list);
  auto* func = ctx.make<CUserFunc>("z", 0);
  ctx.pushDecl(ctx.registry.UserFuncs, func);
  EXPECT_EQ(ctx.findDeclaration("z", 0), func);
  auto* talk = ctx.make<CConversation>("z", empty(), empty(), empty());
  ctx.pushDecl(ctx.registry.Conversations, talk);
  EXPECT_EQ(ctx.findDeclaration("z", 0), talk);
  auto* phrase = ctx.make<CPhrase>("z", empty(), empty());
  ctx.pushDecl(ctx.registry.Phrases, phrase);
  EXPECT_EQ(ctx.findDeclaration("z", 0), phrase);
  auto* ref = ctx.make<CObjectRef>("z", false, false);
  ctx.pushDecl(ctx.registry.ObjectRefs, ref);
  EXPECT_EQ(ctx.findDeclaration("z", 0), ref);
  auto* object = ctx.make<CObject>("z");
  ctx.pushDecl(ctx.registry.Objects, object);
  EXPECT_EQ(ctx.findDeclaration("z", 0), object);
  auto* text = ctx.make<CStringFlag>("z", ctx.make<CSkip>(), false, false);
  ctx.pushDecl(ctx.registry.StringFlags, text);
  EXPECT_EQ(ctx.findDeclaration("z", 0), text);
  EXPECT_EQ(ctx.findDeclaration("z", 0), text);
  CFlag* number = flag("z");
  EXPECT_EQ(ctx.findDeclaration("z", 0), number);

  // The section has a name of its own, so it competes with none of the "z" cells.
  auto* section = ctx.make<CSection>(empty(), empty(), "hall");
  ctx.pushDecl(ctx.registry.RoomSections, section);
  EXPECT_EQ(ctx.findDeclaration("hall", 0), section);
}

TEST_F(RegistryTest, ANameReadFromTheSameBufferIsLookedUpByItsText) {
  // One buffer holds one name after another, as a caller's reused string does.
  CFlag* a = flag("a");
  std::string name = "a";
  EXPECT_EQ(ctx.findDeclaration(name, 0), a);
  // Changes the text but neither the buffer nor its length, so a lookup that remembered its last
  // answer by address would wrongly return the flag "a".
  name[0] = 'b';
  EXPECT_EQ(ctx.findDeclaration(name, 0), nullptr);
  // The miss just before must not be remembered either: once "b" is pushed, the same name has to
  // be found.
  CFlag* b = flag("b");
  EXPECT_EQ(ctx.findDeclaration(name, 0), b);
  name[0] = 'a';
  EXPECT_EQ(ctx.findDeclaration(name, 0), a);
}

// An array is registered but invisible to findDeclaration, which gives the same null as for an
// unknown name. Arrays are reached through findArray.
TEST_F(RegistryTest, ArraysAreNotFoundByName) {
  ctx.pushDecl(ctx.registry.FlagArrays, ctx.make<CFlagArray>("a", int16_t{0}, int16_t{3}));
  EXPECT_EQ(ctx.findDeclaration("a", 0), nullptr);
  EXPECT_EQ(ctx.findDeclaration("unknown", 0), nullptr);
}

TEST_F(RegistryTest, CellsAreVisibleFromTheirRoomAndGlobalOnesFromEveryRoom) {
  ctx.ActiveRoom = 2;
  CFlag* inHall = flag("door");
  ctx.ActiveRoom = 0;
  CFlag* everywhere = flag("lamp");
  EXPECT_EQ(ctx.findDeclaration("door", 2), inHall);
  EXPECT_EQ(ctx.findDeclaration("door", 3), nullptr);
  // Room 0 as the asking room is no wildcard: it sees global cells only, not those of room 2.
  EXPECT_EQ(ctx.findDeclaration("door", 0), nullptr);
  EXPECT_EQ(ctx.findDeclaration("lamp", 3), everywhere);
  // The newest visible cell wins.
  ctx.ActiveRoom = 2;
  // Room 2 now sees two cells named "lamp" and gets the later one, while room 1 sees just the
  // global one.
  CFlag* shadow = flag("lamp");
  EXPECT_EQ(ctx.findDeclaration("lamp", 2), shadow);
  EXPECT_EQ(ctx.findDeclaration("lamp", 1), everywhere);
}

TEST_F(RegistryTest, IdentificationsSequencesAreSearchedLastSkippingEmptyCells) {
  auto* parameter = ctx.make<CFlag>("p", ctx.make<CSkip>(), false, false);
  auto* inView = ctx.make<CSequence>();
  // The integer has no name to match and the next cell is null, so the search has to step over
  // both to reach the parameter.
  inView->append(ctx.arena(), ctx.make<CInteg>(1));
  inView->append(ctx.arena(), nullptr);
  inView->append(ctx.arena(), parameter);
  ctx.declarationsInView = inView;
  EXPECT_EQ(ctx.findDeclaration("p", 0), parameter);

  auto* targetParameter = ctx.make<CStringFlag>("q", ctx.make<CSkip>(), false, false);
  ctx.targetDeclarations = ctx.make<CSequence>(targetParameter);
  EXPECT_EQ(ctx.findDeclaration("q", 0), targetParameter);

  // The sequence in view still holds its own "p", but a registered global is found before it.
  CFlag* global = flag("p");
  EXPECT_EQ(ctx.findDeclaration("p", 0), global);
}

TEST_F(RegistryTest, AnUndeclaredArrayIsReportedAndDeclaredOnTheSpot) {
  auto* strings = ctx.make<CStringFlagArray>("names", int16_t{0}, int16_t{3});
  ctx.pushDecl(ctx.registry.StringFlagArrays, strings);
  EXPECT_EQ(ctx.findArray("names"), strings);
  EXPECT_EQ(c.warnings(), 0);

  ctx.ActiveRoom = 4;
  // Taken before the lookup, so the difference counts only the numbers used by the implicit array:
  // bounds 0 to 11 give 11 - 0 + 1 = 12 flags.
  const std::int32_t before = ctx.counters.NextFlag;
  CNode* made = ctx.findArray("marks");
  EXPECT_EQ(c.warnings(), 1);
  EXPECT_EQ(c.errors(), 0);
  EXPECT_NE(c.output().find("Warning! At 0 0 : Undeclared identifier \"marks\""), std::string::npos) << c.output();
  ASSERT_EQ(made->kind, NodeKind::FlagArray);
  auto* array = static_cast<CFlagArray*>(made);
  EXPECT_EQ(array->lowerBound, 0);
  EXPECT_EQ(array->upperBound, 11);
  EXPECT_EQ(ctx.counters.NextFlag - before, 12);
  EXPECT_EQ(ctx.registry.FlagArrays->room, 0);  // registered globally

  // The array was made while room 4 was active, yet room 0 finds the same node, and no second
  // warning is given.
  ctx.ActiveRoom = 0;
  EXPECT_EQ(ctx.findArray("marks"), made);
  EXPECT_EQ(c.warnings(), 1);
}

TEST_F(RegistryTest, AnUndeclaredConversationIsAnErrorAndDeclaredEmpty) {
  auto* talk = ctx.make<CConversation>("talk", empty(), empty(), empty());
  ctx.pushDecl(ctx.registry.Conversations, talk);
  EXPECT_EQ(ctx.findConversation("talk"), talk);

  ctx.ActiveRoom = 3;
  CConversation* made = ctx.findConversation("chat");
  EXPECT_EQ(c.errors(), 1);
  EXPECT_TRUE(c.diagnostics.errorFlag());
  EXPECT_NE(c.output().find("Error! At 0 0 : Undeclared identifier \"chat\""), std::string::npos);
  EXPECT_STREQ(made->name, "chat");
  // "talk" was made first, so the implicit conversation is the second one.
  EXPECT_EQ(made->id, 2);
  ASSERT_NE(made->body, nullptr);
  // The three parts are sequences without an item, not null pointers.
  EXPECT_EQ(made->body->item, nullptr);
  EXPECT_EQ(made->check->item, nullptr);
  EXPECT_EQ(made->declarations->item, nullptr);
  EXPECT_EQ(ctx.registry.Conversations->room, 0);
  ctx.ActiveRoom = 0;
  EXPECT_EQ(ctx.findConversation("chat"), made);
  EXPECT_EQ(c.errors(), 1);
}

TEST_F(RegistryTest, RoomSectionsAndRoomNamesAreFoundFromAnyRoom) {
  ctx.ActiveRoom = 2;
  auto* section = ctx.make<CSection>(empty(), empty(), "hall");
  ctx.pushDecl(ctx.registry.RoomSections, section);
  // The section was pushed in room 2 and is looked up with room 5 active, so findRoomSection does
  // not filter by room.
  ctx.ActiveRoom = 5;
  EXPECT_EQ(ctx.findRoomSection("hall"), section);
  EXPECT_EQ(ctx.findRoomSection("cellar"), nullptr);

  ctx.ActiveRoom = 0;
  // Only list declarations that carry a section count as rooms. "plain" has none and takes no
  // number, so "hall" is 1 and "cellar" is 2, in push order. Scope 0 and numbers past the last
  // room give an empty name.
  ctx.pushDecl(ctx.registry.Lists, ctx.make<CListDcl>("plain", nullptr));
  ctx.pushDecl(ctx.registry.Lists, ctx.make<CListDcl>("hall", section));
  ctx.pushDecl(ctx.registry.Lists, ctx.make<CListDcl>("cellar", section));
  EXPECT_EQ(ctx.roomNameByScope(1), "hall");
  EXPECT_EQ(ctx.roomNameByScope(2), "cellar");
  EXPECT_EQ(ctx.roomNameByScope(3), "");
  EXPECT_EQ(ctx.roomNameByScope(0), "");
}

}  // namespace
}  // namespace varn
