// Simplification: the folds of integer arithmetic (wrapping, truncating
// division, divisions left unfolded with a warning), additions that involve
// strings, joined string literals with their string numbers, the fields the
// per-class table simplifies, and cycles of shared nodes that must end.
// Expressions are built by hand (as identification leaves them) or parsed.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "compiler/passes/simplify_pass.h"
#include "compiler/tree/tree.h"
#include "frontend_test_support.h"
#include "tests/tree/declaration_test_support.h"
#include "tests/tree/tree_shape.h"
#include "tests/tree/tree_test_support.h"

namespace varn {
namespace {

// A tree context whose nodes carry positions in "prog.a".
class SimplifyTest : public ::testing::Test {
 public:
  SimplifyTest() { at(1, 1); }

  TreeContext& tree() { return run.ctx; }
  // The position new nodes take.
  void at(int line, int column) { run.diagnostics.position() = {fileIndex, line, column}; }

  CInteg* integer(std::int32_t value) { return tree().make<CInteg>(value); }
  CString* string(const std::string& text) { return tree().make<CString>(text, false); }
  CStringFlag* stringFlag(const char* name) {
    return tree().make<CStringFlag>(name, tree().make<CSkip>(), false, false);
  }

  // What simplify() returns for item, as a shape.
  std::string simplified(CTreeItem* item) {
    SimplifyPass pass(tree());
    return treeShape(pass.simplify(item));
  }

  testing::TreeCompilation run;
  int fileIndex = run.diagnostics.addFile("prog.a");
};

struct FoldCase {
  const char* what;
  std::function<CTreeItem*(SimplifyTest&)> build;
  const char* shape;
};

TEST_F(SimplifyTest, ArithmeticFoldsWrapsAndTruncates) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  const FoldCase cases[] = {
      {"2 * 3 + 4",
       [](SimplifyTest& t) {
         return t.tree().make<CAdd>(t.tree().make<CMul>(t.integer(2), t.integer(3)), t.integer(4));
       },
       "CInteg 10"},
      {"(0 - 7) / 2",
       [](SimplifyTest& t) {
         return t.tree().make<CDiv>(t.tree().make<CSub>(t.integer(0), t.integer(7)), t.integer(2));
       },
       "CInteg -3"},
      {"7 / (0 - 2)",
       [](SimplifyTest& t) {
         return t.tree().make<CDiv>(t.integer(7), t.tree().make<CSub>(t.integer(0), t.integer(2)));
       },
       "CInteg -3"},
      {"max + 1", [](SimplifyTest& t) { return t.tree().make<CAdd>(t.integer(kMax), t.integer(1)); },
       "CInteg -2147483648"},
      {"min - 1", [](SimplifyTest& t) { return t.tree().make<CSub>(t.integer(kMin), t.integer(1)); },
       "CInteg 2147483647"},
      {"65536 * 65536", [](SimplifyTest& t) { return t.tree().make<CMul>(t.integer(65536), t.integer(65536)); },
       "CInteg 0"},
      {"min * -1", [](SimplifyTest& t) { return t.tree().make<CMul>(t.integer(kMin), t.integer(-1)); },
       "CInteg -2147483648"},
      {"min / 1", [](SimplifyTest& t) { return t.tree().make<CDiv>(t.integer(kMin), t.integer(1)); },
       "CInteg -2147483648"},
      // A constant gives its value; an identifier gives what its declaration holds.
      {"N * 2, N a constant of 4",
       [](SimplifyTest& t) { return t.tree().make<CMul>(t.tree().make<CConst>("N", t.integer(4)), t.integer(2)); },
       "CInteg 8"},
      {"K * 2, K an unresolved name of a constant",
       [](SimplifyTest& t) {
         t.tree().pushDecl(t.tree().registry.Consts, t.tree().make<CConst>("K", t.integer(5)));
         return t.tree().make<CMul>(t.tree().make<CIdent>("K"), t.integer(2));
       },
       "CInteg 10"},
      // Operands that do not fold stay, the folded ones are replaced.
      {"a.b + 2 * 3",
       [](SimplifyTest& t) {
         return t.tree().make<CAdd>(t.tree().make<CGetAttribute>(t.tree().make<CIdent>("a"), "b"),
                                    t.tree().make<CMul>(t.integer(2), t.integer(3)));
       },
       "CAdd(CGetAttribute(CIdent a, b), CInteg 6)"},
      {"x - (1 + 1)",
       [](SimplifyTest& t) {
         return t.tree().make<CSub>(t.tree().make<CFlag>("x", t.tree().make<CSkip>(), false, false),
                                    t.tree().make<CAdd>(t.integer(1), t.integer(1)));
       },
       "CSub(CFlag x, CInteg 2)"},
  };
  for (const FoldCase& c : cases) EXPECT_EQ(simplified(c.build(*this)), c.shape) << c.what;
  EXPECT_EQ(run.warnings(), 0) << run.output();
}

// Additions that involve a string become concatenations; two string texts
// are joined into one string.
TEST_F(SimplifyTest, AdditionsOfStringsBecomeConcatenations) {
  const FoldCase cases[] = {
      {"\"ab\" + \"cd\"", [](SimplifyTest& t) { return t.tree().make<CAdd>(t.string("ab"), t.string("cd")); },
       "CString \"abcd\""},
      {"\"a\" + (\"b\" + \"c\")",
       [](SimplifyTest& t) {
         return t.tree().make<CAdd>(t.string("a"), t.tree().make<CAdd>(t.string("b"), t.string("c")));
       },
       "CString \"abc\""},
      {"\"n=\" + 2 * 3",
       [](SimplifyTest& t) {
         return t.tree().make<CAdd>(t.string("n="), t.tree().make<CMul>(t.integer(2), t.integer(3)));
       },
       "CConcat(CString \"n=\", CInteg 6)"},
      {"s + 1, s a string flag", [](SimplifyTest& t) { return t.tree().make<CAdd>(t.stringFlag("s"), t.integer(1)); },
       "CConcat(CStringFlag s, CInteg 1)"},
      // With a string flag the new concatenation is not simplified: its
      // right operand stays unjoined.
      {"s + CConcat(\"a\", \"b\")",
       [](SimplifyTest& t) {
         return t.tree().make<CAdd>(t.stringFlag("s"), t.tree().make<CConcat>(t.string("a"), t.string("b")));
       },
       "CConcat(CStringFlag s, CConcat(CString \"a\", CString \"b\"))"},
      {"s[2] + 1, a string slice, stays an addition",
       [](SimplifyTest& t) {
         auto* array = t.tree().make<CStringFlagArray>("s", std::int16_t{0}, std::int16_t{5});
         return t.tree().make<CAdd>(t.tree().make<CStringSlice>(array, t.integer(2)), t.integer(1));
       },
       "CAdd(CStringSlice(CStringFlagArray s, CInteg 2), CInteg 1)"},
      // A concatenation operand makes a simplified concatenation.
      {"CConcat(\"a\", \"b\") + 1",
       [](SimplifyTest& t) {
         return t.tree().make<CAdd>(t.tree().make<CConcat>(t.string("a"), t.string("b")), t.integer(1));
       },
       "CConcat(CString \"ab\", CInteg 1)"},
      {"CConcat(string constant, literal)",
       [](SimplifyTest& t) {
         return t.tree().make<CConcat>(t.tree().make<CStringConst>("c", t.string("x")), t.string("y"));
       },
       "CString \"xy\""},
  };
  for (const FoldCase& c : cases) EXPECT_EQ(simplified(c.build(*this)), c.shape) << c.what;
}

TEST_F(SimplifyTest, JoinedStringsTakeTheNumberOfTheJoinedText) {
  tree().registerString("hello world", 0, 1);
  const std::int32_t number = tree().findStringNumber("hello world");
  ASSERT_GE(number, 0);
  SimplifyPass pass(tree());
  auto* known = dynamic_cast<CString*>(pass.simplify(tree().make<CConcat>(string("hello "), string("world"))));
  ASSERT_NE(known, nullptr);
  EXPECT_EQ(known->stringId, number);
  EXPECT_EQ(known->length, 11);
  auto* unknown = dynamic_cast<CString*>(pass.simplify(tree().make<CConcat>(string("hello "), string("there"))));
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->stringId, -1);
}

// A joined text must fit a string node: 1023 characters join, 1024 leave the
// concatenation as it is, with nothing cut and nothing reported.
TEST_F(SimplifyTest, AJoinTooLongForAStringLeavesTheConcatenation) {
  SimplifyPass pass(tree());
  auto* fits = dynamic_cast<CString*>(
      pass.simplify(tree().make<CConcat>(string(std::string(1000, 'a')), string(std::string(23, 'b')))));
  ASSERT_NE(fits, nullptr);
  EXPECT_EQ(fits->length, 1023);
  auto* tooLong = tree().make<CConcat>(string(std::string(1000, 'a')), string(std::string(24, 'b')));
  EXPECT_EQ(pass.simplify(tooLong), tooLong);
  EXPECT_EQ(static_cast<CString*>(tooLong->right)->length, 24);
  EXPECT_EQ(run.warnings(), 0) << run.output();
}

// A quotient without a 32-bit value stays for the game to meet at run time,
// reported once at the division, with its operands folded.
TEST_F(SimplifyTest, DivisionsWithoutAQuotientStayWithAWarning) {
  at(7, 12);
  auto* byZero = tree().make<CDiv>(integer(1), tree().make<CSub>(integer(2), integer(2)));
  at(9, 3);
  auto* overflow =
      tree().make<CDiv>(tree().make<CSub>(integer(std::numeric_limits<std::int32_t>::min() + 1), integer(1)),
                        tree().make<CSub>(integer(0), integer(1)));
  at(20, 1);
  SimplifyPass pass(tree());
  EXPECT_EQ(pass.simplify(byZero), byZero);
  EXPECT_EQ(treeShape(byZero), "CDiv(CInteg 1, CInteg 0)");
  EXPECT_EQ(pass.simplify(overflow), overflow);
  EXPECT_EQ(treeShape(overflow), "CDiv(CInteg -2147483648, CInteg -1)");
  // A division shared by several uses of a constant is reported once.
  EXPECT_EQ(treeShape(pass.simplify(tree().make<CAdd>(byZero, integer(1)))),
            "CAdd(CDiv(CInteg 1, CInteg 0), CInteg 1)");
  EXPECT_EQ(run.output(),
            "prog.a: Warning! At 7 12 : Division by zero is not folded; it is left to run time.\n"
            "prog.a: Warning! At 9 3 : Division of -2147483648 by -1 overflows 32 bits and is not folded; it is left "
            "to run time.\n");
  // Reports leave the current position as it was.
  EXPECT_EQ(run.diagnostics.position().line, 20);
}

// The fields the per-class table names are simplified; those it leaves out
// (an assignment's target, a call's callee) are not.
TEST_F(SimplifyTest, StatementsSimplifyTheirFieldsOnly) {
  auto two = [this] { return tree().make<CAdd>(integer(1), integer(1)); };
  auto* target = tree().make<CAdd>(integer(1), integer(1));
  auto* handler = tree().make<COnEvent>(tree().make<CEvent>("\"e\""), tree().make<CAssing>(target, two()), false, false,
                                        false, 0, tree().make<CMul>(integer(2), integer(3)));
  auto* body = tree().make<CSequence>(handler);
  body->append(tree().arena(), nullptr);
  body->append(tree().arena(),
               tree().make<CIf>(two(), tree().make<CSequence>(tree().make<CReturn>(two())), tree().make<CSequence>()));
  auto* section = tree().make<CSection>(tree().make<CSequence>(tree().make<CEqual>(two(), integer(2))), body, "");
  EXPECT_EQ(simplified(section),
            "CSection(, [CEqual(CInteg 2, CInteg 2)], "
            "[COnEvent(CEvent \"e\", CAssing(CAdd(CInteg 1, CInteg 1), CInteg 2), CInteg 0, -4, CInteg 6), -, "
            "CIf(CInteg 2, [CReturn(CInteg 2)], [])])");
}

// After identification shared declarations can form cycles; the pass ends
// on each, leaving the cycle as it is.
TEST_F(SimplifyTest, CyclesOfSharedNodesEnd) {
  // PHRASE p ... o.ADD METHOD m = p ... END PHRASE
  auto* phrase = tree().make<CPhrase>("p", tree().make<CSequence>(), tree().make<CSequence>());
  auto* object = tree().make<CObject>("o");
  phrase->body->append(tree().arena(), tree().make<CAddMethod>(object, phrase, "m"));
  phrase->body->append(tree().arena(), tree().make<CAssing>(object, tree().make<CAdd>(integer(1), integer(2))));
  tree().ProgramTree->append(tree().arena(), phrase);
  // DEF STRING FLAG s = "a" + s
  auto* s = stringFlag("s");
  s->initialValue = tree().make<CConcat>(string("a"), s);
  tree().ProgramTree->append(tree().arena(), s);
  // DEF FLAG f = f + 1
  auto* f = tree().make<CFlag>("f", nullptr, false, false);
  f->initialValue = tree().make<CAdd>(f, integer(1));
  tree().ProgramTree->append(tree().arena(), f);
  // DEF CONST k = k + 1: every use of k is the addition itself.
  auto* selfAdd = tree().make<CAdd>(nullptr, integer(1));
  selfAdd->left = selfAdd;
  tree().ProgramTree->append(tree().arena(), tree().make<CConst>("k", selfAdd));

  simplifyProgram(tree());
  EXPECT_EQ(treeShape(phrase->body), "[CAddMethod(CObject o, CPhrase p, m), CAssing(CObject o, CInteg 3)]");
  EXPECT_EQ(treeShape(s->initialValue), "CConcat(CString \"a\", CStringFlag s)");
  EXPECT_EQ(treeShape(f->initialValue), "CAdd(CFlag f, CInteg 1)");
  EXPECT_EQ(selfAdd->left, selfAdd);
  EXPECT_EQ(run.warnings() + run.errors(), 0) << run.output();
}

// Scripts as the parser builds them (constants are still names, so the
// evaluation looks them up).
class SimplifyScriptTest : public ::testing::Test {
 protected:
  test::ScratchDirectory scratch;
};

TEST_F(SimplifyScriptTest, InitialStatementsFold) {
  auto built = test::buildTree(
      "DEF CONST N = 4\n"
      "INITIAL\n"
      "  x = N * 2\n"
      "  y = 2 * 3 + 4\n"
      "  s = \"ab\" + \"cd\"\n"
      "  ON EVENT e CALL f INDEX (2 * 3)\n"
      "  IF (x == 10 - 1) x = 1 END IF\n"
      "END INITIAL\n");
  ASSERT_TRUE(built->accepted) << built->output();
  TreeContext& tree = built->tree;
  SimplifyPass pass(tree);
  pass.simplify(tree.InitialBlock);
  EXPECT_EQ(treeShape(tree.InitialBlock->body),
            "[CAssing(CIdent x, CInteg 8), CAssing(CIdent y, CInteg 10), CAssing(CIdent s, CString \"abcd\"), "
            "COnEvent(CEvent \"e\", CCall(CIdent f, [], 0), CInteg 0, -4, CInteg 6), "
            "CIf(CEqual(CIdent x, CInteg 9), [CAssing(CIdent x, CInteg 1)], [])]");
}

// Inside a conversation the conversation is current; afterwards it is not.
TEST_F(SimplifyScriptTest, AConversationIsCurrentOnlyWhileSimplified) {
  auto built = test::buildTree("CONV c CHECK (1 + 1 == 2)\n  INTERNAL i = 3 * 3\n  x = 4 - 1\nEND CONV\n");
  ASSERT_TRUE(built->accepted) << built->output();
  TreeContext& tree = built->tree;
  simplifyProgram(tree);
  auto* conversation = dynamic_cast<CConversation*>(tree.ProgramTree->item);
  ASSERT_NE(conversation, nullptr);
  EXPECT_EQ(treeShape(conversation->check), "[CEqual(CInteg 2, CInteg 2)]");
  EXPECT_EQ(treeShape(conversation->body), "[CAssing(CIdent x, CInteg 3)]");
  auto* internal = dynamic_cast<CFlag*>(conversation->declarations->item);
  ASSERT_NE(internal, nullptr);
  EXPECT_EQ(treeShape(internal->initialValue), "CInteg 9");
  EXPECT_EQ(tree.CurrentConversation, nullptr);
}

// Through a whole compilation: identification replaces the names, so a
// constant's shared value folds where it is used, a string flag plus a number
// becomes a concatenation, and a phrase that adds itself as a method ends.
TEST_F(SimplifyScriptTest, IdentifiedTreesFold) {
  auto compiled = test::compileScript(
      "DEF CONST N = 2 * 2\n"
      "DEF STRING FLAG s\n"
      "DEF FLAG x\n"
      "DEF OBJECT o\n"
      "PHRASE p\n"
      "  x = N + 1\n"
      "  s = s + 1\n"
      "  s = \"ab\" + \"cd\"\n"
      "  o.ADD METHOD again = p\n"
      "END PHRASE\n");
  EXPECT_NE(compiled->output().find("Simplification Passed\nRestructuring Data...\nDone.\n"), std::string::npos)
      << compiled->output();
  TreeContext& tree = compiled->tree();
  // The declarations have left the root; the phrase is its first item.
  auto* phrase = dynamic_cast<CPhrase*>(tree.ProgramTree->item);
  ASSERT_NE(phrase, nullptr) << treeShape(tree.ProgramTree);
  EXPECT_EQ(treeShape(phrase->body),
            "[CAssing(CFlag x, CInteg 5), CAssing(CStringFlag s, CConcat(CStringFlag s, CInteg 1)), "
            "CAssing(CStringFlag s, CString \"abcd\"), CAddMethod(CObject o, CPhrase p, again)]");
}

}  // namespace
}  // namespace varn
