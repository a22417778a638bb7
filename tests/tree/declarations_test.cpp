// Declaration constructors: numbering spaces and counters, owners and local
// lists, array bound checks, external flag texts and definition names.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "compiler/driver/run_end.h"
#include "tests/tree/tree_test_support.h"

namespace varn {
namespace {

using testing::ScratchDirectory;
using testing::TreeCompilation;

// Makes declaration nodes straight from the context, without parsing, and checks the numbers,
// owners, bounds and names they end up with. The constructors read what is current in the context
// (ActiveRoom, CurrentOwnerName, CurrentPhrase, CurrentConversation), so a test sets those fields
// before a make and resets them before the next case. A number comes from the counter of its
// space, from the identifier table when the key is already known, or, for a local, from its
// position in the list of the open block. Each test starts from a new TreeCompilation, which is
// why exact numbers can be expected.
CSkip* skip(TreeContext& ctx) { return ctx.make<CSkip>(); }

TEST(Numbering, PredeclaredNamesTakeTheFirstNumbers) {
  TreeCompilation c;
  c.ctx.predeclareNames();
  auto* self = static_cast<CObjectRef*>(c.ctx.findDeclaration("this", 0));
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->kind, NodeKind::ObjectRef);
  EXPECT_EQ(self->id, 0);
  auto* room = static_cast<CStringFlag*>(c.ctx.findDeclaration("CurrentRoom", 0));
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->id, 0);
  EXPECT_EQ(static_cast<CString*>(room->initialValue)->textView(), " none ");
  EXPECT_EQ(c.ctx.counters.NextObjectRef, 1);
  EXPECT_EQ(c.ctx.counters.NextStringFlag, 1);
}

TEST(Numbering, EachSpaceDrawsOnItsCounter) {
  TreeCompilation c;
  EXPECT_EQ(c.ctx.make<CFlag>("f", skip(c.ctx), false, false)->id, 0);
  // Bounds 1..10 reserve ten numbers, 1 to 10, so the extern flag made next gets 11.
  auto* array = c.ctx.make<CFlagArray>("a", int16_t{1}, int16_t{10});
  EXPECT_EQ(array->id, 1);  // the number of element 1
  EXPECT_EQ(c.ctx.make<CExtFlag>("e", std::nullopt, std::nullopt, std::nullopt, nullptr, nullptr)->id, 11);
  // Extern flags and extern arrays draw on the same counter as plain flags: 0..4 takes 12 to 16
  // and leaves 17 as the next.
  EXPECT_EQ(c.ctx.make<CExternFlagArray>("ea", int16_t{0}, int16_t{4})->id, 12);
  EXPECT_EQ(c.ctx.counters.NextFlag, 17);

  EXPECT_EQ(c.ctx.make<CStringFlag>("s", skip(c.ctx), false, false)->id, 0);
  // Five elements, -2 to 2, take the numbers 1 to 5. The node's id is the first number reserved,
  // whatever the sign of the lower bound.
  EXPECT_EQ(c.ctx.make<CStringFlagArray>("sa", int16_t{-2}, int16_t{2})->id, 1);
  EXPECT_EQ(c.ctx.make<CExtStringFlag>("es", std::nullopt, std::nullopt, std::nullopt, nullptr, nullptr)->id, 6);
  EXPECT_EQ(c.ctx.make<CExternStringFlagArray>("esa", int16_t{0}, int16_t{0})->id, 7);
  EXPECT_EQ(c.ctx.counters.NextStringFlag, 8);

  auto empty = [&] { return c.ctx.make<CSequence>(); };
  // Conversations, phrases and user functions count from 1; objects, object references and lists
  // count from 0.
  EXPECT_EQ(c.ctx.make<CConversation>("c1", empty(), empty(), empty())->id, 1);
  EXPECT_EQ(c.ctx.make<CPhrase>("p1", empty(), empty())->id, 1);
  EXPECT_EQ(c.ctx.make<CPhrase>("p2", empty(), empty())->id, 2);
  EXPECT_EQ(c.ctx.make<CUserFunc>("u", 2)->id, 1);
  EXPECT_EQ(c.ctx.make<CObject>("o")->id, 0);
  EXPECT_EQ(c.ctx.make<CObjectRef>("r", false, false)->id, 0);
  auto* list = c.ctx.make<CListDcl>("l", nullptr);
  EXPECT_EQ(list->id, 0);
  EXPECT_EQ(list->roomListId, 0);
  EXPECT_EQ(c.ctx.counters.NextRoomNumber, 0);  // only lists with a room section take one

  // This space starts far below zero and still counts upwards, so the second constant is one
  // higher than the first.
  EXPECT_EQ(c.ctx.numberDeclaration("k", NumberingSpace::AutoConst, 1), -11111);
  EXPECT_EQ(c.ctx.numberDeclaration("k2", NumberingSpace::AutoConst, 1), -11110);
  EXPECT_EQ(c.errors() + c.warnings(), 0) << c.output();
}

TEST(Numbering, AKnownKeyKeepsItsNumberAndMovesNoCounter) {
  TreeCompilation c;
  auto empty = [&] { return c.ctx.make<CSequence>(); };
  auto* first = c.ctx.make<CConversation>("talk", empty(), empty(), empty());
  c.ctx.make<CConversation>("other", empty(), empty(), empty());
  auto* again = c.ctx.make<CConversation>("talk", empty(), empty(), empty());
  EXPECT_EQ(again->id, first->id);
  // "talk" took 1 and "other" took 2. The second "talk" found its key in the table and took
  // nothing, so 3 is still the next free number.
  EXPECT_EQ(c.ctx.counters.NextConversation, 3);
  // The same name in another space is another number.
  EXPECT_EQ(c.ctx.make<CPhrase>("talk", empty(), empty())->id, 1);
}

TEST(Numbering, RoomsSeparateKeysButRoomScopesAreGlobal) {
  TreeCompilation c;
  // Room scopes begin at 1, which leaves 0 to mean that no room is active.
  EXPECT_EQ(c.ctx.numberDeclaration("hall", NumberingSpace::RoomScope, 1), 1);
  c.ctx.ActiveRoom = 1;
  auto* hallDoor = c.ctx.make<CFlag>("door", skip(c.ctx), false, false);
  EXPECT_EQ(hallDoor->room, 1);
  c.ctx.ActiveRoom = 2;
  auto* cellarDoor = c.ctx.make<CFlag>("door", skip(c.ctx), false, false);
  EXPECT_NE(hallDoor->id, cellarDoor->id);
  EXPECT_EQ(c.ctx.lookupNumber("door", NumberingSpace::Flag, 1), hallDoor->id);
  // kActiveRoom stands for whatever ActiveRoom holds at the time of the lookup, here 2, so the
  // same name now finds the second door.
  EXPECT_EQ(c.ctx.lookupNumber("door", NumberingSpace::Flag, kActiveRoom), cellarDoor->id);
  // Room 0 is a scope like the others and no wildcard: a name declared only in rooms 1 and 2 is
  // not found there.
  EXPECT_FALSE(c.ctx.lookupNumber("door", NumberingSpace::Flag, 0).has_value());
  // A room name has one scope whatever room is active.
  EXPECT_EQ(c.ctx.numberDeclaration("hall", NumberingSpace::RoomScope, 1), 1);
  EXPECT_EQ(c.ctx.numberDeclaration("cellar", NumberingSpace::RoomScope, 1), 2);
  EXPECT_EQ(c.ctx.lookupNumber("hall", NumberingSpace::RoomScope, kAnyRoom), 1);
}

TEST(Owners, ParametersAreKeyedWithTheirPhrasesQualifiedName) {
  TreeCompilation c;
  auto empty = [&] { return c.ctx.make<CSequence>(); };
  // Has to be set before the phrase is made, since the constructor puts it in front of the name
  // with "::" and numbers the phrase under the joined text.
  c.ctx.CurrentOwnerName = "box";
  auto* method = c.ctx.make<CPhrase>("greet", empty(), empty());
  EXPECT_STREQ(method->qualifiedName, "box::greet");
  EXPECT_STREQ(method->name, "greet");
  EXPECT_EQ(c.ctx.lookupNumber("box::greet", NumberingSpace::Phrase, 0), method->id);
  c.ctx.CurrentPhrase = method;
  // The key is the phrase's qualified name, "~" and the flag's own name. Built from the plain
  // name, the parameters of box::greet and greet would share one key.
  auto* p = c.ctx.make<CFlag>("p", skip(c.ctx), /*owned*/ true, /*local*/ false);
  EXPECT_EQ(p->owner, method);
  EXPECT_EQ(c.ctx.lookupNumber("box::greet~p", NumberingSpace::Flag, 0), p->id);

  c.ctx.CurrentPhrase = nullptr;
  c.ctx.CurrentOwnerName.reset();
  auto* plain = c.ctx.make<CPhrase>("greet", empty(), empty());
  EXPECT_STREQ(plain->qualifiedName, "greet");
  // Equal plain names with different qualified names are two entries, so the second phrase gets a
  // number of its own.
  EXPECT_NE(plain->id, method->id);
  c.ctx.CurrentPhrase = plain;
  auto* q = c.ctx.make<CStringFlag>("p", skip(c.ctx), true, false);
  EXPECT_EQ(c.ctx.lookupNumber("greet~p", NumberingSpace::StringFlag, 0), q->id);
  EXPECT_EQ(p->id, 0);
  EXPECT_EQ(q->id, 0);  // separate counters

  // In a conversation without an open phrase, the conversation owns it.
  c.ctx.CurrentPhrase = nullptr;
  auto* talk = c.ctx.make<CConversation>("talk", empty(), empty(), empty());
  c.ctx.CurrentConversation = talk;
  auto* internal = c.ctx.make<CFlag>("mood", skip(c.ctx), true, false);
  EXPECT_EQ(internal->owner, talk);
  EXPECT_TRUE(c.ctx.lookupNumber("talk~mood", NumberingSpace::Flag, 0).has_value());

  // Not owned: no owner even with an open block, and the plain name as key.
  auto* global = c.ctx.make<CFlag>("mood", skip(c.ctx), false, false);
  EXPECT_EQ(global->owner, nullptr);
  EXPECT_NE(global->id, internal->id);
  EXPECT_EQ(c.ctx.lookupNumber("mood", NumberingSpace::Flag, 0), global->id);
}

TEST(Owners, LocalsAreNumberedByPositionPerTypeAndDuplicatesWarned) {
  TreeCompilation c;
  auto empty = [&] { return c.ctx.make<CSequence>(); };
  auto* phrase = c.ctx.make<CPhrase>("greet", empty(), empty());
  c.ctx.CurrentPhrase = phrase;
  // Both values are taken after the phrase has been numbered, so the comparison further down
  // measures the locals alone.
  const std::int32_t flagsBefore = c.ctx.counters.NextFlag;
  const std::size_t entriesBefore = c.ctx.IdentHash.size();

  auto* first = c.ctx.make<CFlag>("n", skip(c.ctx), true, true);
  // A duplicate is only warned about: it still joins the list and takes the next position, -2, so
  // the later local "m" gets -3.
  auto* second = c.ctx.make<CFlag>("n", skip(c.ctx), true, true);
  auto* third = c.ctx.make<CFlag>("m", skip(c.ctx), true, true);
  EXPECT_EQ(first->id, -1);
  EXPECT_EQ(second->id, -2);
  EXPECT_EQ(third->id, -3);
  EXPECT_EQ(c.warnings(), 1);
  EXPECT_NE(c.output().find("Warning! At 0 0 : Duplicated Identifier: n"), std::string::npos) << c.output();

  // Flags, string flags and object references have separate local lists, and each list starts
  // again at -1.
  EXPECT_EQ(c.ctx.make<CStringFlag>("s", skip(c.ctx), true, true)->id, -1);
  EXPECT_EQ(c.ctx.make<CObjectRef>("r", true, true)->id, -1);
  EXPECT_EQ(c.ctx.make<CObjectRef>("r2", true, true)->id, -2);

  // Newest first; nothing numbered in the identifier table.
  ASSERT_NE(phrase->locals.localFlags, nullptr);
  // New entries go in at the front, so the head is the local with the lowest number, -3, and
  // following next leads back to -1.
  EXPECT_EQ(phrase->locals.localFlags->node, third);
  EXPECT_EQ(phrase->locals.localFlags->room, 0);
  EXPECT_EQ(phrase->locals.localFlags->next->node, second);
  EXPECT_EQ(c.ctx.counters.NextFlag, flagsBefore);
  EXPECT_EQ(c.ctx.IdentHash.size(), entriesBefore);

  // A conversation keeps its own lists.
  c.ctx.CurrentPhrase = nullptr;
  auto* talk = c.ctx.make<CConversation>("talk", empty(), empty(), empty());
  c.ctx.CurrentConversation = talk;
  // The phrase already has a local "n", yet the warning count is still 1 at the end of the test:
  // duplicates are looked for only within the block's own list.
  EXPECT_EQ(c.ctx.make<CFlag>("n", skip(c.ctx), true, true)->id, -1);
  EXPECT_EQ(talk->locals.localFlags->node->kind, NodeKind::Flag);

  // No block open: -1, registered nowhere.
  c.ctx.CurrentConversation = nullptr;
  auto* orphan = c.ctx.make<CFlag>("n", skip(c.ctx), true, true);
  EXPECT_EQ(orphan->id, -1);
  EXPECT_EQ(orphan->owner, nullptr);
  EXPECT_EQ(c.warnings(), 1);
}

// Writes an error file that gives 132 and 133 a non-fatal severity.
std::string arrayErrorFile(const ScratchDirectory& dir) {
  const auto path = dir / "errors.txt";
  std::ofstream file(path);
  // After the heading, a line holds the message number, its severity and the text, in which %s
  // takes the array's name. With severity 1 the constructor returns, so the clamped bounds can be
  // examined.
  file << "heading line\n132 1  Array %s has its bounds reversed.\n133 1  Array %s has too many elements.\n";
  return path.string();
}

// One array to build and its outcome. There is no expected lower bound because clamping moves only
// the upper one.
struct BoundsCase {
  std::string form;
  std::int16_t lower;
  std::int16_t upper;
  std::int16_t expectedUpper;
  int message;  // 0 when the bounds are accepted
};

// A form other than the first three makes an extern string array; the table spells that one
// "extern string".
CNode* buildArray(TreeContext& ctx, const std::string& form, std::int16_t lower, std::int16_t upper) {
  if (form == "flag") return ctx.make<CFlagArray>("arr", lower, upper);
  if (form == "string") return ctx.make<CStringFlagArray>("arr", lower, upper);
  if (form == "extern") return ctx.make<CExternFlagArray>("arr", lower, upper);
  return ctx.make<CExternStringFlagArray>("arr", lower, upper);
}

// The cast is unchecked, so Array has to be the class that belongs to the node's kind.
template <class Array>
std::pair<int, int> boundsOf(CNode* node) {
  auto* array = static_cast<Array*>(node);
  return {array->lowerBound, array->upperBound};
}

// The bounds are read through the four concrete classes, so the kind stored in the node picks the
// cast.
std::pair<int, int> boundsOf(CNode* node) {
  switch (node->kind) {
    case NodeKind::FlagArray: return boundsOf<CFlagArray>(node);
    case NodeKind::StringFlagArray: return boundsOf<CStringFlagArray>(node);
    case NodeKind::ExternFlagArray: return boundsOf<CExternFlagArray>(node);
    default: return boundsOf<CExternStringFlagArray>(node);
  }
}

TEST(ArrayBounds, ReversedAndOversizedBoundsAreReportedAndClamped) {
  ScratchDirectory dir;
  const std::string errorFile = arrayErrorFile(dir);
  // Reversed bounds get twelve elements from the lower one: 5..3 becomes 5..16. A plain flag array
  // may have 5000 elements, so 0..5000 ends at 4999; the other three forms may have 111, so 0..111
  // ends at 110. From 32760 twelve elements would reach 32771, past the 16-bit range, so the upper
  // bound stops at 32767.
  const BoundsCase cases[] = {
      {"flag", 5, 3, 16, 132},
      {"flag", 0, 5000, 4999, 133},
      {"flag", 0, 4999, 4999, 0},
      {"flag", -100, -100, -100, 0},
      {"string", 0, 110, 110, 0},
      {"string", 0, 111, 110, 133},
      {"extern", 0, 111, 110, 133},
      {"extern string", 0, 111, 110, 133},
      {"extern string", 7, 6, 18, 132},
      // Near the top of the range the extra elements stop at 32767.
      {"flag", 32760, 5, 32767, 132},
      {"flag", -32768, 32767, -32768 + 4999, 133},
  };
  for (const BoundsCase& test : cases) {
    // A new compilation for each row keeps earlier messages out of the output, which an accepted
    // row requires to be empty.
    TreeCompilation c;
    // Set before the array is built, because the message is looked up inside the constructor.
    c.diagnostics.setErrorFile(errorFile);
    const std::int32_t before =
        test.form == "flag" || test.form == "extern" ? c.ctx.counters.NextFlag : c.ctx.counters.NextStringFlag;
    CNode* array = buildArray(c.ctx, test.form, test.lower, test.upper);
    const auto [lower, upper] = boundsOf(array);
    EXPECT_EQ(lower, test.lower) << test.form << " " << test.lower << ".." << test.upper;
    EXPECT_EQ(upper, test.expectedUpper) << test.form << " " << test.lower << ".." << test.upper;
    const std::int32_t after =
        test.form == "flag" || test.form == "extern" ? c.ctx.counters.NextFlag : c.ctx.counters.NextStringFlag;
    // The counter has to move by the clamped size and not by the one asked for: 5..3 reserves 12
    // numbers. Otherwise the numbers of the next array could overlap this one or leave a gap.
    EXPECT_EQ(after - before, upper - lower + 1) << test.form;
    if (test.message == 132) {
      EXPECT_NE(c.output().find("Array arr has its bounds reversed."), std::string::npos) << c.output();
    } else if (test.message == 133) {
      EXPECT_NE(c.output().find("Array arr has too many elements."), std::string::npos) << c.output();
    } else {
      EXPECT_EQ(c.output(), "");
    }
  }
}

TEST(ArrayBounds, WithoutAnErrorFileBadBoundsEndTheRun) {
  TreeCompilation c;
  try {
    // With no error table the text and severity of 132 cannot be found, and that failure is fatal
    // in itself: the constructor leaves by throwing RunEnded and returns no node.
    c.ctx.make<CFlagArray>("arr", int16_t{5}, int16_t{3});
    FAIL() << "the run should have ended";
  } catch (const RunEnded& end) {
    EXPECT_EQ(end.status, 5);
  }
  EXPECT_NE(c.output().find("Error! At 0 0 :  Unable to locate error 132 in error table\n"), std::string::npos)
      << c.output();
  EXPECT_NE(c.output().find("Compilation aborted."), std::string::npos) << c.output();
}

TEST(ExternalFlags, TextsDefaultToTheFlagsName) {
  TreeCompilation c;
  auto* plain = c.ctx.make<CExtFlag>("gold", std::nullopt, std::nullopt, std::nullopt, nullptr, nullptr);
  // Only the reading text falls back to the name; a missing set or include text stays null, so it
  // can be told apart from one that was given.
  EXPECT_STREQ(plain->getText, "gold");
  EXPECT_EQ(plain->setText, nullptr);
  EXPECT_EQ(plain->includeText, nullptr);
  CNode* reading = c.ctx.make<CIdent>("readGold");
  auto* bound = c.ctx.make<CExtStringFlag>("name", "Hero.name", "Hero.setName(%s)", "hero.h", reading, nullptr);
  EXPECT_STREQ(bound->getText, "Hero.name");
  EXPECT_STREQ(bound->setText, "Hero.setName(%s)");
  EXPECT_STREQ(bound->includeText, "hero.h");
  EXPECT_EQ(bound->getCall, reading);
  EXPECT_EQ(bound->setCall, nullptr);
}

TEST(DefinitionNames, DeclarationsInARoomCarryTheRoomsName) {
  TreeCompilation c;
  auto empty = [&] { return c.ctx.make<CSequence>(); };
  const std::int16_t scope = c.ctx.numberDeclaration("hall", NumberingSpace::RoomScope, 1);
  c.ctx.ActiveRoom = scope;
  auto* door = c.ctx.make<CFlag>("door", skip(c.ctx), false, false);
  auto* rooms = c.ctx.make<CConst>("rooms", c.ctx.make<CInteg>(3));
  c.ctx.ActiveRoom = 0;
  // The door was made before this list existed. Its definition name is put together on request
  // from the room number stored in the flag, so the room's name may become known later than the
  // declaration.
  auto* section = c.ctx.make<CSection>(empty(), empty(), "hall");
  auto* hallList = c.ctx.make<CListDcl>("hall", section);
  c.ctx.pushDecl(c.ctx.registry.Lists, hallList);
  EXPECT_EQ(hallList->roomListId, 0);
  EXPECT_EQ(c.ctx.counters.NextRoomNumber, 1);
  EXPECT_EQ(c.ctx.roomNameByScope(scope), "hall");

  EXPECT_STREQ(door->definitionName(c.ctx), "hall_door");
  EXPECT_STREQ(rooms->definitionName(c.ctx), "hall_rooms");
  auto* global = c.ctx.make<CFlag>("lamp", skip(c.ctx), false, false);
  EXPECT_STREQ(global->definitionName(c.ctx), "lamp");
  // Compares pointers: outside a room the flag's own name is handed back and no joined text is
  // made.
  EXPECT_EQ(global->definitionName(c.ctx), global->name);

  // Room name and name together may pass the buffer: cut and reported.
  const std::string longRoom(100, 'r');
  c.ctx.ActiveRoom = c.ctx.numberDeclaration(longRoom, NumberingSpace::RoomScope, 1);
  auto* deep = c.ctx.make<CFlag>(std::string(40, 'f'), skip(c.ctx), false, false);
  c.ctx.ActiveRoom = 0;
  c.ctx.pushDecl(c.ctx.registry.Lists, c.ctx.make<CListDcl>(longRoom, section));
  // 100 characters of room name, the underscore and 40 of flag name make 141. The cut at 127
  // leaves 26 of the f's, and the one warning comes from here, since both names are within their
  // own limits.
  EXPECT_EQ(std::string(deep->definitionName(c.ctx)), (longRoom + "_" + std::string(40, 'f')).substr(0, 127));
  EXPECT_EQ(c.warnings(), 1);
}

}  // namespace
}  // namespace varn
