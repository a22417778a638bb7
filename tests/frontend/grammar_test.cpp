// The grammar: a table of scripts that must parse (together they use every
// rule and every action point), and the items and results the actions see.
#include <gtest/gtest.h>

#include <set>

#include "compiler/frontend/token_codes.h"
#include "frontend_test_support.h"

namespace varn::test {
namespace {

// Top-level declarations.
const char* const kDeclarations[] = {
    "",
    "DEF FLAG f",
    "DEFINE FLAG f = 3 + 4",
    "DEF STRING FLAG s",
    "DEF STRING FLAG s = \"x\" + STR(1)",
    "DEF FLAG a ARRAY [0 .. 10]",
    "DEF STRING FLAG sa ARRAY [1 .. N + 1]",
    "DEF EXTERN FLAG e",
    "DEF EXTERNAL STRING FLAG e INCLUDE \"x.h\"",
    "DEF EXTERN FLAG e GET \"g\" SET \"s\"",
    "DEF EXTERN FLAG e BIND \"g\" INCLUDE \"i.h\"",
    "DEF EXTERN FLAG e BIND CALL GET rd(1, \"a\") SET wr()",
    "DEF EXTERN FLAG e ARRAY [0 .. 3]",
    "DEF EXTERN STRING FLAG e ARRAY [0 .. 3]",
    "DEF LIST l",
    "DEF CONST k",
    "DEFINE CONST k = 5 * 2",
    "DEF STRING CONST k",
    "DEF STRING CONST k = \"v\"",
    "DEF OBJECT REF r",
    "DEF OBJECT o",
    "DEF OBJECT o BEGIN END",
    // One script on two lines; the missing comma is intended.
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
    "DEF OBJECT o BEGIN ATTR a ATTRIBUTE b = 1 STRING ATTR c STRING ATTR d = \"x\" REF ATTR e = REF o "
    "PHRASE m WAIT END PHRASE CHOICE n(x) EXIT END CHOICE INITIAL x = 1 END INITIAL END",
    "DEF OBJECT o BEGIN INITIAL END INITIAL END",
    "SECTION CHECK () END SECTION",
    "SECTION s CHECK (x == 1) DEF FLAG f SECTION CHECK (TRUE) END SECTION END SECTION",
    "CONV c CHECK () END CONV",
    "CONVERSATION c CHECK (TRUE) INTERNAL i INTERNAL j = 2 INTERNAL STRING k INTERNAL STRING m = \"a\" "
    "WAIT LOCAL n END CONVERSATION",
    "PHRASE p END PHRASE",
    "PHRASE p() END PHRASE",
    "PHRASE p(a, STRING b) LOCAL x = 1 INTERNAL y EXIT END PHRASE",
    "CHOICE c END CHOICE",
    "CHOICE c(STRING s) WAIT INTERNAL i END CHOICE",
    "ROOM r END ROOM",
    "ROOM r DEF FLAG f CONV c CHECK () END CONV INITIAL f = 1 ENTER r END INITIAL END ROOM",
    "userfunc f\nEND USERFUNC",
    "userfunc f(INT a)\nEND USERFUNC DEF FLAG g userfunc h\nEND USERFUNC",
    "INITIAL END INITIAL",
    "ERROR END ERROR",
    "DEF FLAG f INITIAL x = 1 END INITIAL ERROR EXIT END ERROR",
};

// Statements, each inside an INITIAL block.
const char* const kStatements[] = {
    "ASKCH",
    "ASKCHOICE",
    "ASKCH KEEP",
    "WAIT",
    "WAIT KEEP",
    "STOP CHAT",
    "STOP CHAT IMM",
    "STOP CHAT IMMED",
    "STOP CHAT IMMEDIATELY",
    "CLEAR PHRASE",
    "CLEAR CHINFO",
    "CLEAR CHOICEINFO",
    "NEXT CONV",
    "NEXT CONVERSATION",
    "REPEAT",
    "EXIT",
    "RETURN 5",
    "RETURN \"s\" + x",
    "PRINT (\"x\")",
    "PRINTPHRASE (p)",
    "CHINFO (\"c\")",
    "USERCH (\"a\", 1)",
    "USERCHOICE (x, y + 1)",
    // if
    "IF (x > 1) THEN EXIT",
    "IF (a == 1) WAIT END IF",
    "IF (a <> 1) ELSE WAIT END IF",
    "IF (TRUE) WAIT EXIT ELSE EXIT REPEAT END IF",
    "IF (NOT a > b AND c < d OR e >= f) END IF",
    "IF (a <= b) THEN IF (c == 1) THEN EXIT",
    "IF (x IN [1, 2 .. 3]) END IF",
    "IF (x NOT IN []) END IF",
    "IF (IS x INT) END IF",
    "IF (IS x FLAG) END IF",
    "IF (IS x OBJECT) END IF",
    "IF (IS x LIST) END IF",
    "IF (IS x STRING) END IF",
    "IF (IS STR(x) STRING FLAG) END IF",
    "IF (HAS o a) END IF",
    "IF (HAS o.p ATTR a) END IF",
    "IF (HAS o ATTRIBUTE a) END IF",
    "IF (AT END l) END IF",
    "IF (AT END o.l) END IF",
    "IF ((a == b)) END IF",
    "IF (FALSE OR (TRUE)) END IF",
    "IF (\"s\" + x == y) END IF",
    "IF (a != b) END IF",
    "IF ((a + b) * 2 < c) END IF",
    // switch, for
    "SWITCH (x) WHEN 1: EXIT WHEN 2, 3 .. 4: WAIT EXIT ELSE REPEAT END SWITCH",
    "SWITCH (x) END SWITCH",
    "SWITCH (x) WHEN 1: ELSE END SWITCH",
    "FOR (i = 0, i < 10, i++) WAIT END FOR",
    "FOR (, TRUE, ) END FOR",
    "FOR (i = 1, i <= 2, i++ j--) WAIT EXIT END FOR",
    // events and rooms
    "ON EVENT e x = 1",
    "ON EVENT \"a\" + b CALL f LAZY ALWAYS TILL 3 TIMES INDEX (2)",
    "ON EVENT TIMER3 + 5 ENABLE c ONCE",
    "ON EVENT CHECK (x > 1) AND (e OR f) DISABLE c",
    "ON EVENT STR(x) + \"y\" ENTER r",
    "ON EVENT TIMER + 1 x++ LAZY",
    "ROOM CHECK (x == 1) CALL f",
    "ROOM CHECK () CALL f",
    // lists
    "l GET (1)",
    "l.m GET INDEX (REF o)",
    "l SIZE",
    "l GET NEXT",
    "l CHECK NEXT",
    "l ITER CALL f",
    "l ITER INT CALL f",
    "l ITER STRING CALL f",
    "l ADD HEAD 1",
    "l ADD NEXT REF o",
    "l AT 2 ADD \"s\"",
    "l SET 1 AT 2",
    "l REPLACE 1 BY 2",
    "l REPLACE ALL REF o BY REF p",
    "l DELETE HEAD",
    "l DELETE LAST",
    "l DELETE AT 1",
    "l DELETE ALL 3",
    "l DELETE ONE x",
    "l CLEAR",
    "o.l REWIND",
    // simple statements
    "x = 1",
    "a[1] = 2",
    "o.a.b = \"s\"",
    "ROOM (\"hall\").lit = 1",
    "ROOM (n == 1 AND NOT m IN [1]).v = 2",
    "ROOM ((n > 1) OR m <> \"a\").v = 2",
    "ROOM (x NOT IN [1 .. 2]).v = STRING(3)",
    "x += 1",
    "x -= 2",
    "x *= 3",
    "x /= 4",
    "a[i] += 1",
    "o.p -= 1",
    "ROOM (r).v *= 2",
    "x++",
    "a[2]--",
    "o.p++",
    "ROOM (r).v++",
    "CALL f",
    "CALL ONCE f (1, LEAVE)",
    "CALL f ()",
    "o.m()",
    "o.p.m(1, LEAVE, \"s\")",
    "CALLM o.m()",
    "CALLM ONCE o.m(x)",
    "CHINT OF c (1, 2 LEAVE)",
    "CHANGEINTERNALS OF c (LEAVE LEAVE, 2)",
    "CHINT OF c (1 LEAVE)",
    "i OF c = 5",
    "o.ADD a",
    "o.ADD ATTR a = 1",
    "o.p.ADD STRING ATTRIBUTE s = \"x\"",
    "o.ADD STRING s",
    "o.ADD REF r = REF o2",
    "o.ADD REF ATTR r = REF o2",
    "o.DEL a",
    "o.DELETE ATTR a",
    "o.COPY p",
    "o.ADD METHOD m = f",
    "o.COPY METHOD m = p.q",
    "o.p.COPY METHOD m = p.q.r",
    "o.DEL METHOD m",
    "o.DELETE METHOD m",
    "ENABLE c",
    "DISABLE c",
    "THROW e",
    "THROW EVENT e",
    "THROW TIMER",
    "THROW TIMER1",
    "THROW TIMER2",
    "THROW TIMER3",
    "THROW TIMER4",
    "THROW TIMER5",
    "THROW TIMER6",
    "THROW TIMER7",
    "THROW TIMER8",
    "THROW TIMER9",
    "THROW \"s\" + x",
    "THROW EVENT STR(x)",
    "CLEAR EVENT x + 1",
    "ENTER r",
    // expressions
    "x = 1 + 2 * 3 - 4 / 5",
    "x = (a)",
    "x = a[i + 1]",
    "x = o.p.q",
    "x = ROOM (r).v",
    "x = o.m()",
    "x = CALL f",
    "x = CALL f (2)",
    "x = ASKCH",
    "x = ASKCHOICE KEEP",
    "x = l SIZE",
    "x = l GET (1) + 1",
    "x = SOLVE (a, b)",
    "x = SOLVE (a, b IF c > 1) KEEP TILL (e)",
    "x = (ON EVENT e y = 1)",
    "s = \"a\" + STR(x) + \"b\"",
    "s = STRING(x)",
    "s = 'single'",
    // several statements in a row
    "x = 1 y = 2 o.m() l CLEAR WAIT",
};

// Body items that are only allowed in conversations, phrases and choices.
const char* const kBodyItems[] = {
    "LOCAL x",
    "LOCAL x = 1",
    "LOCAL STRING s",
    "LOCAL STRING s = \"v\"",
    "LOCAL OBJECT REF r",
    "LOCAL OBJECT REF r = REF o",
};

// parse writes each script to prog.a in the working directory, so even tests that never touch a
// file themselves need the scratch directory.
class GrammarTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
};

// A script counts as parsed when the parser accepts it, the callback for the later phases has run
// and nothing at all was printed. Scripts that print text or open an include therefore do not fit
// here. The recorder is not cleared, so calls pile up when a test passes the same one again; tests
// that need a fresh list assign a new HookRecorder first.
void expectParses(const std::string& source, HookRecorder& hooks) {
  const ParseResult result = parse(source, hooks);
  EXPECT_TRUE(result.accepted) << source;
  EXPECT_TRUE(result.phasesRan) << source;
  EXPECT_EQ(result.output, "") << source;
}

TEST_F(GrammarTest, EveryConstructParsesAndEveryActionPointRuns) {
  // One recorder serves all three tables, because the coverage check below asks whether a hook ran
  // in any script, not in a particular one.
  HookRecorder hooks;
  for (const char* source : kDeclarations) expectParses(source, hooks);
  // Statements are not allowed at the top level, so each one is wrapped in an INITIAL block. The
  // std::string around the first literal is needed because two character pointers cannot be added.
  for (const char* statement : kStatements) expectParses(std::string("INITIAL\n") + statement + "\nEND INITIAL", hooks);
  // These items need a PHRASE around them: the grammar rejects LOCAL inside INITIAL, as the list
  // of scripts that must not parse also checks.
  for (const char* item : kBodyItems) expectParses(std::string("PHRASE p\n") + item + "\nEND PHRASE", hooks);

  // A set is enough, since only whether a hook ran matters and not how often.
  std::set<Hook> fired;
  for (const HookRecorder::Call& call : hooks.calls) fired.insert(call.hook);
  // Walks the numeric values of Hook from 1 up to, but not including, Hook::count. A hook added to
  // the grammar without a script that reaches it fails here by name, so a new action point needs a
  // new row in one of the tables.
  for (int hook = 1; hook < static_cast<int>(Hook::count); ++hook) {
    EXPECT_TRUE(fired.count(static_cast<Hook>(hook))) << "never ran: " << hookName(static_cast<Hook>(hook));
  }
}

TEST_F(GrammarTest, KeywordsInAnyCase) {
  HookRecorder hooks;
  // Mixes lower, capitalised and upper case in one script. It also opens with the long word
  // conversation and closes with the short Conv, so the two spellings must be interchangeable
  // within one declaration.
  expectParses("def flag f conversation c check () Wait END Conv", hooks);
}

// The kinds of the items an action sees, numbered as the language's rules read.
TEST_F(GrammarTest, ItemsOfARuleIncludeItsOptionalAndRepeatedParts) {
  HookRecorder hooks;
  expectParses("CONV c CHECK (TRUE) WAIT INTERNAL i EXIT END CONV", hooks);
  const auto end = hooks.of(Hook::conversationDeclaration);
  // ASSERT stops the test here if the count is wrong; going on would index an empty vector below.
  ASSERT_EQ(end.size(), 1u);
  // The members appear as separate items of the declaration, not as one nested list. WAIT and EXIT
  // each become a body item and INTERNAL i an internal declaration, so six header items, three
  // members and two closing tokens give eleven kinds.
  EXPECT_EQ(end[0].kinds,
            (std::vector<int>{kTokenConv, kTokenIdent, kTokenCheck, kTokenLeftParen, kSymbolCondition, kTokenRightParen,
                              kSymbolBodyItem, kSymbolInternalDeclaration, kSymbolBodyItem, kTokenEnd, kTokenConv}));
  const auto members = hooks.of(Hook::conversationMember);
  // The member action runs once after each member and sees the rule as read so far. With six
  // header items the calls see 7, 8 and 9 items, and the closing END CONV is not among them yet.
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[2].kinds.size(), 9u);
  EXPECT_EQ(members[2].kinds.back(), kSymbolBodyItem);

  // The recorder still holds the calls of the CONV script. The count of one below holds because
  // that script contains no phrase.
  expectParses("PHRASE p(a, STRING b) WAIT END PHRASE", hooks);
  const auto phrase = hooks.of(Hook::phraseDeclaration);
  ASSERT_EQ(phrase.size(), 1u);
  // Parameters are flat too: for (a, STRING b) the name, the comma, the STRING keyword and the
  // second name each take a place of their own between the parentheses.
  EXPECT_EQ(phrase[0].kinds,
            (std::vector<int>{kTokenPhrase, kTokenIdent, kTokenLeftParen, kTokenIdent, kTokenComma, kTokenString,
                              kTokenIdent, kTokenRightParen, kSymbolBodyItem, kTokenEnd, kTokenPhrase}));
  // The name action runs as soon as the name is read, so it sees two items and nothing of the
  // parameter list.
  EXPECT_EQ(hooks.of(Hook::phraseName)[0].kinds, (std::vector<int>{kTokenPhrase, kTokenIdent}));
}

TEST_F(GrammarTest, ItemsOfStatementsAndExpressions) {
  HookRecorder hooks;
  expectParses("INITIAL x -= 2 CALLM ONCE a.b.m(1, LEAVE) ON EVENT e x++ ONCE TILL 3 TIMES END INITIAL", hooks);
  const auto assignment = hooks.of(Hook::assignment);
  ASSERT_EQ(assignment.size(), 1u);
  // The operator -= reaches the rule as two tokens, minus and assign, so the value is item 4 here,
  // while in a plain x = 2 it would be item 3.
  EXPECT_EQ(assignment[0].kinds, (std::vector<int>{kTokenIdent, kTokenMinus, kTokenAssign, kSymbolValue}));
  const auto method = hooks.of(Hook::methodCall);
  ASSERT_EQ(method.size(), 1u);
  // Each name and dot of the path a.b.m is an item of its own, so the position of the parenthesis
  // depends on the length of the path. The argument 1 has been reduced to a value, but LEAVE stays
  // a bare token.
  EXPECT_EQ(method[0].kinds,
            (std::vector<int>{kTokenCallm, kTokenOnce, kTokenIdent, kTokenDot, kTokenIdent, kTokenDot, kTokenIdent,
                              kTokenLeftParen, kSymbolValue, kTokenComma, kTokenLeave, kTokenRightParen}));
  // This action runs before the parenthesis: CALLM, ONCE, three names and two dots make seven
  // items.
  EXPECT_EQ(hooks.of(Hook::methodName)[0].kinds.size(), 7u);
  const auto onEvent = hooks.of(Hook::onEvent);
  ASSERT_EQ(onEvent.size(), 1u);
  // The condition e and the statement x++ are each reduced to one symbol. The 3 in TILL 3 TIMES
  // stays a number token and is not wrapped in an expression.
  EXPECT_EQ(onEvent[0].kinds, (std::vector<int>{kTokenOn, kTokenEvent, kSymbolEventCondition, kSymbolSimpleStatement,
                                                kTokenOnce, kTokenTill, kTokenNumber, kTokenTimes}));
}

TEST_F(GrammarTest, ActionsRunInRuleOrder) {
  HookRecorder hooks;
  expectParses("DEF FLAG a ARRAY [1 .. 2]", hooks);
  std::vector<Hook> order;
  for (const HookRecorder::Call& call : hooks.calls) order.push_back(call.hook);
  // Compares the complete list of twelve calls, so an additional action fails as well as a
  // misplaced one. Actions inside the array rule run while it is still being read, and each bound
  // is reduced as an expression before its own bound action. After that the calls go outwards,
  // from the flag declaration to the program.
  EXPECT_EQ(order,
            (std::vector<Hook>{Hook::programStart, Hook::arrayKeyword, Hook::arrayOpen, Hook::expression,
                               Hook::arrayLowerBound, Hook::expression, Hook::arrayUpperBound, Hook::flagDeclaration,
                               Hook::declaration, Hook::topDeclaration, Hook::programDeclaration, Hook::program}));
}

// A result set inside a rule is seen by the rule's later actions, and the
// rule's value becomes its item in the enclosing rule.
TEST_F(GrammarTest, ResultSlotCarriesThroughTheRule) {
  HookRecorder hooks;
  // Makes the recorder store 5 when isType runs and 61 when objectName runs. The two codes differ,
  // so a result that turned up in the wrong rule would be noticed.
  hooks.setCodes = {{Hook::isType, 5}, {Hook::objectName, 61}};
  expectParses("DEF OBJECT o BEGIN ATTR a END INITIAL IF (IS x STRING FLAG) END IF END INITIAL", hooks);
  // The condition hook has no code set for it, so the 5 it records must have been left in the slot
  // by isType, which ran earlier in the same rule.
  EXPECT_EQ(hooks.of(Hook::condition).back().resultCode, 5);
  // The 61 stored at the object's name must still be there after a member has been read and again
  // when the declaration is complete.
  EXPECT_EQ(hooks.of(Hook::objectAfterMember).back().resultCode, 61);
  EXPECT_EQ(hooks.of(Hook::objectDeclaration).back().resultCode, 61);
  // Wrappers pass the value of their single item on.
  EXPECT_EQ(hooks.of(Hook::declaration).front().resultCode, 61);
}

// The item kinds of each reduced condition or expression, in reduction order.
std::vector<std::vector<int>> reductions(const HookRecorder& hooks, Hook hook) {
  // Keeps just the item kinds and leaves out hook and result code, so the lists can be compared
  // directly with nested vectors.
  std::vector<std::vector<int>> found;
  for (const HookRecorder::Call& call : hooks.of(hook)) found.push_back(call.kinds);
  return found;
}

TEST_F(GrammarTest, PrecedenceAndAssociativity) {
  const std::vector<int> name = {kTokenIdent};
  // The kinds alone do not tell x > y from z > w. It is the place of each reduction in the list
  // that shows how the operands were grouped.
  const std::vector<int> comparison = {kSymbolExpression, kTokenGreater, kSymbolExpression};
  // An operator with two operands of the same symbol on both sides, for example condition AND
  // condition.
  auto binary = [](int symbol, int op) { return std::vector<int>{symbol, op, symbol}; };

  // NOT x > y AND z > w is (NOT (x > y)) AND (z > w).
  HookRecorder hooks;
  expectParses("INITIAL IF (NOT x > y AND z > w) END IF END INITIAL", hooks);
  // Operands are reduced before the operator that joins them, so the order reveals the tree. NOT
  // comes directly after the first comparison; if it covered the whole AND, both comparisons and
  // the AND would come before it.
  EXPECT_EQ(reductions(hooks, Hook::condition),
            (std::vector<std::vector<int>>{
                comparison, {kTokenNot, kSymbolCondition}, comparison, binary(kSymbolCondition, kTokenAnd)}));

  // a OR b AND c is a OR (b AND c).
  hooks = HookRecorder();
  expectParses("INITIAL IF (TRUE OR FALSE AND TRUE) END IF END INITIAL", hooks);
  // All three constants are reduced before either operator, and AND before OR. If OR bound as
  // tightly as AND, with grouping from the left, it would be reduced before the last TRUE.
  EXPECT_EQ(reductions(hooks, Hook::condition), (std::vector<std::vector<int>>{{kTokenTrue},
                                                                               {kTokenFalse},
                                                                               {kTokenTrue},
                                                                               binary(kSymbolCondition, kTokenAnd),
                                                                               binary(kSymbolCondition, kTokenOr)}));

  // a - b - c is (a - b) - c; a + b * c is a + (b * c).
  hooks = HookRecorder();
  expectParses("INITIAL x = a - b - c y = a + b * c END INITIAL", hooks);
  // The first minus is reduced before c is read, which shows grouping from the left; from the
  // right, three names would come before two minus signs. In the second statement all three names
  // come first, then the star, then the plus. The targets x and y do not appear, since an
  // assignment's left side is not reduced as an expression.
  EXPECT_EQ(reductions(hooks, Hook::expression),
            (std::vector<std::vector<int>>{
                name, name, binary(kSymbolExpression, kTokenMinus), name, binary(kSymbolExpression, kTokenMinus), name,
                name, name, binary(kSymbolExpression, kTokenStar), binary(kSymbolExpression, kTokenPlus)}));
}

// The reason is printed when a script is unexpectedly accepted, so the failure names the grammar
// rule that has become too loose.
struct Rejected {
  const char* source;
  const char* why;
};

TEST_F(GrammarTest, ScriptsThatMustNotParse) {
  // Many rows are near relatives of scripts in the accepted tables. CONV c CHECK () END CONV
  // parses, for example, while the row here leaves out the check clause. Changing the grammar on
  // purpose may mean moving a row from one side to the other.
  const Rejected cases[] = {
      {"ERROR END ERROR INITIAL END INITIAL", "INITIAL after ERROR"},
      {"ROOM a ROOM b END ROOM END ROOM", "rooms do not nest"},
      {"ROOM a INITIAL WAIT END ROOM", "an INITIAL part needs END INITIAL"},
      {"CONV c WAIT END CONV", "a conversation needs its check clause"},
      {"INITIAL IF (x) THEN WAIT END IF END INITIAL", "THEN takes one item and no END IF"},
      {"INITIAL CHINT OF c (1 2) END INITIAL", "a value needs a comma before it"},
      {"INITIAL f(1) END INITIAL", "a method call needs a path"},
      {"INITIAL x = -1 END INITIAL", "no unary minus"},
      {"PHRASE p LOCAL x = 1 END PHRASE WAIT", "statements only inside blocks"},
      {"INITIAL LOCAL x END INITIAL", "LOCAL only in conversations, phrases and choices"},
      {"DEF EXTERN FLAG e = 1", "no initial value for external flags"},
      {"DEF FLAG f GET \"a\" SET \"b\"", "bindings only for external flags"},
      {"DEF OBJECT o BEGIN userfunc f\nEND USERFUNC END", "no user functions among members"},
  };
  for (const Rejected& test : cases) {
    const ParseResult result = parse(test.source);
    // One error or more is enough, and neither its text nor its position is compared. A new row
    // should therefore be valid apart from the point its reason names, as an unrelated mistake
    // would satisfy the check too.
    EXPECT_GT(result.errors, 0) << test.why;
  }
}

}  // namespace
}  // namespace varn::test
