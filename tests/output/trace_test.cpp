// The trace file: the per-class lines, indentation, null and empty children,
// and the end of the walk at a node met again on its own path.
#include <gtest/gtest.h>

#include "compiler/output/output_file.h"
#include "compiler/output/trace_writer.h"
#include "tests/common/small_stack.h"
#include "tests/tree/tree_test_support.h"

namespace varn::testing {
namespace {

std::string traceOf(CTreeItem* item, std::uint16_t indent) {
  TraceWriter trace;
  trace.printRoot(item, indent);
  return trace.text();
}

TEST(Trace, FlagWithInitialValueIndentsItsChildByEight) {
  TreeCompilation c;
  auto* flag = c.ctx.make<CFlag>("f", c.ctx.make<CInteg>(1), false, false);
  flag->id = 7;
  EXPECT_EQ(traceOf(flag, 8),
            "        Flag\n"
            "        Name: f ID: 7\n"
            "                Integer\n"
            "                Value: 1\n");
}

TEST(Trace, NullChildrenShowAsEmptyNodeAndEmptySequencesShowNothing) {
  TreeCompilation c;
  auto* then = c.ctx.make<CSequence>(c.ctx.makePlainNode(NodeKind::Exit));
  auto* withEmptyElse = c.ctx.make<CIf>(c.ctx.makePlainNode(NodeKind::True), then, c.ctx.make<CSequence>());
  EXPECT_EQ(traceOf(withEmptyElse, 0),
            "If\n"
            "        TRUE\n"
            "        Sequence\n"
            "                Exit\n");
  auto* withNullCondition = c.ctx.make<CIf>(nullptr, c.ctx.make<CSequence>(), c.ctx.make<CSequence>());
  EXPECT_EQ(traceOf(withNullCondition, 0), "If\n        Empty Node\n");
}

TEST(Trace, HeadingsAndValueLinesOfSingleClasses) {
  TreeCompilation c;
  TreeContext& t = c.ctx;
  auto* list = t.make<CIdent>("bag");
  struct Case {
    CTreeItem* item;
    std::uint16_t indent;
    std::string expected;
  } cases[] = {
      // An event made from an expression shows its heading only.
      {t.make<CEvent>(t.make<CInteg>(3)), 0, "Event\n"},
      {t.make<CEvent>("rested"), 0, "Event\nName: rested\n"},
      {t.make<CRoomSetAttribute>(t.make<CIdent>("hall"), "lit", t.make<CInteg>(1)), 0,
       "RoomGetAttr\nName: lit\n        Ident\n        Name: hall\n        Integer\n        Value: 1\n"},
      {t.make<CCopyMethod>(t.make<CIdent>("box"), t.make<CIdent>("chest"), "open", "shut"), 0,
       "AddMethod\nName: open\nCopyName: shut\n        Ident\n        Name: box\n        Ident\n        Name: chest\n"},
      {t.make<CListRewind>(list), 8, "        ListRewind\n                Ident\n                Name: bag\n"},
      {t.make<CSkip>(), 4, "    CSkip\n"},
      // A plain node without a display name writes nothing.
      {t.make<CNode>(), 0, ""},
      // A node's own display name replaces its kind's.
      {t.make<CCustomDisplayNode>("Custom heading", NodeKind::Exit), 4, "    Custom heading\n"},
  };
  for (const Case& k : cases) EXPECT_EQ(traceOf(k.item, k.indent), k.expected);
}

TEST(Trace, ANodeMetAgainOnItsPathPrintsWithoutChildren) {
  TreeCompilation c;
  TreeContext& t = c.ctx;
  // DEF FLAG f = f + 1 after identification: the initial value reads f.
  auto* flag = t.make<CFlag>("f", nullptr, false, false);
  flag->id = 0;
  auto* sum = t.make<CAdd>(flag, t.make<CInteg>(1));
  flag->initialValue = sum;
  EXPECT_EQ(traceOf(flag, 0),
            "Flag\n"
            "Name: f ID: 0\n"
            "        Add\n"
            "                Flag\n"
            "                Name: f ID: 0\n"
            "                Integer\n"
            "                Value: 1\n");
  // A shared node that is not its own ancestor prints in full under each use.
  auto* shared = t.make<CInteg>(5);
  auto* twice = t.make<CAdd>(shared, shared);
  EXPECT_EQ(traceOf(twice, 0), "Add\n        Integer\n        Value: 5\n        Integer\n        Value: 5\n");
}

TEST(Trace, TreesNestedThousandsOfLevelsDeepPrintWithoutRecursion) {
  // Each level is an If and its then-sequence; printed on a small stack,
  // which a walk that recursed per level would overflow. The output is tens
  // of megabytes, written to /dev/null and measured.
  constexpr std::size_t kLevels = 1200;
  TreeCompilation c;
  TreeContext& t = c.ctx;
  CSequence* inner = t.make<CSequence>(t.makePlainNode(NodeKind::Exit));
  for (std::size_t i = 0; i < kLevels; ++i) {
    auto* level = t.make<CIf>(t.makePlainNode(NodeKind::True), inner, t.make<CSequence>());
    inner = t.make<CSequence>(level);
  }
  OutputFile file;
  ASSERT_TRUE(file.create("/dev/null"));
  runOnSmallStack([&] {
    TraceWriter trace(&file);
    trace.printRoot(inner, 0);
  });
  std::size_t expected = 0;
  const auto line = [&expected](std::size_t indent, std::string_view text) {
    expected += static_cast<std::uint16_t>(indent) + text.size() + 1;
  };
  for (std::size_t level = 0; level < kLevels; ++level) {
    line(16 * level, "Sequence");
    line(16 * level + 8, "If");
    line(16 * level + 16, "TRUE");
  }
  line(16 * kLevels, "Sequence");
  line(16 * kLevels + 8, "Exit");
  EXPECT_EQ(file.length(), expected);
  EXPECT_TRUE(file.close());
}

}  // namespace
}  // namespace varn::testing
