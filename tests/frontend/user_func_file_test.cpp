// "UserFunc.Inc": the case block of each user function, the prologue and
// epilogue, and the file's life in a compilation.
#include "compiler/frontend/user_func_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "compiler/frontend/source_encoding.h"
#include "frontend_test_support.h"

namespace varn::test {
namespace {

// Compares the generated UserFunc.Inc, byte for byte, with text spelled out here. The block tests
// call formatUserFuncBlock directly on one function's source, in the encoded form that this helper
// makes. The compilation tests run a whole script and read the file back, expecting the prologue,
// the blocks in source order, the epilogue and then the flag glue. The last tests cover runs that
// recover from an error, give up, or cannot create the file.
std::string encoded(std::string_view text) {
  std::string out;
  for (const char c : text) encodeSourceByte(static_cast<unsigned char>(c), out);
  return out;
}

// The name in the first include is the output base name, here prog. P and PS read a parameter as a
// number or as a text, and the defines in the blocks are built on them.
const std::string kPrologue =
    "#include \"prog.h\"\n"
    "#define P( num ) Parms[ num ].ToInt()\n"
    "#define PS( num ) Parms[ num ].ToStr()\n"
    "#define Res LastUserFuncResult\n"
    "#define Return(x) LastUserFuncResult = x;\n"
    "#define ATTR(x) GetIntAttr(0, #x)\n"
    "#define HAS_ATTR(x) HasAttr(0, #x)\n"
    "#define SET_ATTR(x, y) SetIntAttr(0, #x, y)\n"
    "#define ATTRS(x) GetStringAttr(0, #x)\n"
    "#define SET_ATTRS(x, y) SetStringAttr(0, #x, y)\n"
    "#include \"intstrp.h\"\n"
    "\n"
    "void UserFunc(short IDCode, short ParmCount, IntStrPair *Parms, IntStrPair &LastUserFuncResult)\n"
    "{\n"
    "  Res = 0;\n"
    "  switch (IDCode)\n"
    "  {\n";

// Closes the switch and the function opened by the prologue, so a file without it is not complete
// C++.
const std::string kEpilogue =
    "    default:\n"
    "      {\n"
    "        ErrorMessage(\"Unknown\", erCompiler, \"Error in UserFunc: unknown IDCode %i\\n\", IDCode);\n"
    "        Res = 0;\n"
    "        break;\n"
    "      }\n"
    "  }\n"
    "\n"
    "}\n"
    "#undef P\n"
    "#undef PS\n"
    "#undef Res\n";

// What a whole compilation appends after the epilogue for a script without
// external flags.
const std::string kEmptyGlue =
    "\n//Warning!!! All variables mentioned here should be declared somewhere.\n"
    "\nvoid InitExternalFlagsA()\n{\n}\n"
    "\nvoid RestoreExternalFlagsA()\n{\n}\n";

const std::string kHealSource =
    "userfunc Heal(INT amount, STRING who)\n"
    "  Res = amount;\n"
    "END USERFUNC";

// Parameters are numbered from 0 in list order: amount is an INT and becomes P(0), who is a STRING
// and becomes PS(1). The undefs keep these names from reaching the next case block. The body is
// copied with its own line end, and the empty line after it is added because there is a parameter
// list.
const std::string kHealBlock =
    "    case Heal_:\n"
    "      {\n"
    "        #define amount P(0)\n"
    "        #define who PS(1)\n"
    "\n"
    "  Res = amount;\n"
    "\n"
    "        #undef amount\n"
    "        #undef who\n"
    "        break;\n"
    "      }\n";

TEST(UserFuncBlock, HealExample) {
  const UserFuncBlock block = formatUserFuncBlock(kHealSource);
  EXPECT_EQ(block.text, kHealBlock);
  EXPECT_EQ(block.name, "Heal");
  EXPECT_EQ(block.parameterCount, 2);
}

TEST(UserFuncBlock, ParameterListShapes) {
  struct Case {
    std::string source;
    std::string block;
    int parameters;
  };
  const Case cases[] = {
      // No list: no defines, no undefs, neither empty line.
      {"userfunc Tick\n  x++;\nEND USERFUNC", "    case Tick_:\n      {\n  x++;\n        break;\n      }\n", 0},
      // An empty list: both empty lines, nothing between.
      {"userfunc Tick()\n  x++;\nEND USERFUNC", "    case Tick_:\n      {\n\n  x++;\n\n        break;\n      }\n", 0},
      // FLAG is an integer parameter; blanks and tabs around names and commas.
      {"UserFunc\n\tSet ( flag  f ,\tString\ts , int i )\t\nbody;\n  END USERFUNC",
       "    case Set_:\n      {\n        #define f P(0)\n        #define s PS(1)\n        #define i P(2)\n\nbody;\n  \n"
       "        #undef f\n        #undef s\n        #undef i\n        break;\n      }\n",
       3},
  };
  // In the last case the two blanks before END USERFUNC belong to the body, so they stay in the
  // block and the added line end follows them. The blanks and the line end after the closing
  // parenthesis are dropped.
  for (const Case& test : cases) {
    const UserFuncBlock block = formatUserFuncBlock(test.source);
    EXPECT_EQ(block.text, test.block) << test.source;
    EXPECT_EQ(block.parameterCount, test.parameters) << test.source;
  }
}

TEST(UserFuncBlock, HighBytesComeBackUnchanged) {
  // Encoding turns byte 0xFC (252) into & and m, since 252 + 113 - 256 = 109, and the percent sign
  // into %#. The block must hold the original bytes again, not these pairs.
  const std::string body = "  Say(\"Gr\xfc\xdf Gott 100%\");\n";
  const UserFuncBlock block = formatUserFuncBlock(encoded("userfunc Greet\n" + body + "END USERFUNC"));
  EXPECT_EQ(block.text, "    case Greet_:\n      {\n" + body + "        break;\n      }\n");
}

TEST(UserFuncFileTexts, PrologueAndEpilogue) {
  EXPECT_EQ(userFuncPrologue("prog"), kPrologue);
  EXPECT_EQ(std::string(kUserFuncEpilogue), kEpilogue);
}

class UserFuncCompilationTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
};

TEST_F(UserFuncCompilationTest, HealExampleInAWholeCompilation) {
  // kHealSource has no line end of its own, so one is added to make it a whole script.
  const RunResult run = compileSource(kHealSource + "\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(readFile("UserFunc.Inc"), kPrologue + kHealBlock + kEpilogue + kEmptyGlue);
}

// Gives the block of a function written without a parameter list, so it has no defines and no
// empty lines around the body.
std::string blockWithoutParameters(const std::string& name, const std::string& body) {
  return "    case " + name + "_:\n      {\n" + body + "        break;\n      }\n";
}

TEST_F(UserFuncCompilationTest, BlocksInSourceOrderWithIncludesExpanded) {
  writeFile("lib.a", "userfunc B\nb;\nEND USERFUNC\n");
  // lib.a is included twice on purpose: its function is compiled both times, so block B appears
  // twice between A and C.
  compileSource("userfunc A\na;\nEND USERFUNC\n#include \"lib.a\"\n#include \"lib.a\"\nuserfunc C\nc;\nEND USERFUNC\n");
  EXPECT_EQ(readFile("UserFunc.Inc"), kPrologue + blockWithoutParameters("A", "a;\n") +
                                          blockWithoutParameters("B", "b;\n") + blockWithoutParameters("B", "b;\n") +
                                          blockWithoutParameters("C", "c;\n") + kEpilogue + kEmptyGlue);
}

TEST_F(UserFuncCompilationTest, OutputBaseNameInThePrologue) {
  compileSource("", {"-of", "game"});
  // The include line takes 18 characters with its line end, so the first 20 also show that the
  // defines follow directly.
  EXPECT_EQ(readFile("UserFunc.Inc").substr(0, 20), "#include \"game.h\"\n#d");
}

TEST_F(UserFuncCompilationTest, EpilogueAlsoAfterErrorsButNotAfterGivingUp) {
  // A syntax error: the start rule is still reduced, so the file is closed properly.
  compileSource("DEF FLAG 5\nuserfunc A\na;\nEND USERFUNC\n");
  std::string text = readFile("UserFunc.Inc");
  // Only the end of the file is compared, so the test does not depend on which blocks survive the
  // recovery.
  const std::string ending = kEpilogue + kEmptyGlue;
  ASSERT_GE(text.size(), ending.size());
  EXPECT_EQ(text.substr(text.size() - ending.size()), ending);

  // Too many errors in a row: the parser gives up before the end, no epilogue.
  std::string garbage = "PHRASE p\n";
  // Inside a phrase every other bad token is dropped by recovery, so 80 tokens make about 40 error
  // steps, well over the 30 allowed in a row.
  for (int i = 0; i < 80; ++i) garbage += "5 ";
  compileSource("userfunc A\na;\nEND USERFUNC\n" + garbage + "\nuserfunc B\nb;\nEND USERFUNC\n");
  // Block A was written before the parser stopped and stays in the file. B comes after that point,
  // so neither it nor the glue is there.
  EXPECT_EQ(readFile("UserFunc.Inc"), kPrologue + blockWithoutParameters("A", "a;\n"));
}

TEST_F(UserFuncCompilationTest, FileThatCannotBeCreatedEndsTheRun) {
  // A directory of the same name makes creating the file fail. The script has no user function,
  // which shows that the file is created in any case, and the position 1 1 shows that this happens
  // before any of the source is read.
  std::filesystem::create_directory("UserFunc.Inc");
  const RunResult run = compileSource("DEF FLAG a\n");
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.output, "prog.a: Fatal Error! At 1 1 : Unable to create \"UserFunc.Inc\".\n");
}

}  // namespace
}  // namespace varn::test
