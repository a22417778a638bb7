// The node record, the kind codes and display names of every class, opening
// positions, sequences, node texts and their limits, and the decoding of string literals.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "tests/tree/tree_test_support.h"

namespace varn {
namespace {

using testing::TreeCompilation;

// Checks what a node carries from the moment it is made: kind, display name, position, texts and
// running number. A table of builders makes one node of each class with the smallest children it
// accepts, and its kinds are compared with the lookups that go from a bare kind to a name. The
// remaining tests work on the shared state behind construction: the diagnostics' current position,
// the stack of opening positions, the arena that holds cells and texts, and the counters of the
// context. Sequences are followed cell by cell, both with plain appends and with kept ends, and
// the last test looks at the roots of a context in which nothing has been built.
struct CatalogueRow {
  const char* className;
  int kind;
  const char* displayName;
  std::function<CNode*(TreeContext&)> build;
};

// Kinds and display names as the compiled files and the trace file spell them.
std::vector<CatalogueRow> catalogue() {
  // These helpers make a new child at each call, in the context they are given. The rows capture
  // them by copy because the table is returned and outlives this function; a capture by reference
  // would dangle.
  auto i = [](TreeContext& c) -> CTreeItem* { return c.make<CInteg>(1); };
  auto s = [](TreeContext& c) { return c.make<CSequence>(); };
  auto id = [](TreeContext& c) { return c.make<CIdent>("x"); };
  return {
      {"CSkip", 0, "CSkip", [](TreeContext& c) { return c.make<CSkip>(); }},
      {"CConst", 1, "Const", [=](TreeContext& c) { return c.make<CConst>("k", i(c)); }},
      {"CStringConst", 2, "StringConst", [=](TreeContext& c) { return c.make<CStringConst>("k", i(c)); }},
      {"CFlag", 3, "Flag", [=](TreeContext& c) { return c.make<CFlag>("f", i(c), false, false); }},
      {"CFlagArray", 4, "Flag Array", [](TreeContext& c) { return c.make<CFlagArray>("a", int16_t{0}, int16_t{1}); }},
      {"CStringFlag", 5, "String Flag", [=](TreeContext& c) { return c.make<CStringFlag>("s", i(c), false, false); }},
      {"CExtFlag", 6, "Extern Flag",
       [](TreeContext& c) {
         return c.make<CExtFlag>("e", std::nullopt, std::nullopt, std::nullopt, nullptr, nullptr);
       }},
      {"CUserFunc", 7, "UserFunc", [](TreeContext& c) { return c.make<CUserFunc>("u", 2); }},
      {"CConversation", 8, "Conversation",
       [=](TreeContext& c) { return c.make<CConversation>("c", s(c), s(c), s(c)); }},
      {"CPhrase", 9, "Phrase", [=](TreeContext& c) { return c.make<CPhrase>("p", s(c), s(c)); }},
      {"CInitial", 10, "Initial", [=](TreeContext& c) { return c.make<CInitial>(s(c)); }},
      {"CError", 11, "Error", [=](TreeContext& c) { return c.make<CError>(s(c)); }},
      {"CIf", 12, "If", [=](TreeContext& c) { return c.make<CIf>(i(c), s(c), s(c)); }},
      {"CSwitch", 13, "Switch", [=](TreeContext& c) { return c.make<CSwitch>(i(c), s(c), s(c)); }},
      {"CWhen", 14, "When", [=](TreeContext& c) { return c.make<CWhen>(s(c), s(c)); }},
      {"CReturn", 16, "Return", [=](TreeContext& c) { return c.make<CReturn>(i(c)); }},
      {"CChInt", 19, "ChInt", [=](TreeContext& c) { return c.make<CChInt>(id(c), s(c)); }},
      {"CSimpleChInt", 20, "ChSimpleInt", [=](TreeContext& c) { return c.make<CSimpleChInt>(id(c), id(c), i(c)); }},
      {"CIdent", 21, "Ident", [=](TreeContext& c) { return id(c); }},
      {"CPrintPhrase", 22, "PrintPhrase", [=](TreeContext& c) { return c.make<CPrintPhrase>(i(c)); }},
      {"CUserCh", 23, "UserChoice", [=](TreeContext& c) { return c.make<CUserCh>(i(c), i(c)); }},
      {"CSolve", 25, "Solve", [=](TreeContext& c) { return c.make<CSolve>(i(c), nullptr); }},
      {"CAssing", 26, "Assignment", [=](TreeContext& c) { return c.make<CAssing>(id(c), i(c)); }},
      {"CCall", 27, "Call", [=](TreeContext& c) { return c.make<CCall>(id(c), s(c), 0); }},
      {"CInteg", 30, "Integer", [](TreeContext& c) { return c.make<CInteg>(5); }},
      {"CMul", 31, "Mul", [=](TreeContext& c) { return c.make<CMul>(i(c), i(c)); }},
      {"CDiv", 32, "Div", [=](TreeContext& c) { return c.make<CDiv>(i(c), i(c)); }},
      {"CAdd", 33, "Add", [=](TreeContext& c) { return c.make<CAdd>(i(c), i(c)); }},
      {"CSub", 34, "Sub", [=](TreeContext& c) { return c.make<CSub>(i(c), i(c)); }},
      {"CString", 35, "String", [](TreeContext& c) { return c.make<CString>("\"t\"", true); }},
      {"CConcat", 36, "Concat", [=](TreeContext& c) { return c.make<CConcat>(i(c), i(c)); }},
      {"CAnd", 39, "AND", [=](TreeContext& c) { return c.make<CAnd>(i(c), i(c)); }},
      {"COr", 40, "OR", [=](TreeContext& c) { return c.make<COr>(i(c), i(c)); }},
      {"CNot", 41, "NOT", [=](TreeContext& c) { return c.make<CNot>(i(c)); }},
      {"CEqual", 42, "Equal", [=](TreeContext& c) { return c.make<CEqual>(i(c), i(c)); }},
      {"CGreater", 43, "Greater", [=](TreeContext& c) { return c.make<CGreater>(i(c), i(c)); }},
      {"CLess", 44, "Less", [=](TreeContext& c) { return c.make<CLess>(i(c), i(c)); }},
      {"CIn", 45, "IN", [=](TreeContext& c) { return c.make<CIn>(i(c), s(c)); }},
      {"CRange", 46, "Range", [=](TreeContext& c) { return c.make<CRange>(i(c), i(c)); }},
      {"CSlice", 48, "Slice", [=](TreeContext& c) { return c.make<CSlice>(id(c), i(c)); }},
      {"CChoiceInfo", 50, "ChoiceInfo", [=](TreeContext& c) { return c.make<CChoiceInfo>(i(c)); }},
      {"CFor", 51, "For", [=](TreeContext& c) { return c.make<CFor>(nullptr, nullptr, i(c), s(c), s(c)); }},
      {"CStringFlagArray", 52, "String Flag Array",
       [](TreeContext& c) { return c.make<CStringFlagArray>("a", int16_t{0}, int16_t{1}); }},
      {"CStringSlice", 53, "StringSlice", [=](TreeContext& c) { return c.make<CStringSlice>(id(c), i(c)); }},
      {"CSection", 56, "Section", [=](TreeContext& c) { return c.make<CSection>(s(c), s(c), ""); }},
      {"CObject", 61, "Object", [](TreeContext& c) { return c.make<CObject>("o"); }},
      {"CAddAttribute", 62, "AddAttr",
       [=](TreeContext& c) { return c.make<CAddAttribute>(id(c), i(c), "a", int16_t{0}); }},
      {"CSetAttribute", 63, "SetAttr", [=](TreeContext& c) { return c.make<CSetAttribute>(id(c), i(c), "a"); }},
      {"CGetAttribute", 64, "GetAttr", [=](TreeContext& c) { return c.make<CGetAttribute>(id(c), "a"); }},
      {"CHasAttribute", 65, "HasAttr", [=](TreeContext& c) { return c.make<CHasAttribute>(id(c), "a"); }},
      {"CDelAttribute", 66, "DelAttr", [=](TreeContext& c) { return c.make<CDelAttribute>(id(c), "a"); }},
      {"CCopyObject", 67, "CopyObject", [=](TreeContext& c) { return c.make<CCopyObject>(id(c), id(c)); }},
      {"CDisable", 68, "Disable", [=](TreeContext& c) { return c.make<CDisable>(id(c)); }},
      {"CEnable", 69, "Enable", [=](TreeContext& c) { return c.make<CEnable>(id(c)); }},
      {"CThrow", 70, "Throw", [=](TreeContext& c) { return c.make<CThrow>(id(c)); }},
      {"CEvent", 71, "Event", [](TreeContext& c) { return c.make<CEvent>("T"); }},
      {"COnEvent", 72, "OnEvent",
       [=](TreeContext& c) { return c.make<COnEvent>(id(c), id(c), false, false, false, 0, nullptr); }},
      {"CExternFlagArray", 73, "Extern Flag Array",
       [](TreeContext& c) { return c.make<CExternFlagArray>("a", int16_t{0}, int16_t{1}); }},
      {"CListDcl", 74, "ListDcl", [](TreeContext& c) { return c.make<CListDcl>("l", nullptr); }},
      {"CListReplace", 75, "ListReplace", [=](TreeContext& c) { return c.make<CListReplace>(id(c), i(c), i(c), 0); }},
      {"CListIter", 76, "ListDecl", [=](TreeContext& c) { return c.make<CListIter>(id(c), id(c), 0); }},
      {"CListRewind", 77, "ListRewind", [=](TreeContext& c) { return c.make<CListRewind>(id(c)); }},
      {"CListSet", 78, "ListAt", [=](TreeContext& c) { return c.make<CListSet>(id(c), i(c), i(c)); }},
      {"CListAdd", 79, "ListAdd", [=](TreeContext& c) { return c.make<CListAdd>(id(c), i(c), nullptr, 0); }},
      {"CListDelete", 80, "ListDelete", [=](TreeContext& c) { return c.make<CListDelete>(id(c), nullptr, 0); }},
      {"CRef", 81, "Ref", [=](TreeContext& c) { return c.make<CRef>(id(c)); }},
      {"CListEnd", 82, "ListEnd", [=](TreeContext& c) { return c.make<CListEnd>(id(c)); }},
      {"CIs", 83, "Is", [=](TreeContext& c) { return c.make<CIs>(id(c), 3); }},
      {"CListGet", 84, "ListGet", [=](TreeContext& c) { return c.make<CListGet>(id(c), i(c)); }},
      {"CListGetIndex", 85, "ListGetIndex", [=](TreeContext& c) { return c.make<CListGetIndex>(id(c), i(c)); }},
      {"CListGetNext", 86, "ListGetNext", [=](TreeContext& c) { return c.make<CListGetNext>(id(c)); }},
      {"CListCheckNext", 87, "ListCheckNext", [=](TreeContext& c) { return c.make<CListCheckNext>(id(c)); }},
      {"CAddMethod", 88, "AddMethod", [=](TreeContext& c) { return c.make<CAddMethod>(id(c), id(c), "m"); }},
      {"CDelMethod", 89, "DelMethod", [=](TreeContext& c) { return c.make<CDelMethod>(id(c), "m"); }},
      {"CCallMethod", 90, "CallMethod", [=](TreeContext& c) { return c.make<CCallMethod>(id(c), s(c), 0, "m"); }},
      {"CEnterRoom", 91, "EnterRoom", [](TreeContext& c) { return c.make<CEnterRoom>("hall"); }},
      {"CRoomCheck", 92, "RoomCheck", [=](TreeContext& c) { return c.make<CRoomCheck>(s(c), "hall"); }},
      {"CExtStringFlag", 93, "Extern String Flag",
       [](TreeContext& c) {
         return c.make<CExtStringFlag>("e", std::nullopt, std::nullopt, std::nullopt, nullptr, nullptr);
       }},
      {"CExternStringFlagArray", 94, "Extern String Flag Array",
       [](TreeContext& c) { return c.make<CExternStringFlagArray>("a", int16_t{0}, int16_t{1}); }},
      {"CListGetCount", 95, "ListGetCount", [=](TreeContext& c) { return c.make<CListGetCount>(id(c)); }},
      {"CListClear", 96, "ListClear", [=](TreeContext& c) { return c.make<CListClear>(id(c)); }},
      {"CRoomGetAttribute", 97, "RoomGetAttr", [=](TreeContext& c) { return c.make<CRoomGetAttribute>(id(c), "a"); }},
      {"CRoomSetAttribute", 98, "RoomGetAttr",
       [=](TreeContext& c) { return c.make<CRoomSetAttribute>(id(c), "a", i(c)); }},
      {"CSpecialIdent", 99, "SpecialIdent", [](TreeContext& c) { return c.make<CSpecialIdent>("a"); }},
      {"CEvaluateRoomName", 100, "EvaluateRoomName", [=](TreeContext& c) { return c.make<CEvaluateRoomName>(id(c)); }},
      {"CObjectRef", 101, "ObjectRef", [](TreeContext& c) { return c.make<CObjectRef>("r", false, false); }},
      {"CCopyMethod", 102, "AddMethod", [=](TreeContext& c) { return c.make<CCopyMethod>(id(c), id(c), "m", "n"); }},
      {"CClearEvent", 105, "ClearEvent", [=](TreeContext& c) { return c.make<CClearEvent>(id(c)); }},
  };
}

// A kind that has no class of its own: makePlainNode makes it from the number alone, and its class
// name is reported as "CNode".
struct PlainRow {
  int kind;
  const char* displayName;
};

// These kinds fill gaps in the catalogue, such as 15 between CWhen and CReturn. A kind may stand
// in just one of the two tables.
const PlainRow kPlainNodes[] = {
    {15, "Exit"},      {17, "Repeat"},         {18, "Leave"},        {24, "AskChoice"},    {28, "Wait"},
    {29, "Next"},      {37, "FALSE"},          {38, "TRUE"},         {54, "EndChat"},      {55, "LazyEndChat"},
    {57, "Wait keep"}, {58, "AskChoice Keep"}, {59, "Clear Chinfo"}, {60, "Clear Phrase"},
};

TEST(NodeCatalogue, EveryClassCarriesItsKindAndDisplayName) {
  TreeCompilation c;
  for (const CatalogueRow& row : catalogue()) {
    CNode* node = row.build(c.ctx);
    EXPECT_EQ(node->kind, row.kind) << row.className;
    EXPECT_STREQ(node->displayName(), row.displayName) << row.className;
    // Both lookups take a bare kind and no node, so they are compared with the table apart from
    // what the node says of itself.
    EXPECT_EQ(classNameOfKind(row.kind), row.className);
    EXPECT_EQ(displayNameOfKind(row.kind), row.displayName);
  }
  for (const PlainRow& row : kPlainNodes) {
    CNode* node = c.ctx.makePlainNode(static_cast<std::int16_t>(row.kind));
    EXPECT_EQ(node->kind, row.kind);
    EXPECT_STREQ(node->displayName(), row.displayName);
    EXPECT_EQ(classNameOfKind(row.kind), "CNode");
  }
  // The rows share one context and reuse short names such as "a" and "k"; a name meeting itself in
  // the identifier table must not produce a warning.
  EXPECT_EQ(c.warnings(), 0) << c.output();
}

TEST(NodeCatalogue, KindCodesCoverZeroTo105ExceptTheSerializerCodes) {
  std::set<int> used;
  // insert reports false for a kind that is already in the set, so two rows with the same kind
  // fail here.
  for (const CatalogueRow& row : catalogue()) EXPECT_TRUE(used.insert(row.kind).second) << row.kind;
  for (const PlainRow& row : kPlainNodes) EXPECT_TRUE(used.insert(row.kind).second) << row.kind;
  for (int kind = 0; kind <= 105; ++kind) {
    // These four codes belong to no node. For them the class name has to be empty, and for every
    // other code up to 105 it must not be, so a new kind needs its row here as well as its name.
    const bool serializerOnly = kind == 47 || kind == 49 || kind == 103 || kind == 104;
    EXPECT_EQ(used.count(kind) == 1, !serializerOnly) << kind;
    EXPECT_EQ(classNameOfKind(kind).empty(), serializerOnly) << kind;
  }
  // Kinds just outside the range, on either side, give an empty name, so a caller may pass a kind
  // without checking it first.
  EXPECT_TRUE(classNameOfKind(106).empty());
  EXPECT_TRUE(classNameOfKind(-1).empty());
}

TEST(NodeCatalogue, NamedKindsAreTheCNamedNodeDescendants) {
  // Having a name is not enough to be in this group: CEvent (71) and CListDcl (74) both keep one
  // and are still outside it.
  for (int kind : {1, 2, 3, 4, 5, 6, 7, 8, 9, 21, 52, 56, 61, 73, 91, 93, 94, 99, 101}) {
    EXPECT_TRUE(isNamedKind(kind)) << kind;
  }
  for (int kind : {0, 10, 15, 35, 71, 74, 92}) EXPECT_FALSE(isNamedKind(kind)) << kind;
}

TEST(NodePosition, BeforeAnyFileNodesSitAtZero) {
  TreeCompilation c;
  // The position is copied from the diagnostics at construction, and there it is all zero until a
  // file is being read.
  CNode* node = c.ctx.make<CInteg>(3);
  EXPECT_EQ(node->line, 0);
  EXPECT_EQ(node->column, 0);
  EXPECT_EQ(node->fileIndex, 0);
  EXPECT_EQ(node->openLine, 0);
  EXPECT_FALSE(node->visited);
  // A bare node keeps kind -1, which lies outside the codes in use, and shows an empty name.
  CNode* plain = c.ctx.make<CNode>();
  EXPECT_EQ(plain->kind, -1);
  EXPECT_STREQ(plain->displayName(), "");
}

TEST(NodePosition, NodesCaptureTheCurrentPositionAsBothPositions) {
  TreeCompilation c;
  // The order is file, line, column. It is set before the node is made because construction is the
  // moment at which it is copied.
  c.diagnostics.position() = {2, 10, 17};
  CNode* node = c.ctx.make<CIdent>("door");
  EXPECT_EQ(node->fileIndex, 2);
  EXPECT_EQ(node->line, 10);
  EXPECT_EQ(node->column, 17);
  // The opening position starts out equal to the node's own, so a node for which setOpenPosition
  // is never called still has a usable one.
  EXPECT_EQ(node->openFileIndex, 2);
  EXPECT_EQ(node->openLine, 10);
  EXPECT_EQ(node->openColumn, 17);
}

TEST(NodePosition, SetOpenPositionPopsDownToItsKey) {
  TreeCompilation c;
  c.diagnostics.position() = {0, 9, 1};
  // An entry is a key and a position, and the top of the stack is the last element. Looking for
  // 135 therefore drops both entries with key 26 on the way and takes the 135 entry off as well.
  c.positions = {{135, {0, 3, 5}}, {26, {0, 4, 1}}, {26, {0, 4, 9}}};
  CNode* node = c.ctx.make<CFlag>("f", c.ctx.make<CSkip>(), false, false);
  node->setOpenPosition(c.ctx, 135);
  EXPECT_EQ(node->openLine, 3);
  EXPECT_EQ(node->openColumn, 5);
  EXPECT_TRUE(c.positions.empty());
  EXPECT_EQ(node->line, 9);  // the node's own position stays

  // The first matching entry from the top wins; what lies below stays.
  c.positions = {{15, {1, 2, 2}}, {128, {1, 2, 1}}, {15, {1, 2, 4}}};
  CNode* test = c.ctx.make<CIf>(nullptr, nullptr, nullptr);
  // The top entry has key 15 and is the only one removed, giving column 4; the other entry with
  // key 15 lies at the bottom and is not reached.
  test->setOpenPosition(c.ctx, 15);
  EXPECT_EQ(test->openColumn, 4);
  test->setOpenPosition(c.ctx, 128);  // the second key decides
  EXPECT_EQ(test->openColumn, 1);
  EXPECT_EQ(test->openFileIndex, 1);
  // What remains is the bottom entry with key 15, which the search for 36 below then throws away.
  ASSERT_EQ(c.positions.size(), 1u);

  // No entry with the key: the stack is emptied and the current position used.
  c.diagnostics.position() = {0, 12, 30};
  test->setOpenPosition(c.ctx, 36);
  EXPECT_TRUE(c.positions.empty());
  EXPECT_EQ(test->openLine, 12);
  EXPECT_EQ(test->openColumn, 30);
}

TEST(Sequence, AppendFillsTheHeadThenLinksCells) {
  TreeCompilation c;
  auto* seq = c.ctx.make<CSequence>();
  // The sequence is its own first cell: item holds the first element and next leads to the others.
  // A null item with a null next is how an empty sequence looks.
  EXPECT_EQ(seq->item, nullptr);
  EXPECT_EQ(seq->next, nullptr);

  seq->append(c.ctx.arena(), nullptr);  // null into an empty sequence: still empty
  EXPECT_EQ(seq->item, nullptr);
  EXPECT_EQ(seq->next, nullptr);

  CNode* a = c.ctx.make<CInteg>(1);
  CNode* b = c.ctx.make<CInteg>(2);
  seq->append(c.ctx.arena(), a);
  EXPECT_EQ(seq->item, a);
  seq->append(c.ctx.arena(), b);
  seq->append(c.ctx.arena(), nullptr);  // a later null gets a cell of its own
  ASSERT_NE(seq->next, nullptr);
  EXPECT_EQ(seq->next->item, b);
  ASSERT_NE(seq->next->next, nullptr);
  EXPECT_EQ(seq->next->next->item, nullptr);
  EXPECT_EQ(seq->next->next->next, nullptr);

  // An item handed to the constructor fills the head just as a first append would, so the next
  // append opens a second cell.
  auto* single = c.ctx.make<CSequence>(a);
  EXPECT_EQ(single->item, a);
  single->append(c.ctx.arena(), b);
  EXPECT_EQ(single->next->item, b);
}

// Lists the item of every cell, null ones included. An empty sequence comes out as one null and
// not as an empty vector, because its head is a cell too.
std::vector<CTreeItem*> itemsOf(const CSequence* sequence) {
  std::vector<CTreeItem*> items;
  for (const CSequence* cell = sequence; cell; cell = cell->next) items.push_back(cell->item);
  return items;
}

// The ends kept for many appends stay at the end whatever was appended by
// other means before they were made or between their own appends.
TEST(Sequence, KeptEndsCatchUpWithOtherAppends) {
  TreeCompilation c;
  NodeArena& arena = c.ctx.arena();
  CTreeItem* n[6];
  for (int i = 0; i < 6; ++i) n[i] = c.ctx.make<CInteg>(i);

  auto* seq = c.ctx.make<CSequence>();
  // Made while the sequence is empty, so the end it keeps is the head itself.
  SequenceTail tail(*seq);
  tail.append(arena, nullptr);  // still empty
  tail.append(arena, n[0]);
  seq->append(arena, n[1]);
  // The plain append has put n[1] behind the cell this tail last filled. It has to move on to the
  // real end first; linking n[2] to the cell it remembers would cut n[1] off.
  tail.append(arena, n[2]);
  SequenceTail later(*seq);
  // The sequence is no longer empty, so this null gets a cell, and the first tail has to step over
  // it before adding n[3].
  later.append(arena, nullptr);
  tail.append(arena, n[3]);
  EXPECT_EQ(itemsOf(seq), (std::vector<CTreeItem*>{n[0], n[1], n[2], nullptr, n[3]}));

  // The context's kept ends: the program's catches up with a plain append,
  // and a sequence put in the place of another is appended to at its end.
  using Growing = TreeContext::Growing;
  c.ctx.appendTo(Growing::Program, n[4]);
  c.ctx.ProgramTree->append(arena, n[5]);
  c.ctx.appendTo(Growing::Program, n[4]);
  EXPECT_EQ(itemsOf(c.ctx.ProgramTree), (std::vector<CTreeItem*>{n[4], n[5], n[4]}));
  c.ctx.appendTo(Growing::ExternWrite, n[0]);
  // Putting a new sequence in place leaves the context's kept end in the old one. The next
  // appendTo has to notice the change, or n[2] would be added behind n[0] in a sequence that is no
  // longer the root.
  c.ctx.ExternWriteTree = c.ctx.make<CSequence>();
  c.ctx.ExternWriteTree->append(arena, n[1]);
  c.ctx.appendTo(Growing::ExternWrite, n[2]);
  EXPECT_EQ(itemsOf(c.ctx.ExternWriteTree), (std::vector<CTreeItem*>{n[1], n[2]}));
}

TEST(FixedBuffers, LongTextsAreCutAndReported) {
  TreeCompilation c;
  const std::string longName(60, 'n');
  auto* flag = c.ctx.make<CFlag>(longName, c.ctx.make<CSkip>(), false, false);
  // The node keeps 51 of the 60 characters, while the message quotes the whole name so that it can
  // be found in the source.
  EXPECT_EQ(std::string(flag->name), std::string(51, 'n'));
  EXPECT_EQ(c.warnings(), 1);
  EXPECT_NE(c.output().find("Name longer than 51 characters, cut: " + longName), std::string::npos) << c.output();

  auto* text = c.ctx.make<CString>("\"" + std::string(1100, 'x') + "\"", true);
  // The limit counts the text without its quotes: 1023 of the 1100 characters stay.
  EXPECT_EQ(text->length, 1023);
  EXPECT_EQ(text->textView(), std::string(1023, 'x'));

  auto* add = c.ctx.make<CAddAttribute>(nullptr, nullptr, std::string(60, 'a'), int16_t{0});
  // The limit depends on the class: 49 here and for the method of CCopyMethod, 51 for names and
  // for CSetAttribute, 255 for events and lists.
  EXPECT_EQ(std::string(add->attribute), std::string(49, 'a'));
  auto* copy = c.ctx.make<CCopyMethod>(nullptr, nullptr, std::string(50, 'm'), "short");
  EXPECT_EQ(std::string(copy->method), std::string(49, 'm'));
  EXPECT_STREQ(copy->copyName, "short");
  auto* event = c.ctx.make<CEvent>(std::string(300, 'e'));
  EXPECT_EQ(std::string(event->name).size(), 255u);
  auto* list = c.ctx.make<CListDcl>(std::string(256, 'l'), nullptr);
  EXPECT_EQ(std::string(list->name).size(), 255u);
  // One for each text that was cut: flag name, string, attribute, method, event and list. "short"
  // adds none.
  EXPECT_EQ(c.warnings(), 6);

  // Texts that fit exactly are not reported.
  c.ctx.make<CIdent>(std::string(51, 'k'));
  c.ctx.make<CSetAttribute>(nullptr, nullptr, std::string(51, 'k'));
  EXPECT_EQ(c.warnings(), 6);
}

// Node texts take the arena bytes of their own length, not of their limit,
// and keep every byte of a text, a decoded zero byte included.
TEST(NodeTexts, AreKeptAtTheirOwnLength) {
  TreeCompilation c;
  const std::size_t before = c.ctx.arena().bytesUsed();
  auto* text = c.ctx.make<CString>("\"a&qb\"", true);  // "&q" decodes to the byte 0
  // Three decoded bytes and a closing zero follow the node; the quotes and the escape character
  // take no room.
  EXPECT_EQ(c.ctx.arena().bytesUsed() - before, sizeof(CString) + 4);
  EXPECT_EQ(text->length, 3);
  // The view is given its length of 3 because a plain literal would end at the zero byte in the
  // middle. For the same reason the node's text has to be read with its length and not as a C
  // string.
  EXPECT_EQ(text->textView(), std::string_view("a\0b", 3));
  EXPECT_EQ(text->text[3], '\0');

  auto* flag = c.ctx.make<CFlag>("door", c.ctx.make<CSkip>(), false, false);
  // The replacement text goes through the context, which owns the arena that node texts live in.
  flag->setName(c.ctx, "gate");
  EXPECT_STREQ(flag->name, "gate");
  auto* custom = c.ctx.make<CCustomDisplayNode>("Custom heading", NodeKind::Exit);
  EXPECT_STREQ(custom->displayName(), "Custom heading");
  EXPECT_STREQ(c.ctx.make<CCustomDisplayNode>(std::string(30, 'd'), NodeKind::Exit)->displayName(),
               std::string(25, 'd').c_str());
  EXPECT_EQ(c.warnings(), 1);
}

// The expected text is a std::string so that its size can be compared with the length stored in
// the node.
struct DecodeCase {
  const char* literal;
  std::string expected;
};

TEST(StringLiteral, DecodesQuotesEscapesBlanksAndBackslashes) {
  // "%" adds 79 to the character after it and "&" subtracts 113, wrapping at 256: '<' is 60, and
  // 60 - 113 + 256 gives 203, the byte CB. "%#" and "&$" are outside this arithmetic and give the
  // escape characters themselves. A run of blanks and line ends becomes one blank. Two backslashes
  // become one and a single one stays, so three give two.
  const DecodeCase cases[] = {
      {"\"\"", ""},
      {"''", ""},
      {"\"a   b\"", "a b"},
      {"\"a\nb\"", "a b"},
      {"\"a \n \n  b\"", "a b"},
      {"\" lead\"", " lead"},
      {"\"%#&$\"", "%&"},
      {"\"%1%p\"", "\x80\xBF"},  // '1' + 79 = 128, 'p' + 79 = 191
      {"\"&1&p\"", "\xC0\xFF"},  // '1' - 113 + 256 = 192, 'p' - 113 + 256 = 255
      {"\"Gr&<&F\"", "Gr\xCB\xD5"},
      {"\"a\\\\b\"", "a\\b"},
      {"\"a\\b\"", "a\\b"},
      {"\"\\\\\\\"", "\\\\"},
      {"\"100%\"", "100%"},  // a lone escape character at the end stays
  };
  for (const DecodeCase& test : cases) {
    TreeCompilation c;
    auto* node = c.ctx.make<CString>(test.literal, true);
    EXPECT_EQ(node->textView(), test.expected) << test.literal;
    EXPECT_EQ(node->length, static_cast<int>(test.expected.size())) << test.literal;
    EXPECT_EQ(node->scrambled, 0);
    // No text has been registered in this new compilation, so the search for a number finds
    // nothing and leaves -1.
    EXPECT_EQ(node->stringId, -1);
  }
}

TEST(StringLiteral, WithoutDecodingTheTextIsTakenAsItStands) {
  TreeCompilation c;
  auto* node = c.ctx.make<CString>("\"a   %1\"", false);
  EXPECT_EQ(node->textView(), "\"a   %1\"");
  // The quotes, the three blanks and the escape all count: 1 + 1 + 3 + 2 + 1.
  EXPECT_EQ(node->length, 8);
}

TEST(StringLiteral, FindsTheNumberOfARegisteredText) {
  TreeCompilation c;
  // What is registered is the decoded text of four bytes. The literal below has to be decoded
  // before the search, or its escaped spelling would not match.
  const std::int32_t number = c.ctx.registerString("Gr\xCB\xD5", 0, 4);
  auto* node = c.ctx.make<CString>("\"Gr&<&F\"", true);
  EXPECT_EQ(node->stringId, number);
  // This decodes to the first three of the four bytes; a part of a registered text is not a match.
  EXPECT_EQ(c.ctx.make<CString>("\"Gr&<\"", true)->stringId, -1);
}

TEST(RunningNumbers, EventHandlersAndSolveStatementsCountUp) {
  TreeCompilation c;
  // An id is four times the running number, which starts at 1, plus 1 for always and 2 for lazy;
  // without once it is negated. The first handler is therefore -(1 + 4) = -5 and the second, lazy
  // and once, is 2 + 8 = 10.
  auto* first = c.ctx.make<COnEvent>(nullptr, nullptr, /*once*/ false, /*always*/ true, /*lazy*/ false, 3, nullptr);
  EXPECT_EQ(first->id, -(1 + 4 * 1));
  // The plain number 3 passed to the constructor is wrapped in an integer node, so count can be
  // read like other expressions in the tree.
  auto* count = static_cast<CInteg*>(first->count);
  EXPECT_EQ(count->kind, NodeKind::Integ);
  EXPECT_EQ(count->value, 3);
  auto* second = c.ctx.make<COnEvent>(nullptr, nullptr, true, false, true, 0, nullptr);
  EXPECT_EQ(second->id, 2 + 4 * 2);
  auto* third = c.ctx.make<COnEvent>(nullptr, nullptr, true, true, true, 0, nullptr);
  EXPECT_EQ(third->id, 3 + 4 * 3);

  // Solve statements have a counter of their own that starts at 0; the three handlers made above
  // have not moved it.
  EXPECT_EQ(c.ctx.make<CSolve>(nullptr, nullptr)->id, 0);
  EXPECT_EQ(c.ctx.make<CSolve>(nullptr, nullptr)->id, 1);

  // Every compilation starts again.
  TreeCompilation next;
  EXPECT_EQ(next.ctx.make<CSolve>(nullptr, nullptr)->id, 0);
  // With neither always nor lazy set, only four times the running number is left: 4 * 1, because
  // this context starts its event counter again at 1.
  EXPECT_EQ(next.ctx.make<COnEvent>(nullptr, nullptr, true, false, false, 0, nullptr)->id, 4);
}

TEST(RunningNumbers, AnEventNumberBeyond16BitsIsReported) {
  TreeCompilation c;
  // 8191 is the last number that fits with both flags added: 3 + 4 * 8191 = 32767.
  c.ctx.counters.NextEvent = 8191;
  EXPECT_EQ(c.ctx.make<COnEvent>(nullptr, nullptr, true, true, true, 0, nullptr)->id, 3 + 4 * 8191);
  EXPECT_EQ(c.errors(), 0);
  // The next number is 8192, and 4 * 8192 = 32768 no longer fits in 16 bits. The node is still
  // made, with id -1, and the error is reported without ending the run.
  EXPECT_EQ(c.ctx.make<COnEvent>(nullptr, nullptr, true, false, false, 0, nullptr)->id, -1);
  EXPECT_EQ(c.errors(), 1);
  EXPECT_NE(c.output().find("Numbering overflow in Event handler: 32768"), std::string::npos) << c.output();
}

}  // namespace
}  // namespace varn

namespace varn {
namespace {

TEST(TreeRoots, StartEmptyWithAnEmptyInitialBlockAndNoErrorBlock) {
  testing::TreeCompilation c;
  // The three roots exist from the start, so code that appends to them needs no null check. Empty
  // means a head cell with neither item nor next.
  for (CSequence* root : {c.ctx.ProgramTree, c.ctx.ExternReadTree, c.ctx.ExternWriteTree}) {
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->item, nullptr);
    EXPECT_EQ(root->next, nullptr);
  }
  // The initial block is there from the start with an empty body that can be appended to, whereas
  // the error block stays null, so its absence can be tested.
  ASSERT_NE(c.ctx.InitialBlock, nullptr);
  EXPECT_EQ(c.ctx.InitialBlock->kind, NodeKind::Initial);
  ASSERT_NE(c.ctx.InitialBlock->body, nullptr);
  EXPECT_EQ(c.ctx.InitialBlock->body->item, nullptr);
  EXPECT_EQ(c.ctx.ErrorBlock, nullptr);
  // Room 0, no open phrase and no owner name: a declaration made now is global and is keyed with
  // its plain name.
  EXPECT_EQ(c.ctx.ActiveRoom, 0);
  EXPECT_EQ(c.ctx.CurrentPhrase, nullptr);
  EXPECT_FALSE(c.ctx.CurrentOwnerName.has_value());
}

}  // namespace
}  // namespace varn
