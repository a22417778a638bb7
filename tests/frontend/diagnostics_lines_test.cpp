// Malformed scripts and the exact lines a compilation prints for them: the
// syntax-assist messages at each grammar position, lexical errors, missing
// includes, and the suppression of further errors within one declaration.
#include <gtest/gtest.h>

#include "frontend_test_support.h"

namespace varn::test {
namespace {

// Compiles malformed scripts and compares the whole captured output with the expected text, so a
// missing, extra or reordered line fails a test. Expected text is put together from the diagnostic
// format built here, always for prog.a, followed by the closing tally. A table covers one syntax
// error per script, while separate tests cover recovery, lexical errors, missing includes and
// output order. Scripts go through compileSource, which writes prog.a into the working directory
// that the fixture has switched to, so the fixture must be alive first.
std::string errorLine(int line, int column, const std::string& message) {
  return "prog.a: Error! At " + std::to_string(line) + " " + std::to_string(column) + " : " + message + "\n";
}

// The closing tally uses the singular for a count of one. Tests that expect other counts spell out
// their own line, such as "2 errors." or "1 warning".
const std::string kOneError = "0 warnings, 1 error.\n";

// The column is the one just past the last character of the offending token. In "DEF OBJECT 7" the
// 7 stands in column 12 and the row says 13; a longer token such as INITIAL in columns 17 to 23
// gives 24.
struct Case {
  const char* source;
  int line;
  int column;
  const char* message;
};

// Each script stops at one token; the message is the syntax assist on top
// of the stack there.
const Case kSyntaxAssists[] = {
    {"DEF OBJECT 7", 1, 13, "identifier expected."},
    {"DEF CONST 5", 1, 12, "identifier expected."},
    {"SECTION 5", 1, 10, "check clause expected here."},
    {"SECTION CHECK x", 1, 16, "( expected."},
    {"SECTION CHECK (x == 1 DEF FLAG f", 1, 26, ") expected."},
    {"SECTION CHECK () DEF FLAG f END 5", 1, 34, "END SECTION expected."},
    {"CONV 5", 1, 7, "identifier expected."},
    {"CONV c 5", 1, 9, "check clause expected here."},
    {"CONV c CHECK () WAIT END 5", 1, 27, "END CONVERSATION expected."},
    {"PHRASE 5", 1, 9, "identifier expected."},
    {"PHRASE p WAIT END 5", 1, 20, "END PHRASE expected."},
    {"CHOICE c END 5", 1, 15, "END CHOICE expected."},
    {"ROOM 5", 1, 7, "identifier expected."},
    {"INITIAL WAIT END 5", 1, 19, "END INITIAL expected."},
    {"ERROR END 5", 1, 12, "END ERROR expected."},
    {"ERROR END ERROR INITIAL END INITIAL", 1, 24, "Syntax Error."},
    {"INITIAL IF x", 1, 13, "( expected."},
    {"INITIAL IF (x > 1) WAIT END 5", 1, 30, "END IF expected."},
    {"INITIAL SWITCH (x) WHEN 1: EXIT END INITIAL", 1, 44, "END SWITCH expected."},
    {"INITIAL SWITCH (x) WHEN 1 5", 1, 28, "':' expected."},
    {"INITIAL FOR (i 5", 1, 17, "'=' expected."},
    {"INITIAL FOR (i = 1, x > 1 5", 1, 28, "',' expected."},
    {"INITIAL FOR (, TRUE, ) END 5", 1, 29, "END FOR expected."},
    {"INITIAL RETURN )", 1, 17, "some value should be placed here."},
    {"INITIAL CHINT 5", 1, 16, "OF expected."},
    {"INITIAL CHINT OF 5", 1, 19, "identifier expected."},
    {"INITIAL CHINT OF c 5", 1, 21, "( expected."},
    {"INITIAL PRINT 5", 1, 16, "( expected."},
    {"INITIAL PRINT ()", 1, 17, "some value should be placed here."},
    {"INITIAL USERCH (1 2", 1, 20, "',' expected."},
    {"INITIAL USERCH (1, )", 1, 21, "expression expected."},
    {"INITIAL x = SOLVE (,", 1, 21, "expression expected."},
    {"INITIAL x = SOLVE (a b", 1, 23, "',' expected."},
    {"INITIAL x = STR 5", 1, 18, "( expected."},
    {"INITIAL NEXT 5", 1, 15, "NEXT CONV expected."},
    {"INITIAL ENABLE 5", 1, 17, "Name of Conversation expected here."},
    {"INITIAL CALL 5", 1, 15, "identifier expected."},
    {"INITIAL o.COPY 5", 1, 17, "identifier expected."},
    {"INITIAL i OF 5", 1, 15, "identifier expected."},
    {"INITIAL o.m 5", 1, 14, "Syntax Error."},
    {"INITIAL IF (x IN 5", 1, 19, "[ expected."},
    {"DEF FLAG a ARRAY 5", 1, 19, "[ expected."},
    {"DEF FLAG a ARRAY [1 5", 1, 22, "\"..\" expected."},
    {"DEF FLAG a ARRAY [1 .. 2 5", 1, 27, "] expected."},
    {"PHRASE p LOCAL 5", 1, 17, "identifier expected."},
    {"PHRASE p INTERNAL x = ,", 1, 24, "expression expected."},
    {"DEF FLAG $x", 1, 11, "Syntax Error."},
    {"DEF FLAG f\n\n  DEF 5", 3, 8, "Syntax Error."},
};

// GoogleTest builds a new fixture for each test, so include files written by one test are gone
// before the next one starts.
class DiagnosticLinesTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
};

TEST_F(DiagnosticLinesTest, SyntaxAssistAtEachPosition) {
  // All rows share one scratch directory, and each run overwrites prog.a. The checks are EXPECT,
  // not ASSERT, so one bad row does not hide the rows after it, and the streamed source tells
  // which row failed.
  for (const Case& test : kSyntaxAssists) {
    const RunResult run = compileSource(test.source);
    EXPECT_EQ(run.output, errorLine(test.line, test.column, test.message) + kOneError) << test.source;
    EXPECT_EQ(run.status, 0) << test.source;  // syntax errors do not change the exit status
  }
}

TEST_F(DiagnosticLinesTest, OneErrorPerDeclarationThenReportedAgain) {
  const RunResult run = compileSource("CONV c CHECK () WAIT 5 5 5 5 END CONV\nDEF CONST 7\n");
  EXPECT_EQ(run.output,
            errorLine(1, 23, "Syntax Error.") + errorLine(2, 12, "identifier expected.") + "0 warnings, 2 errors.\n");
}

TEST_F(DiagnosticLinesTest, LexicalErrorHidesTheSyntaxErrorItCauses) {
  const RunResult run = compileSource("DEF FLAG ! x\n");
  // The lexer's message already ends in a line feed and errorLine adds another, hence the blank
  // line before the tally. No "identifier expected." line may follow, although the name after FLAG
  // did not arrive as expected.
  EXPECT_EQ(run.output,
            errorLine(1, 11, " SYNTAX ERROR while lexing character \" \" after seeing \"!\".\n") + kOneError);
  // Unlike a syntax error, which leaves the status at 0, a lexical error makes the run end with 2.
  EXPECT_EQ(run.status, 2);
}

TEST_F(DiagnosticLinesTest, MissingIncludeIsAWarning) {
  // The directive is 17 characters long, so the warning is placed at column 18. A warning alone
  // does not hold back the later phases, so their progress lines are expected in full before the
  // tally.
  const RunResult run = compileSource("#include \"nope.a\"\nDEF FLAG f\n");
  EXPECT_EQ(run.output,
            "Opening: nope.a\n"
            "prog.a: Warning! At 1 18 : File not found: nope.a\n"
            "Successfully Parsed.\nIdentification Passed\nSimplification Passed\nRestructuring Data...\nDone.\n"
            "Generating Code...\nDone.\n"
            "1 warning, 0 errors.\n");
  EXPECT_EQ(run.status, 0);
}

// Lexer output and parser diagnostics come out in the order of the source.
TEST_F(DiagnosticLinesTest, LexerAndParserOutputInterleave) {
  writeFile("inc.a", "!!\"second\"\n! x\n");
  const RunResult run = compileSource("DEF FLAG 5\n!!\"first\"\n#include \"inc.a\"\n!!\"third\"\n");
  EXPECT_EQ(run.output, errorLine(1, 11, "Syntax Error.") +
                            "first\n"
                            "Opening: inc.a\n"
                            "second\n"
                            "inc.a: Error! At 2 2 :  SYNTAX ERROR while lexing character \" \" after seeing \"!\".\n\n"
                            "third\n"
                            "0 warnings, 2 errors.\n");
  // One syntax error and one lexical error are counted together, but it takes the lexical one to
  // give status 2.
  EXPECT_EQ(run.status, 2);
}

}  // namespace
}  // namespace varn::test
