// The trees identification leaves: declarations shared by their uses,
// constants sharing their value, implicit flags, attribute access on rooms,
// ROOM CHECK conditions, phrases identified once, change-internals targets and
// members, and the external-flag roots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/passes/identify_pass.h"
#include "frontend_test_support.h"
#include "identify_test_support.h"
#include "tests/tree/tree_shape.h"

namespace varn::test {
namespace {

struct ShapeCase {
  const char* statement;
  const char* shape;
};

// Each statement alone in the INITIAL block after the declarations; the
// statement's identified tree against its shape, without any diagnostic.
void expectShapes(const std::string& declarations, const std::vector<ShapeCase>& cases) {
  for (const ShapeCase& c : cases) {
    ScratchDirectory scratch;
    auto script = identifyScript(declarations + "INITIAL\n" + c.statement + "\nEND INITIAL\n");
    EXPECT_TRUE(script->diagnosticLines().empty()) << c.statement << "\n" << script->out.str();
    const std::vector<CTreeItem*> statements = script->initialStatements();
    ASSERT_FALSE(statements.empty()) << c.statement;
    EXPECT_EQ(treeShape(statements.back()), c.shape) << c.statement;
  }
}

TEST(IdentifyTree, NamesBecomeTheirDeclarations) {
  expectShapes(
      "DEF FLAG f\nDEF STRING FLAG s\nDEF OBJECT o\nDEF LIST l\nDEF FLAG a ARRAY [0 .. 3]\n"
      "CONV talk CHECK ()\nEND CONV\nPHRASE p (x)\nEND PHRASE\n",
      {
          {"f = a[f] + 1", "CAssing(CFlag f, CAdd(CSlice(CFlagArray a, CFlag f), CInteg 1))"},
          {"s = \"x\" + s", "CAssing(CStringFlag s, CConcat(CString \"x\", CStringFlag s))"},
          {"l ADD HEAD REF o", "CListAdd(CListDcl l, CRef(CObject o), -, 0)"},
          {"CALL p (f)", "CCall(CPhrase p, [CFlag f], 0)"},
          {"DISABLE talk", "CDisable(CConversation talk)"},
          {"o.ADD METHOD m = p", "CAddMethod(CObject o, CPhrase p, m)"},
          {"IF (o.weight > f) THEN f = 1",
           "CIf(CGreater(CGetAttribute(CObject o, weight), CFlag f), "
           "[CAssing(CFlag f, CInteg 1)], [])"},
          {"CHINT OF p (f)", "CChInt(CPhrase p, [CFlag f])"},
      });
}

TEST(IdentifyTree, ConstantsShareTheirValueNode) {
  ScratchDirectory scratch;
  auto script = identifyScript("DEF CONST n = 5\nDEF FLAG f\nINITIAL\nf = n\nf = n + n\nEND INITIAL\n");
  ASSERT_TRUE(script->diagnosticLines().empty()) << script->out.str();
  const std::vector<CTreeItem*> statements = script->initialStatements();
  ASSERT_EQ(statements.size(), 2u);
  CTreeItem* first = static_cast<CAssing*>(statements[0])->value;
  auto* sum = static_cast<CAdd*>(static_cast<CAssing*>(statements[1])->value);
  EXPECT_EQ(treeShape(first), "CInteg 5");
  EXPECT_EQ(sum->left, first);
  EXPECT_EQ(sum->right, first);
}

// A use met before its constant's declaration: the constant's value is still
// the name it was written with, and the use gets what that name denotes.
TEST(IdentifyTree, AConstantUsedBeforeItsDeclarationGivesWhatItsValueNames) {
  ScratchDirectory scratch;
  auto script = identifyScript(
      "DEF FLAG f\nPHRASE p\nf = n\nf = m\nf = self\nf = hall.c\nEND PHRASE\n"
      "DEF FLAG g\nDEF CONST n = g\nDEF CONST m = n\nDEF CONST self = self\nROOM hall\nDEF CONST c = g\nEND ROOM\n");
  EXPECT_TRUE(script->diagnosticLines().empty()) << script->out.str();
  auto* p = static_cast<CPhrase*>(script->block("p"));
  ASSERT_NE(p, nullptr);
  const std::vector<CTreeItem*> body = IdentifiedScript::items(p->body);
  ASSERT_EQ(body.size(), 4u);
  EXPECT_EQ(treeShape(body[0]), "CAssing(CFlag f, CFlag g)");
  EXPECT_EQ(treeShape(body[1]), "CAssing(CFlag f, CFlag g)");
  EXPECT_EQ(treeShape(body[3]), "CAssing(CFlag f, CFlag g)");
  // A constant that names itself ends the search (and the pass).
}

TEST(IdentifyTree, AnUndeclaredNameBecomesOneImplicitFlag) {
  ScratchDirectory scratch;
  auto script = identifyScript("DEF FLAG f\nINITIAL\nf = x\nf = x + 1\nEND INITIAL\n");
  ASSERT_EQ(script->errors(), 1) << script->out.str();
  const std::vector<CTreeItem*> statements = script->initialStatements();
  ASSERT_EQ(statements.size(), 2u);
  auto* implicit = dynamic_cast<CFlag*>(static_cast<CAssing*>(statements[0])->value);
  ASSERT_NE(implicit, nullptr);
  EXPECT_EQ(static_cast<CAdd*>(static_cast<CAssing*>(statements[1])->value)->left, implicit);
  EXPECT_EQ(treeShape(implicit->initialValue), "CInteg 1");
  EXPECT_EQ(implicit->owner, nullptr);
  // Registered globally, so the tree builder's lookups would find it too.
  EXPECT_EQ(script->tree.findDeclaration("x", 0), implicit);
}

TEST(IdentifyTree, AttributesOfARoomAreTheRoomsDeclarations) {
  const std::string rooms = "ROOM hall\nDEF FLAG lamp\nPHRASE greet\nEND PHRASE\nEND ROOM\nDEF FLAG y\n";
  expectShapes(rooms, {
                          {"y = hall.lamp", "CAssing(CFlag y, CFlag lamp)"},
                          {"hall.lamp = 1", "CAssing(CFlag lamp, CInteg 1)"},
                          {"hall.lamp += 1", "CAssing(CFlag lamp, CAdd(CFlag lamp, CInteg 1))"},
                          {"hall.greet()", "CCall(CPhrase greet, [], 0)"},
                          // Not declared in the room: the room's list stays the object.
                          {"y = hall.gone", "CAssing(CFlag y, CGetAttribute(CListDcl hall, gone))"},
                          {"hall.gone = 1", "CSetAttribute(CListDcl hall, CInteg 1, gone)"},
                          // A global name is seen from the room as well.
                          {"hall.y = 2", "CAssing(CFlag y, CInteg 2)"},
                      });
  // The lamp found is the room's own.
  ScratchDirectory scratch;
  auto script = identifyScript(rooms + "INITIAL\ny = hall.lamp\nEND INITIAL\n");
  auto* lamp = static_cast<CFlag*>(static_cast<CAssing*>(script->initialStatements().back())->value);
  EXPECT_NE(lamp->room, 0);
}

TEST(IdentifyTree, RoomCheckConditionsReadAttributesOfThis) {
  expectShapes("DEF FLAG f\n",
               {
                   {"ROOM CHECK (lamp == 1) CALL hall",
                    "CRoomCheck(hall, [CEqual(CGetAttribute(CObjectRef this, lamp), CInteg 1)])"},
                   {"ROOM CHECK (this.lamp == f) CALL hall",
                    "CRoomCheck(hall, [CEqual(CGetAttribute(CObjectRef this, lamp), "
                    "CGetAttribute(CObjectRef this, f))])"},
                   {"ROOM CHECK (door.open == 1) CALL hall",
                    "CRoomCheck(hall, [CEqual(CGetAttribute(CGetAttribute(CObjectRef this, door), open), CInteg 1)])"},
               });
}

// A phrase reached first through a room's method call is identified there,
// once; the phrase that made the call keeps its own names afterwards.
TEST(IdentifyTree, APhraseIsIdentifiedOnceAndTheCallerKeepsItsNames) {
  ScratchDirectory scratch;
  auto script = identifyScript(
      "DEF OBJECT o\nDEF FLAG f\n"
      "PHRASE caller\nLOCAL k = 1\nhall.greet()\nk = 2\nEND PHRASE\n"
      "ROOM hall\nPHRASE greet\nf = o\nEND PHRASE\nEND ROOM\n");
  EXPECT_EQ(script->diagnosticLines(),
            std::vector<std::string>{errorLine(11, 4, "Incorrect assignment: (Flag)f = (Object)")});
  auto* caller = static_cast<CPhrase*>(script->block("caller"));
  ASSERT_NE(caller, nullptr);
  EXPECT_EQ(treeShape(caller->body),
            "[CAssing(CFlag k, CInteg 1), CCall(CPhrase greet, [], 0), "
            "CAssing(CFlag k, CInteg 2)]");
  EXPECT_EQ(script->tree.CurrentPhrase, nullptr);
  EXPECT_EQ(script->tree.declarationsInView, nullptr);
}

// INTERNAL n = 1 in a method sets n of the phrase under its qualified name.
TEST(IdentifyTree, AnInternalOfAMethodTargetsTheQualifiedPhrase) {
  ScratchDirectory scratch;
  auto script = identifyScript("DEF OBJECT box BEGIN\nPHRASE open\nINTERNAL n = 1\nEND PHRASE\nEND\n");
  ASSERT_TRUE(script->diagnosticLines().empty()) << script->out.str();
  CSimpleChInt* change = nullptr;
  for (CTreeItem* statement : script->initialStatements()) {
    if (auto* found = dynamic_cast<CSimpleChInt*>(statement)) change = found;
  }
  ASSERT_NE(change, nullptr);
  EXPECT_EQ(treeShape(change), "CSimpleChInt(CPhrase box::open, CFlag n, CInteg 1)");
  auto* phrase = static_cast<CPhrase*>(change->target);
  EXPECT_EQ(change->member, IdentifiedScript::items(phrase->declarations).front());
}

// n OF b sets b's n, even where another n is in view first.
TEST(IdentifyTree, AChangedInternalIsTheTargetsOwn) {
  ScratchDirectory scratch;
  auto script = identifyScript(
      "DEF FLAG n\nPHRASE b\nINTERNAL n\nEND PHRASE\nPHRASE c\nLOCAL n = 0\nn OF b = 1\nEND PHRASE\n"
      "INITIAL\nn OF b = 2\nEND INITIAL\n");
  ASSERT_TRUE(script->diagnosticLines().empty()) << script->out.str();
  auto* b = static_cast<CPhrase*>(script->block("b"));
  auto* c = static_cast<CPhrase*>(script->block("c"));
  CTreeItem* internal = IdentifiedScript::items(b->declarations).front();
  auto* inPhrase = static_cast<CSimpleChInt*>(IdentifiedScript::items(c->body).back());
  auto* inInitial = static_cast<CSimpleChInt*>(script->initialStatements().back());
  EXPECT_EQ(inPhrase->member, internal);
  EXPECT_EQ(inInitial->member, internal);
  EXPECT_EQ(static_cast<CFlag*>(internal)->owner, b);
}

// The flag's initial value names the flag; the assignment the value adds to
// the initial block shares that value. Identification ends all the same.
TEST(IdentifyTree, AFlagWhoseValueNamesItselfIsIdentifiedOnce) {
  ScratchDirectory scratch;
  auto script = identifyScript("DEF FLAG f = f + 1\n");
  ASSERT_TRUE(script->diagnosticLines().empty()) << script->out.str();
  EXPECT_EQ(treeShape(script->initialStatements().front()), "CAssing(CFlag f, CAdd(CFlag f, CInteg 1))");
}

TEST(IdentifyTree, TheExternalFlagRootsAreIdentified) {
  ScratchDirectory scratch;
  auto script = identifyScript(
      "USERFUNC getE\n  Return(1);\nEND USERFUNC\nUSERFUNC setE(INT v)\n  v;\nEND USERFUNC\n"
      "DEF EXTERN FLAG e BIND CALL GET getE() SET setE(e)\n");
  ASSERT_TRUE(script->diagnosticLines().empty()) << script->out.str();
  EXPECT_EQ(treeShape(script->tree.ExternReadTree), "[CAssing(CExtFlag e, CCall(CUserFunc getE, [], 0))]");
  EXPECT_EQ(treeShape(script->tree.ExternWriteTree), "[CCall(CUserFunc setE, [CExtFlag e], 0)]");
}

// Argument cells without an item are not counted.
TEST(IdentifyTree, AnEmptyArgumentCellIsNotCounted) {
  std::ostringstream out;
  Diagnostics diagnostics(out);
  RecordedPositions positions;
  TreeContext tree(diagnostics, positions);
  tree.pushDecl(tree.registry.UserFuncs, tree.make<CUserFunc>("heal", 2));
  auto* arguments = tree.make<CSequence>();
  arguments->append(tree.arena(), tree.make<CInteg>(1));
  arguments->append(tree.arena(), nullptr);
  arguments->append(tree.arena(), tree.make<CInteg>(2));
  IdentifyPass pass(tree);
  CTreeItem* call = tree.make<CCall>(tree.make<CIdent>("heal"), arguments, 0);
  call = call->identify(pass);
  EXPECT_EQ(treeShape(call), "CCall(CUserFunc heal, [CInteg 1, -, CInteg 2], 0)");
  EXPECT_EQ(diagnostics.count(Severity::Warning), 0) << out.str();
  arguments->append(tree.arena(), tree.make<CInteg>(3));
  call->identify(pass);
  EXPECT_EQ(diagnostics.count(Severity::Warning), 1) << out.str();
}

}  // namespace
}  // namespace varn::test
