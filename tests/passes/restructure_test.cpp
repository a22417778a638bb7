// Restructuring: declarations leave the root and the sections for side lists
// (most recently moved first), the variables of conversations and phrases
// stay, and every definition reaches the sink in tree order.
#include "compiler/passes/restructure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/tree/tree.h"
#include "frontend_test_support.h"
#include "tests/tree/declaration_test_support.h"
#include "tests/tree/tree_shape.h"
#include "tests/tree/tree_test_support.h"

namespace varn {
namespace {

// Records the declarations it is handed, by name, in order.
class RecordingDefinitions final : public DefinitionSink {
 public:
  void outputDef(CNode& declaration) override {
    const char* name = declarationNameOf(declaration);
    names.emplace_back(name ? name : declaration.displayName());
  }
  std::vector<std::string> names;
};

using Names = std::vector<std::string>;

class RestructureScriptTest : public ::testing::Test {
 protected:
  test::ScratchDirectory scratch;
};

TEST_F(RestructureScriptTest, DefinitionsFollowTreeOrderAndDeclarationsLeave) {
  auto built = test::buildTree(
      "DEF FLAG a\n"
      "DEF CONST k = 1\n"
      "ROOM hall\n"
      "  DEF FLAG door\n"
      "  DEF LIST bag\n"
      "END ROOM\n"
      "CONV c CHECK ()\n"
      "  INTERNAL i\n"
      "  LOCAL x\n"
      "  LOCAL STRING t\n"
      "  LOCAL y\n"
      "  LOCAL OBJECT REF r\n"
      "  INTERNAL STRING j\n"
      "END CONV\n"
      "SECTION CHECK ()\n"
      "  DEF STRING FLAG s\n"
      "  CONV inner CHECK () END CONV\n"
      "  DEF OBJECT box\n"
      "END SECTION\n"
      "PHRASE p(q) LOCAL z END PHRASE\n"
      "DEF FLAG omega\n");
  ASSERT_TRUE(built->accepted) << built->output();
  TreeContext& tree = built->tree;
  auto* hall = dynamic_cast<CSection*>(tree.ProgramTree->next->next->item);
  ASSERT_NE(hall, nullptr);

  RecordingDefinitions definitions;
  CSequence* moved = nullptr;
  tree.ProgramTree = restructure(tree.ProgramTree, moved, definitions);

  // Conversation: its declarations in order, then local flags and local
  // string flags, newest first; no object references. The object's
  // DISPLAYNAME attribute statement went to the initial block, not here.
  EXPECT_EQ(definitions.names,
            (Names{"a", "k", "door", "bag", "i", "j", "y", "x", "t", "s", "box", "q", "z", "omega"}));
  EXPECT_EQ(treeShape(tree.ProgramTree),
            "[CSection(hall, [CEqual(CIdent CurrentRoom, CString \"HALL\")], -), CConversation c, "
            "CSection(, [], [CConversation inner]), CPhrase p]");
  // A section of declarations only has no body left; its side list holds
  // them, the most recently declared first.
  EXPECT_EQ(hall->body, nullptr);
  EXPECT_EQ(treeShape(hall->movedDeclarations), "[CListDcl bag, CFlag door]");
  auto* section = dynamic_cast<CSection*>(tree.ProgramTree->next->next->item);
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(treeShape(section->movedDeclarations), "[CObject box, CStringFlag s]");
  EXPECT_EQ(treeShape(moved), "[CFlag omega, CConst k, CFlag a]");
  // The variables of the conversation stay where they are.
  auto* conversation = dynamic_cast<CConversation*>(tree.ProgramTree->next->item);
  ASSERT_NE(conversation, nullptr);
  EXPECT_EQ(treeShape(conversation->declarations), "[CFlag i, CStringFlag j]");
}

// Hand-built sequences: empty cells, a root of declarations only, and the
// head cell that stands for the sequence afterwards.
class RestructureTest : public ::testing::Test {
 protected:
  CSequence* sequence(std::initializer_list<CTreeItem*> items) {
    auto* head = tree().make<CSequence>();
    for (CTreeItem* item : items) head->append(tree().arena(), item);
    return head;
  }
  CFlag* flag(const char* name) { return tree().make<CFlag>(name, tree().make<CSkip>(), false, false); }
  CNode* exit() { return tree().makePlainNode(NodeKind::Exit); }
  TreeContext& tree() { return run.ctx; }

  testing::TreeCompilation run;
  RecordingDefinitions definitions;
};

// An empty cell is passed over and never becomes the cell a moved
// declaration is unlinked from: the declaration takes the empty cells before
// it out of the chain with it, so a section whose body is declarations and
// empty cells ends with no body at all.
TEST_F(RestructureTest, EmptyCellsArePassedOver) {
  CSequence* root = sequence({flag("a"), nullptr, flag("b"), exit(), nullptr, flag("c")});
  CSequence* moved = nullptr;
  CSequence* rest = restructure(root, moved, definitions);
  EXPECT_EQ(definitions.names, (Names{"a", "b", "c"}));
  EXPECT_EQ(treeShape(rest), "[<Exit>]");
  EXPECT_EQ(treeShape(moved), "[CFlag c, CFlag b, CFlag a]");
  // Both head cells go on as whole sequences.
  rest->append(tree().arena(), exit());
  EXPECT_EQ(treeShape(rest), "[<Exit>, <Exit>]");
  moved->append(tree().arena(), flag("d"));
  EXPECT_EQ(treeShape(moved), "[CFlag c, CFlag b, CFlag a, CFlag d]");

  struct Case {
    const char* what;
    std::initializer_list<CTreeItem*> items;
    const char* shape;
  };
  const Case cases[] = {
      {"declarations around an empty cell", {flag("e"), nullptr, flag("f")}, "-"},
      {"an empty cell between a statement and a declaration", {exit(), nullptr, flag("g")}, "[<Exit>]"},
      {"an empty cell after the last declaration", {flag("h"), nullptr}, "[]"},
      {"empty cells with nothing moved after them", {exit(), nullptr, exit(), nullptr}, "[<Exit>, -, <Exit>, -]"},
  };
  for (const Case& c : cases) {
    CSequence* side = nullptr;
    CSequence* result = restructure(sequence(c.items), side, definitions);
    EXPECT_EQ(treeShape(result), c.shape) << c.what;
  }

  auto* section = tree().make<CSection>(sequence({}), sequence({flag("i"), nullptr, flag("j")}), "");
  CSequence* side = nullptr;
  restructure(sequence({section}), side, definitions);
  EXPECT_EQ(section->body, nullptr);
  EXPECT_EQ(treeShape(section->movedDeclarations), "[CFlag j, CFlag i]");
}

TEST_F(RestructureTest, ARootOfDeclarationsOnlyBecomesNone) {
  CSequence* moved = nullptr;
  EXPECT_EQ(restructure(sequence({flag("a"), flag("b")}), moved, definitions), nullptr);
  EXPECT_EQ(treeShape(moved), "[CFlag b, CFlag a]");
  // An empty sequence stays as it is.
  CSequence* empty = sequence({});
  CSequence* none = nullptr;
  EXPECT_EQ(restructure(empty, none, definitions), empty);
  EXPECT_EQ(none, nullptr);
}

// A section met a second time (the graph may lead to it again) is not
// walked again: its definitions are written once.
TEST_F(RestructureTest, ASectionIsRestructuredOnce) {
  auto* section = tree().make<CSection>(sequence({}), sequence({flag("f"), exit()}), "");
  CSequence* moved = nullptr;
  CSequence* rest = restructure(sequence({section, section}), moved, definitions);
  EXPECT_EQ(definitions.names, (Names{"f"}));
  EXPECT_EQ(treeShape(rest), "[CSection(, [], [<Exit>]), CSection(, [], [<Exit>])]");
  EXPECT_EQ(treeShape(section->movedDeclarations), "[CFlag f]");
}

}  // namespace
}  // namespace varn
