// Input no one writes by hand: names, strings, lines and user-function bodies
// far past every buffer, one huge line, NUL and undecodable bytes, expressions
// nested past what the passes recurse over. Each gives a clear diagnostic or
// compiles, and never a crash or a line with a NUL.
#include <gtest/gtest.h>

#include <string>

#include "frontend_test_support.h"

namespace varn::test {
namespace {

class HostileInputTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
};

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(HostileInputTest, OverlongNamesAndStringsAreCutWithAWarning) {
  const std::string name(100000, 'N');
  const std::string text(300000, 's');
  const RunResult run =
      compileSource("DEF FLAG " + name + " = 1\nDEF STRING FLAG p = \"" + text + "\"\nROOM r\n CONV c CHECK (" + name +
                    " == 1)\n  PRINT (\"" + text + "\")\n END CONV\nEND ROOM\n");
  EXPECT_NE(run.output.find("Warning! At 2 4 : Name longer than 51 characters, cut: NNNN"), std::string::npos);
  EXPECT_NE(run.output.find("Warning! At 3 5 : String longer than 1023 characters, cut: ssss"), std::string::npos);
  EXPECT_TRUE(endsWith(run.output, "4 warnings, 0 errors.\n")) << run.output.substr(0, 300);
  EXPECT_EQ(run.status, 0);
  // Each diagnostic line is cut, not the whole name or string repeated.
  EXPECT_LT(run.output.size(), 10000u);
}

TEST_F(HostileInputTest, LongUserFunctionBodyIsCopiedWhole) {
  std::string body;
  for (int i = 0; i < 20000; ++i) body += "  x = " + std::to_string(i) + "; // E EE EEE END\n";
  const RunResult run = compileSource("userfunc Big(INT a)\n" + body + "END USERFUNC\nDEF FLAG q\n");
  EXPECT_TRUE(endsWith(run.output, "0 warnings, 0 errors.\n")) << run.output.substr(0, 300);
  const std::string file = readFile("UserFunc.Inc");
  EXPECT_NE(file.find("  x = 0; // E EE EEE END\n"), std::string::npos);
  EXPECT_NE(file.find("  x = 19999; // E EE EEE END\n"), std::string::npos);
}

TEST_F(HostileInputTest, OneHugeLine) {
  // Five million blanks, then a declaration: positions keep counting.
  RunResult run = compileSource(std::string(5000000, ' ') + "DEF FLAG 5\n");
  EXPECT_EQ(run.output, "prog.a: Error! At 1 5000011 : Syntax Error.\n0 warnings, 1 error.\n");

  std::string line;
  for (int i = 0; i < 5000; ++i) line += "DEF FLAG f" + std::to_string(i) + " = " + std::to_string(i) + " ";
  run = compileSource(line);
  EXPECT_TRUE(endsWith(run.output, "0 warnings, 0 errors.\n")) << run.output.substr(0, 300);
}

TEST_F(HostileInputTest, NulAndUndecodableBytesGiveDiagnosticsWithoutNul) {
  struct Case {
    std::string source;
    std::string output;
  };
  const Case cases[] = {
      {std::string("DEF FLAG a\0 = 1\n", 16), "prog.a: Error! At 1 12 : Syntax Error.\n0 warnings, 1 error.\n"},
      {std::string("DEF FLAG a = \"x\0y\"\n", 19),
       "prog.a: Error! At 1 16 :  SYNTAX ERROR while lexing character \"\" after seeing \"\"x\".\n\n"
       "prog.a: Error! At 2 1 :  SYNTAX ERROR while lexing character \"\" after seeing \"\"\n\".\n\n"
       "0 warnings, 2 errors.\n"},
      {"DEF FLAG \xff\xfe\x80 = 1\n", "prog.a: Error! At 1 11 : Syntax Error.\n0 warnings, 1 error.\n"},
      {std::string("\0\0\0", 3), "prog.a: Error! At 1 2 : Syntax Error.\n0 warnings, 1 error.\n"},
  };
  for (const Case& test : cases) {
    const RunResult run = compileSource(test.source);
    EXPECT_EQ(run.output, test.output) << test.source;
    EXPECT_EQ(run.output.find('\0'), std::string::npos);
  }
  // Every byte value in a comment, a string and a user-function body is text.
  std::string all;
  for (int b = 0; b < 256; ++b) {
    if (b != '\n' && b != '*' && b != '/') all += static_cast<char>(b);
  }
  const RunResult run = compileSource("/* " + all + " */\nuserfunc f\n" + all + "\nEND USERFUNC\n");
  EXPECT_TRUE(endsWith(run.output, "0 warnings, 0 errors.\n")) << run.output.substr(0, 300);
}

// One conversation whose body is the given statement.
std::string inConversation(const std::string& statement) {
  return "DEF FLAG x\nDEF FLAG y = 2\nDEF STRING FLAG s\nROOM r\n CONV c CHECK ()\n  " + statement +
         "\n END CONV\nEND ROOM\n";
}

std::string chain(int terms, const std::string& term, const std::string& joint) {
  std::string text = term;
  for (int i = 1; i < terms; ++i) text += joint + term;
  return text;
}

// Left-associative chains build a tree as deep as they are long, without the
// parser's stacks growing; each pass recurses over it. Depth 1000 compiles
// (with the trace); one level more is one error at the chain, however long.
TEST_F(HostileInputTest, ExpressionsDeeperThanTheLimitGiveOneError) {
  struct Shape {
    const char* name;
    std::string (*statement)(int depth);
  };
  const Shape shapes[] = {
      {"sum", [](int depth) { return "x = " + chain(depth, "y", " + "); }},
      {"folded constants", [](int depth) { return "x = " + chain(depth, "1", " * "); }},
      // Each comparison is one level.
      {"AND", [](int depth) { return "IF (" + chain(depth - 1, "y == 1", " AND ") + ") THEN EXIT"; }},
      {"OR", [](int depth) { return "IF (" + chain(depth - 1, "y == 1", " OR ") + ") THEN EXIT"; }},
      {"concatenation", [](int depth) { return "s = " + chain(depth, "\"a\"", " + "); }},
      {"sum in a call", [](int depth) { return "x = x.m(" + chain(depth - 1, "y", " - ") + ")"; }},
  };
  // The position is where the parser stands when the too-deep node is built.
  const std::string limitError = ": Expression nested deeper than 1000 levels\n0 warnings, 1 error.\n";
  for (const Shape& shape : shapes) {
    RunResult run = compileSource(inConversation(shape.statement(1000)), {"-trace"});
    EXPECT_TRUE(endsWith(run.output, "0 errors.\n")) << shape.name << ": " << run.output.substr(0, 300);
    run = compileSource(inConversation(shape.statement(1001)));
    EXPECT_TRUE(endsWith(run.output, limitError)) << shape.name << ": " << run.output.substr(0, 300);
  }
  // Far past the limit, and past what a machine stack holds: reported where
  // the chain crosses the limit.
  const RunResult run = compileSource(inConversation("x = " + chain(100000, "y", " + ")), {"-trace"});
  EXPECT_TRUE(
      endsWith(run.output, "Error! At 6 4010 : Expression nested deeper than 1000 levels\n0 warnings, 1 error.\n"))
      << run.output.substr(0, 300);
}

}  // namespace
}  // namespace varn::test
