// Syntax-error recovery: going back to the last checkpoint with the parser's
// stacks as they were, going on from the start state, giving up after more
// than 30 error steps in a row (the lexer stops with the parser), and the
// bounded parser stacks.
#include <gtest/gtest.h>

#include "compiler/frontend/parser.h"
#include "compiler/frontend/parser_engine.h"
#include "compiler/frontend/token_codes.h"
#include "frontend_test_support.h"

namespace varn::test {
namespace {

class RecoveryTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
};

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The error at 5 drops the next token (EXIT) too, and parsing resumes after
// the last complete body item, WAIT, with the stacks as they were there.
TEST_F(RecoveryTest, ResumesAfterTheLastCompleteBodyItem) {
  HookRecorder hooks;
  const ParseResult result = parse("CONV c CHECK () WAIT 5 EXIT ENABLE d END CONV", hooks);
  EXPECT_TRUE(result.accepted);
  EXPECT_EQ(result.output, "prog.a: Error! At 1 23 : Syntax Error.\n");
  const auto conversation = hooks.of(Hook::conversationDeclaration);
  ASSERT_EQ(conversation.size(), 1u);
  EXPECT_EQ(conversation[0].kinds,
            (std::vector<int>{kTokenConv, kTokenIdent, kTokenCheck, kTokenLeftParen, kTokenRightParen, kSymbolBodyItem,
                              kSymbolBodyItem, kTokenEnd, kTokenConv}));
  EXPECT_EQ(hooks.of(Hook::conversationMember).size(), 2u);
  EXPECT_EQ(hooks.of(Hook::enableKeyword).size(), 1u);
}

// The checkpoint inside a nested construct: the error in the phrase of an
// object resumes inside that phrase, and the object is still completed.
TEST_F(RecoveryTest, CheckpointInsideNestedDeclarations) {
  HookRecorder hooks;
  const ParseResult result = parse("DEF OBJECT o BEGIN PHRASE p WAIT ) ) REPEAT END PHRASE ATTR a END", hooks);
  EXPECT_TRUE(result.accepted);
  EXPECT_EQ(result.errors, 1);
  const auto phrase = hooks.of(Hook::phraseDeclaration);
  ASSERT_EQ(phrase.size(), 1u);
  EXPECT_EQ(phrase[0].kinds,
            (std::vector<int>{kTokenPhrase, kTokenIdent, kSymbolBodyItem, kSymbolBodyItem, kTokenEnd, kTokenPhrase}));
  EXPECT_EQ(hooks.of(Hook::objectDeclaration).size(), 1u);
  EXPECT_EQ(hooks.of(Hook::objectMember).size(), 2u);
}

// Cells of finished rules are reused; the runs still open, and those the
// checkpoints go back to, must read the same however often that happens.
// Declarations with and without errors, repeated, see the same items as
// each alone, and the program sees every declaration.
TEST_F(RecoveryTest, ReusedItemCellsLeaveOpenRunsIntact) {
  const std::string clean =
      "ROOM r DEF FLAG f CONV c CHECK () END CONV INITIAL f = 1 ENTER r END INITIAL END ROOM\n"
      "SECTION s CHECK (x == 1) DEF FLAG f SECTION CHECK (TRUE) END SECTION END SECTION\n";
  const std::string faulty =  // two errors, each resumed inside its declaration
      "CONV c CHECK () WAIT 5 EXIT ENABLE d END CONV\n"
      "DEF OBJECT o BEGIN PHRASE p WAIT ) ) REPEAT END PHRASE ATTR a END\n";
  HookRecorder cleanHooks;
  HookRecorder faultyHooks;
  ASSERT_EQ(parse(clean, cleanHooks).errors, 0);
  ASSERT_EQ(parse(faulty, faultyHooks).errors, 2);
  for (HookRecorder* alone : {&cleanHooks, &faultyHooks}) {
    ASSERT_EQ(alone->calls.front().hook, Hook::programStart);
    ASSERT_EQ(alone->calls.back().hook, Hook::program);
    alone->calls.erase(alone->calls.begin());  // the program's own hooks come once
    alone->calls.pop_back();
  }

  constexpr int kUnits = 100;
  std::string source;
  std::vector<HookRecorder::Call> expected = {{Hook::programStart, {}, 0}};
  for (int i = 0; i < kUnits; ++i) {
    const bool withErrors = i % 10 == 0;  // 20 errors in all, below the limit
    source += withErrors ? faulty : clean;
    const auto& calls = withErrors ? faultyHooks.calls : cleanHooks.calls;
    expected.insert(expected.end(), calls.begin(), calls.end());
  }
  HookRecorder hooks;
  const ParseResult result = parse(source, hooks);
  EXPECT_TRUE(result.accepted);
  EXPECT_EQ(result.errors, 20);
  ASSERT_EQ(hooks.calls.size(), expected.size() + 1);
  std::size_t declarations = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(hooks.calls[i].hook, expected[i].hook) << i;
    // The program's run holds every top declaration read so far.
    const std::vector<int> kinds = expected[i].hook == Hook::programDeclaration
                                       ? std::vector<int>(++declarations, kSymbolTopDeclaration)
                                       : expected[i].kinds;
    ASSERT_EQ(hooks.calls[i].kinds, kinds) << i << " " << hookName(expected[i].hook);
  }
  EXPECT_EQ(hooks.calls.back().hook, Hook::program);
  EXPECT_EQ(hooks.calls.back().kinds, std::vector<int>(std::size_t{2} * kUnits, kSymbolTopDeclaration));
  EXPECT_LT(result.peakItemCells * 4, result.itemCells);
}

// Between top-level declarations nothing is lost: the token after the bad
// one is read from the start state, so the next declaration parses.
TEST_F(RecoveryTest, StartStateGoesOnWithTheNextToken) {
  HookRecorder hooks;
  const ParseResult result = parse("5 DEF FLAG f", hooks);
  EXPECT_TRUE(result.accepted);
  EXPECT_EQ(result.output, "prog.a: Error! At 1 2 : Syntax Error.\n");
  EXPECT_EQ(hooks.of(Hook::flagDeclaration).size(), 1u);

  // Inside a declaration the replacing token goes too: DEF of the second
  // declaration is dropped, the rest fails from the start state, and the
  // third declaration parses.
  HookRecorder more;
  const ParseResult inside = parse("DEF FLAG 5 DEF FLAG g DEF FLAG h", more);
  EXPECT_TRUE(inside.accepted);
  EXPECT_EQ(inside.errors, 1);
  EXPECT_EQ(more.of(Hook::flagDeclaration).size(), 1u);
}

// A bad token after the closing INITIAL block comes after the program's
// blocks, not in the start state: the token after it (EXIT) is dropped too,
// and parsing resumes after WAIT, the last statement of the block.
TEST_F(RecoveryTest, AfterTheClosingBlocksTheNextTokenIsDroppedToo) {
  HookRecorder hooks;
  const ParseResult result = parse("INITIAL WAIT END INITIAL 5 EXIT END INITIAL", hooks);
  EXPECT_TRUE(result.accepted);
  EXPECT_EQ(result.output, "prog.a: Error! At 1 27 : Syntax Error.\n");
  const auto block = hooks.of(Hook::initialBlock);
  ASSERT_FALSE(block.empty());
  EXPECT_EQ(block.back().kinds, (std::vector<int>{kTokenInitial, kSymbolStatement, kTokenEnd, kTokenInitial}));
  EXPECT_EQ(hooks.of(Hook::initialBlockStatement).size(), 1u);
}

TEST_F(RecoveryTest, GivesUpAfterMoreThanThirtyErrorStepsInARow) {
  // In the start state every token is an error step: 30 are survived...
  ParseResult result = parse(repeated("5 ", 30) + "!!\"still scanning\" DEF FLAG f");
  EXPECT_TRUE(result.accepted);
  EXPECT_FALSE(result.gaveUp);
  EXPECT_EQ(result.output, "prog.a: Error! At 1 2 : Syntax Error.\nstill scanning\n");

  // ...the 31st ends the parse, and the lexer stops with it.
  result = parse(repeated("5 ", 31) + "!!\"never printed\" \"unterminated");
  EXPECT_TRUE(result.gaveUp);
  EXPECT_FALSE(result.accepted);
  EXPECT_FALSE(result.phasesRan);
  EXPECT_EQ(result.output, "prog.a: Error! At 1 2 : Syntax Error.\n");

  // Inside a declaration every other token is dropped: 61 tokens make 31 steps.
  result = parse("PHRASE p " + repeated("5 ", 60) + "!!\"go on\" END PHRASE");
  EXPECT_TRUE(result.accepted);
  EXPECT_EQ(result.output, "prog.a: Error! At 1 11 : Syntax Error.\ngo on\n");
  result = parse("PHRASE p " + repeated("5 ", 61) + "!!\"stopped\" END PHRASE");
  EXPECT_TRUE(result.gaveUp);
  EXPECT_EQ(result.output, "prog.a: Error! At 1 11 : Syntax Error.\n");
}

TEST_F(RecoveryTest, ASuccessfulStepResetsTheCount) {
  // 20 bad tokens, a good declaration, 20 more: never 31 in a row.
  const ParseResult result = parse(repeated("5 ", 20) + "DEF FLAG f " + repeated("5 ", 20));
  EXPECT_TRUE(result.accepted);
  EXPECT_FALSE(result.gaveUp);
}

TEST_F(RecoveryTest, DeepNestingWithinTheStackLimitParses) {
  const int depth = 3000;
  const ParseResult parens = parse("INITIAL x = " + repeated("(", depth) + "1" + repeated(")", depth) + " END INITIAL");
  EXPECT_TRUE(parens.accepted);
  EXPECT_EQ(parens.output, "");
  const ParseResult ifs = parse("INITIAL " + repeated("IF (x > 0) ", 1000) + repeated("END IF ", 1000) + "END INITIAL");
  EXPECT_TRUE(ifs.accepted);
  EXPECT_EQ(ifs.output, "");
}

// Nesting beyond the stacks' capacity is reported with system message 406,
// which ends the run; the stacks never overflow.
TEST_F(RecoveryTest, DeeperNestingIsReportedAndEndsTheRun) {
  const int depth = static_cast<int>(engine::stackLimit()) + 10;
  const RunResult run =
      compileSource("INITIAL x = " + repeated("(", depth) + "1" + repeated(")", depth) + " END INITIAL\n");
  EXPECT_EQ(run.status, 5);
  const std::string memory = " :  Not enough memory to process input file.\n\n";
  const std::string aborted =
      " :  Previous maximum severity errors prevent further processing.\n\tCompilation aborted.\n\n";
  ASSERT_NE(run.output.find(memory), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(aborted), std::string::npos) << run.output;
  EXPECT_EQ(run.output.rfind("prog.a: Error! At 1 ", 0), 0u);
  EXPECT_EQ(run.output.find("errors."), std::string::npos);  // the run ended before the summary
}

}  // namespace
}  // namespace varn::test
