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

TEST_F(CompilationTest, ExtractStringsCopiesTheScannedText) {
  const std::string included = "DEF STRING FLAG s = \"Gr\xfc\xdf\" // 100%\n";
  const std::string main = "#include \"inc.a\"\r\n/* & */ DEF FLAG x ; !!\"note\"\n";
  writeFile("inc.a", included);
  const RunResult run = compileSource(main, {"-es"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(readFile("prog.a_"), "#include \"inc.a\"\n/* & */ DEF FLAG x ; !!\"note\"\n");
  EXPECT_EQ(readFile("inc.a_"), included + "\n");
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
