// The front end inside a whole compilation: the phase sequence started by the
// start rule, source copies, extract-strings copies and include files.
#include <gtest/gtest.h>

#include <filesystem>

#include "frontend_test_support.h"

namespace varn::test {
namespace {

const std::string kAllPhases =
    "Successfully Parsed.\nIdentification Passed\nSimplification Passed\nRestructuring Data...\nDone.\n"
    "Generating Code...\nDone.\n";

class CompilationTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
};

TEST_F(CompilationTest, EmptyScriptIsAValidProgram) {
  const RunResult run = compileSource("");
  EXPECT_EQ(run.output, kAllPhases + "0 warnings, 0 errors.\n");
  EXPECT_EQ(run.status, 0);
}

TEST_F(CompilationTest, ErrorsSkipThePhasesButTheStartRuleStillCloses) {
  const RunResult run = compileSource("DEF FLAG 5\n");
  EXPECT_EQ(run.output, "prog.a: Error! At 1 11 : Syntax Error.\n0 warnings, 1 error.\n");
}

TEST_F(CompilationTest, ErrorsInIncludedFilesNameThatFile) {
  writeFile("inc.a", "\nDEF FLAG $\n");
  const RunResult run = compileSource("#include \"inc.a\"\nDEF FLAG x\n");
  EXPECT_EQ(run.output, "Opening: inc.a\ninc.a: Error! At 2 11 : Syntax Error.\n0 warnings, 1 error.\n");
}

TEST_F(CompilationTest, SourceCopiesExistAndStayEmptyWithoutExtractStrings) {
  writeFile("inc.a", "DEF FLAG y\n");
  compileSource("#include \"inc.a\"\nDEF FLAG x\n");
  ASSERT_TRUE(std::filesystem::exists("prog.a_"));
  ASSERT_TRUE(std::filesystem::exists("inc.a_"));
  EXPECT_EQ(readFile("prog.a_"), "");
  EXPECT_EQ(readFile("inc.a_"), "");
}

TEST_F(CompilationTest, ExtractStringsCopiesTheDecodedText) {
  // Escape pairs are undone and every run of blanks and line feeds (a line
  // comment's own line feed included) becomes one blank; a string with a
  // byte 128..255 is replaced by its number.
  const std::string included = "DEF STRING FLAG s = \"Gr\xfc\xdf\" // 100%\n";
  const std::string main = "#include \"inc.a\"\r\n/* & */ DEF FLAG x ; !!\"note\"\n";
  writeFile("inc.a", included);
  const RunResult run = compileSource(main, {"-es"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(readFile("prog.a_"), "#include \"inc.a\" /* & */ DEF FLAG x ; !!\"note\" ");
  EXPECT_EQ(readFile("inc.a_"), "DEF STRING FLAG s = ~0~ // 100% \n");
  EXPECT_EQ(readFile("prog.txt"), "\n\n/***  prog.a  ***/\n\n\n/***  inc.a  ***/\n//  line 1\n0 \"Gr\xfc\xdf\"\n");
}

// With -comp_mode the numbers of the previous run are kept for the strings
// it knew; a new string takes the next free number.
TEST_F(CompilationTest, ExtractedStringNumbersSurviveTheNextCompilation) {
  compileSource(
      "DEF STRING FLAG a = \"\xe9"
      "a\"\nDEF STRING FLAG b = \"\xe9"
      "b\"\n",
      {"-es"});
  EXPECT_EQ(readFile("prog.a_"), "DEF STRING FLAG a = ~0~ DEF STRING FLAG b = ~1~ ");
  const RunResult run = compileSource(
      "DEF STRING FLAG c = \"\xe9"
      "c\"\nDEF STRING FLAG b = \"\xe9"
      "b\"\nDEF STRING FLAG a = \"\xe9"
      "a\"\n",
      {"-es", "-cm"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(readFile("prog.a_"), "DEF STRING FLAG c = ~2~ DEF STRING FLAG b = ~1~ DEF STRING FLAG a = ~0~ ");
  EXPECT_EQ(readFile("prog.txt"),
            "\n\n/***  prog.a  ***/\n//  line 1\n2 \"\xe9"
            "c\"\n//  line 2\n1 \"\xe9"
            "b\"\n"
            "//  line 3\n0 \"\xe9"
            "a\"\n");
}

// The string list is written even when the script has errors.
TEST_F(CompilationTest, ExtractedStringsAreListedAfterErrors) {
  const RunResult run = compileSource("DEF STRING FLAG a = \"\xe9\"\nDEF FLAG = 3\n", {"-es"});
  EXPECT_EQ(run.output, "prog.a: Error! At 2 11 : Syntax Error.\n0 warnings, 1 error.\n");
  EXPECT_EQ(readFile("prog.txt"), "\n\n/***  prog.a  ***/\n//  line 1\n0 \"\xe9\"\n");
}

// The script `make demo` compiles stays valid.
TEST_F(CompilationTest, ExampleQuestCompilesCleanly) {
  std::filesystem::copy(VARN_EXAMPLES_DIR, ".", std::filesystem::copy_options::recursive);
  const RunResult run = compile({"quest.a"});
  EXPECT_EQ(run.output, "Opening: quest_items.a\n" + kAllPhases + "0 warnings, 0 errors.\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(readFile("UserFunc.Inc").find("    case Heal_:\n"), std::string::npos);
}

// The limits end the run from inside the parser or the lexer.
TEST_F(CompilationTest, LimitsEndTheRunWhileParsing) {
  RunResult run = compileSource("DEF FLAG 5\nDEF CONST 7\n", {"-me", "1"});
  EXPECT_EQ(run.output, "prog.a: Error! At 1 11 : Syntax Error.\nMaximim number of errors of 1 reached. Aborting...\n");
  EXPECT_EQ(run.status, 2);

  run = compileSource("#include \"a.a\"\n#include \"b.a\"\n", {"-mw", "2"});
  EXPECT_EQ(run.output,
            "Opening: a.a\nprog.a: Warning! At 1 15 : File not found: a.a\n"
            "Opening: b.a\nprog.a: Warning! At 2 15 : File not found: b.a\n"
            "Maximim number of warnings of 2 reached. Aborting...\n");
  EXPECT_EQ(run.status, 1);
}

TEST_F(CompilationTest, UnreadableInputEndsTheRunBeforeUserFuncInc) {
  const RunResult run = compile({"missing.a"});
  EXPECT_EQ(run.status, 5);
  EXPECT_FALSE(std::filesystem::exists("UserFunc.Inc"));
  EXPECT_FALSE(std::filesystem::exists("missing.a_"));
}

TEST_F(CompilationTest, HelpStopsBeforeTheFrontEnd) {
  const RunResult run = compile({"-h", "prog.a"});
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(std::filesystem::exists("UserFunc.Inc"));
}

}  // namespace
}  // namespace varn::test
