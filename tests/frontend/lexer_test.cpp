// The lexer: token rules with longest match, keywords, strings, comments,
// compile-time messages, include directives, user-function tokens, lexical
// errors and the positions it keeps and records.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "compiler/frontend/input_source.h"
#include "compiler/frontend/token_codes.h"
#include "frontend_test_support.h"

namespace varn::test {
namespace {

// Reduces a lexing result to its token codes, so a test can check how input is split without also
// stating each token's text or position.
std::vector<int> codesOf(const LexResult& result) {
  std::vector<int> codes;
  for (const RecordedToken& token : result.tokens) codes.push_back(token.code);
  return codes;
}

// "prog.a: Error! At l c :  SYNTAX ERROR while lexing ..." as the diagnostics print it.
std::string lexicalError(int line, int column, std::string_view character, std::string_view seen) {
  // The character and the text seen so far go in raw, so a line feed in either one breaks the
  // expected message across lines. The message ends with an empty line, which lets a test join
  // several expected errors with plus and compare the whole output at once.
  return "prog.a: Error! At " + std::to_string(line) + " " + std::to_string(column) +
         " :  SYNTAX ERROR while lexing character \"" + std::string(character) + "\" after seeing \"" +
         std::string(seen) + "\".\n\n";
}

// GoogleTest builds a new fixture for each test, so a test holds its own ScratchDirectory until it
// ends. The include tests name their files by bare relative paths such as "one.a".
class LexerTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
};

// The codes are the complete expected sequence. A surplus or absent token fails the case just as a
// wrong one does.
struct TokenCase {
  std::string source;
  std::vector<int> codes;
};

// Splits short inputs into token codes, with the longest operator winning at each step: "a+++b"
// reads as "++" and then "+", and "===" as "==" and then "=".
TEST_F(LexerTest, TokenRules) {
  const TokenCase cases[] = {
      {"a;b", {kTokenIdent, kTokenIdent}},
      {"x<>y", {kTokenIdent, kTokenNotEqual, kTokenIdent}},
      {"x!=y", {kTokenIdent, kTokenNotEqual, kTokenIdent}},
      {"1..5", {kTokenNumber, kTokenDotDot, kTokenNumber}},
      {"1.5", {kTokenNumber, kTokenDot, kTokenNumber}},
      {"...", {kTokenDotDot, kTokenDot}},
      {"--x", {kTokenMinusMinus, kTokenIdent}},
      {"- -x", {kTokenMinus, kTokenMinus, kTokenIdent}},
      {"a+++b", {kTokenIdent, kTokenPlusPlus, kTokenPlus, kTokenIdent}},
      {"===<=>=<>", {kTokenEqual, kTokenAssign, kTokenLessEqual, kTokenGreaterEqual, kTokenNotEqual}},
      {"()[]{},:.+-*/=<>",
       {kTokenLeftParen, kTokenRightParen, kTokenLeftBracket, kTokenRightBracket, kTokenLeftBrace, kTokenRightBrace,
        kTokenComma, kTokenColon, kTokenDot, kTokenPlus, kTokenMinus, kTokenStar, kTokenSlash, kTokenAssign,
        kTokenNotEqual}},
      {"< >", {kTokenLess, kTokenGreater}},
      {"Conversation CONV conv ChoiceInfo", {kTokenConv, kTokenConv, kTokenConv, kTokenChinfo}},
      {"_a1 a_1 9a", {kTokenIdent, kTokenIdent, kTokenNumber, kTokenIdent}},
      {"/* a \n b */ x // c\ny", {kTokenIdent, kTokenIdent}},
      {"/*/ x */ y", {kTokenIdent}},
      {"/**/z/***/", {kTokenIdent}},
      {"x/y", {kTokenIdent, kTokenSlash, kTokenIdent}},
      {"userfunc(", {kTokenIdent, kTokenLeftParen}},
      {"userfuncs userfunc1 UserFunc+", {kTokenIdent, kTokenIdent, kTokenIdent, kTokenPlus}},
      {"$?@\\^`|~", std::vector<int>(8, kTokenBadCharacter)},
      // "%" and "&" reach the scanner as "%#" and "&$": a bad character, then
      // "#" starts an include directive that fails, and "$" is bad again.
      {"%a", {kTokenBadCharacter, kTokenLexicalError, kTokenIdent}},
      {"&a", {kTokenBadCharacter, kTokenBadCharacter, kTokenIdent}},
      {std::string("\x01\x0b\x1f\x7f", 4), std::vector<int>(4, kTokenBadCharacter)},
      {"a\rb", {kTokenIdent, kTokenBadCharacter, kTokenIdent}},
      {"a\r\nb", {kTokenIdent, kTokenIdent}},
      {"caf\xe9", {kTokenIdent, kTokenBadCharacter, kTokenIdent}},  // "&" of the escape pair, then "Z"
      {"#include", {kTokenLexicalError}},
  };
  for (const TokenCase& test : cases) {
    EXPECT_EQ(codesOf(lex(test.source)), test.codes) << test.source;
  }
}

// Token text is kept exactly as written: names keep their case, numbers their leading zeros and
// strings their quotes.
TEST_F(LexerTest, ValuesAreTheWrittenTextOfNamesNumbersAndStrings) {
  // Either quote character can delimit a string, and the other kind may then stand inside it. A
  // backslash is an ordinary character and is kept, so it escapes nothing.
  const LexResult result = lex("Foo foo 007 'it\"s' \"it's\" \"a\\b\" IF");
  const std::vector<RecordedToken> expected = {
      {kTokenIdent, "Foo"},
      {kTokenIdent, "foo"},
      {kTokenNumber, "007"},
      {kTokenStringLiteral, "'it\"s'"},
      {kTokenStringLiteral, "\"it's\""},
      {kTokenStringLiteral, "\"a\\b\""},
      {kTokenIf, ""},  // keywords carry no value
  };
  EXPECT_EQ(result.tokens, expected);
}

// A string may run over a line end and keeps the line feed in its value. The empty output shows
// that this is not reported as an error.
TEST_F(LexerTest, StringsSpanLinesAndKeepEscapePairs) {
  const LexResult result = lex("\"one\ntwo\" \"\xe9%\"");
  ASSERT_EQ(result.tokens.size(), 2u);
  EXPECT_EQ(result.tokens[0].text, "\"one\ntwo\"");
  // The value holds the encoded stream, not the source bytes: byte E9 arrives as "&Z" and a
  // percent sign as "%#". Code that uses string values has to expect these two-character pairs.
  EXPECT_EQ(result.tokens[1].text, "\"&Z%#\"");
  EXPECT_EQ(result.output, "");
}

TEST_F(LexerTest, RecordedPositionsUseTheTokenKind) {
  // The input has seven tokens but only six positions are expected, because "=" records none. A
  // position therefore cannot be looked up by token index; its key tells which kind of token it
  // belongs to.
  const LexResult result = lex("DEF FLAG x = 12\n  \"s\" Conv");
  const std::vector<std::tuple<int, int, int>> expected = {{kTokenDef, 1, 1},           {kTokenFlag, 1, 5},
                                                           {kTokenIdent, 1, 10},        {kTokenNumber, 1, 14},
                                                           {kTokenStringLiteral, 2, 3}, {kTokenConv, 2, 7}};
  // Must be an ASSERT: the loop below indexes the recorded positions by the expected count and
  // would read past the end of a shorter vector.
  ASSERT_EQ(result.positions.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& [key, line, column] = expected[i];
    EXPECT_EQ(result.positions[i].key, key) << i;
    EXPECT_EQ(result.positions[i].position.fileIndex, 0) << i;
    EXPECT_EQ(result.positions[i].position.line, line) << i;
    EXPECT_EQ(result.positions[i].position.column, column) << i;
  }
}

// Finds the column of a final x after characters whose width on the line differs from their length
// in the stream.
TEST_F(LexerTest, ColumnsOfTabsEscapePairsAndMessages) {
  struct Case {
    std::string source;  // ends with the name x
    int column;
  };
  // A tab moves to the next multiple of eight plus one: after "ab" x stands at 9, while after the
  // eight letters "abcdefgh" the tab starts at 9 and x lands on 17. In the message row the text
  // counts 3, as the escape pair takes one column, so the message fills columns 1 to 7, the blank
  // is 8 and x is 9.
  const Case cases[] = {
      {"\tx", 9},
      {"ab\tx", 9},
      {"abcdefg\tx", 9},
      {"abcdefgh\tx", 17},
      {"\"\xe9\xe9\" x", 6},  // an escape pair inside a string takes one column
      {"\xe9 x", 4},  // outside strings both characters count
      {"!!\"ab\xe9\" x", 9},  // a message: its text length plus 4
      {"/* \xe9 */x", 9},  // in a comment the pair takes two
  };
  for (const Case& test : cases) {
    const LexResult result = lex(test.source);
    ASSERT_FALSE(result.positions.empty()) << test.source;
    // The last recorded position is that of x, since each source ends with that name. Earlier
    // entries can exist, such as the one for the name "Z" left over from an escape pair outside a
    // string.
    EXPECT_EQ(result.positions.back().position.column, test.column) << test.source;
  }
}

TEST_F(LexerTest, LineEndsInTextModeAcrossBlocks) {
  // A carriage return as the last byte of a 4096-byte block, its line feed
  // the first of the next.
  std::string source(4095, ' ');
  // The first return is dropped because a line feed follows it, even though the two lie in
  // different blocks. The second is followed by y, so it stays in the stream and becomes a bad
  // character.
  source += "\r\nx\ry";
  const LexResult result = lex(source);
  EXPECT_EQ(codesOf(result), (std::vector<int>{kTokenIdent, kTokenBadCharacter, kTokenIdent}));
  // Three tokens but two positions: the bad character records none, so the entries belong to x and
  // y.
  ASSERT_EQ(result.positions.size(), 2u);
  EXPECT_EQ(result.positions[0].position.line, 2);
  EXPECT_EQ(result.positions[0].position.column, 1);
  EXPECT_EQ(result.endPosition.line, 2);
  EXPECT_EQ(result.endPosition.column, 4);
}

// The scanner takes runs of characters out of the current 4096-byte block:
// each construct must read the same wherever the block edge falls in it.
TEST_F(LexerTest, ConstructsReadTheSameAcrossTheBlockEdge) {
  // All but the last two constructs end with the name z, so a scanner that loses its place at the
  // edge shows up as a changed token or position. Tabs appear here only where no recorded position
  // follows on the first line: a tab jumps to a stop, so such a position would not move by exactly
  // the number of blanks added.
  const std::string constructs[] = {
      "abcdefghij_0123 z",
      "1234567890 z",
      "\"a b c\xe9\xe9 d\" z",
      "// c \xe9\t c\nz",
      "/* a \n \t* b **/z",
      "!!\"m \xe9 m\" z",
      "userfunc f\n body E EEND USE\nEND USERFUNC z",
      " \t \n\t  \n z",
      "/* never \xe9 closed\n ",  // lexical errors at the end of input, reported on line 2
      "\"open \xe9\n ",
  };
  for (const std::string& construct : constructs) {
    const LexResult alone = lex(construct);
    // Slides the block edge through the whole construct. The smallest pad makes it end exactly
    // with the block; the largest leaves just its first byte inside. "1234567890 z" has 12 bytes,
    // so with 4096-byte blocks its pads run from 4084 to 4095. The unsigned subtraction needs a
    // construct no longer than a block.
    for (std::size_t pad = InputSource::kBlockSize - construct.size(); pad < InputSource::kBlockSize; ++pad) {
      const LexResult shifted = lex(std::string(pad, ' ') + construct);
      const std::string where = construct + " after " + std::to_string(pad) + " blanks";
      EXPECT_EQ(shifted.tokens, alone.tokens) << where;
      // Output is compared unshifted, so a construct that reports an error must report it after
      // the first line; otherwise the added blanks would change the printed column.
      EXPECT_EQ(shifted.output, alone.output) << where;
      // The blanks move what stands on the first line to the right.
      const auto moved = [pad](const SourcePosition& position) {
        return std::pair(position.line, position.column + (position.line == 1 ? static_cast<int>(pad) : 0));
      };
      ASSERT_EQ(shifted.positions.size(), alone.positions.size()) << where;
      for (std::size_t i = 0; i < alone.positions.size(); ++i) {
        EXPECT_EQ(shifted.positions[i].key, alone.positions[i].key) << where;
        EXPECT_EQ(moved(alone.positions[i].position),
                  std::pair(shifted.positions[i].position.line, shifted.positions[i].position.column))
            << where;
      }
      EXPECT_EQ(moved(alone.endPosition), std::pair(shifted.endPosition.line, shifted.endPosition.column)) << where;
    }
  }
}

// A message is printed during scanning, in its encoded form and with a line feed added, and leaves
// no token between a and b.
TEST_F(LexerTest, CompileTimeMessagesArePrintedAsScanned) {
  const LexResult result = lex("a !!\"Hello, world \xe9!\" b");
  EXPECT_EQ(result.output, "Hello, world &Z!\n");
  EXPECT_EQ(codesOf(result), (std::vector<int>{kTokenIdent, kTokenIdent}));
}

// One input with its complete diagnostic output and its complete token sequence, so both the
// report and the recovery after it are checked.
struct ErrorCase {
  std::string source;
  std::string output;
  std::vector<int> codes;
};

// After an error the text matched so far is given up as one error token, and scanning starts again
// at the offending character, which is not consumed. "!!x" thus gives an error at x and then the
// name x.
TEST_F(LexerTest, LexicalErrors) {
  const std::string atEnd;  // no character to show at the end of input
  // Restarting at the offending character explains the rows with two errors: once the opening part
  // of a string is given up, its closing quote opens a new string that runs to the end of input.
  // In the row with a tab, the tab is scanned again from column 3 and moves to 9, so b, the quote,
  // the blank and c fill 9 to 12 and the second error is at 13. A line comment also needs its line
  // feed, hence the error for "x // last".
  const ErrorCase cases[] = {
      {"a ! b", lexicalError(1, 4, " ", "!"), {kTokenIdent, kTokenLexicalError, kTokenIdent}},
      {"a !", lexicalError(1, 4, atEnd, "!"), {kTokenIdent, kTokenLexicalError}},
      {"!!x", lexicalError(1, 3, "x", "!!"), {kTokenLexicalError, kTokenIdent}},
      {"!!\"a\nb\"",
       lexicalError(1, 5, "\n", "!!\"a") + lexicalError(2, 3, atEnd, "\""),
       {kTokenLexicalError, kTokenIdent, kTokenLexicalError}},
      {"#inclu x", lexicalError(1, 7, " ", "#inclu"), {kTokenLexicalError, kTokenIdent}},
      {"#include\t\"f\"", lexicalError(1, 9, "\t", "#include"), {kTokenLexicalError, kTokenStringLiteral}},
      {"#include\"f\"", lexicalError(1, 9, "\"", "#include"), {kTokenLexicalError, kTokenStringLiteral}},
      {"#include \"a b\"",
       lexicalError(1, 12, " ", "#include \"a") + lexicalError(1, 15, atEnd, "\""),
       {kTokenLexicalError, kTokenIdent, kTokenLexicalError}},
      {"\"abc", lexicalError(1, 5, atEnd, "\"abc"), {kTokenLexicalError}},
      {"\"a\tb\" c",
       lexicalError(1, 3, "\t", "\"a") + lexicalError(1, 13, atEnd, "\" c"),
       {kTokenLexicalError, kTokenIdent, kTokenLexicalError}},
      {"x /* abc", lexicalError(1, 9, atEnd, "/* abc"), {kTokenIdent, kTokenLexicalError}},
      {"x // last", lexicalError(1, 10, atEnd, "// last"), {kTokenIdent, kTokenLexicalError}},
      // A NUL byte in the source is never printed either.
      {std::string("\"a\0b\"", 5),
       lexicalError(1, 3, "", "\"a") + lexicalError(1, 6, atEnd, "\""),
       {kTokenLexicalError, kTokenBadCharacter, kTokenIdent, kTokenLexicalError}},
  };
  for (const ErrorCase& test : cases) {
    const LexResult result = lex(test.source);
    EXPECT_EQ(result.output, test.output) << test.source;
    EXPECT_EQ(codesOf(result), test.codes) << test.source;
  }
}

// A user function is scanned as a single token, from its keyword through "END USERFUNC", so
// nothing in its body appears as tokens of its own.
TEST_F(LexerTest, UserFunctionTokens) {
  // The parameter list may be absent, empty or spaced with blanks and tabs, and the keywords,
  // parameter types and terminator are matched in either case.
  const std::string valid[] = {
      "userfunc f\nEND USERFUNC",
      "UserFunc\n  f  \nbody\nend userfunc",
      "userfunc f()\nEND USERFUNC",
      "userfunc f\t( INT a ,\tstring b,Flag c )  \n  x = a;\n  END USERFUNC",
      "userfunc f\nEEND USERFUNC\nEND USERFUNC",  // an E after an E does not start the terminator
      "userfunc f\nEEND USE x\nEND USERFUNC",
      "userfunc f\nEEEND USERFUNC\nEND USERFUNC",  // nor after any run of E's
      "userfunc f\neEeEEND USE x\nEND USERFUNC",
      "userfunc f\n\xe9 END\nEND USERFUNC",
  };
  for (const std::string& source : valid) {
    // The appended name proves that the token stops right at the terminator: ending too early
    // would put leftover body words before x, and ending too late would swallow it.
    const LexResult result = lex(source + " x");
    EXPECT_EQ(codesOf(result), (std::vector<int>{kTokenUserFuncBody, kTokenIdent})) << source;
    EXPECT_EQ(result.output, "") << source;
    ASSERT_FALSE(result.positions.empty());
    EXPECT_EQ(result.positions.front().key, kTokenUserFuncBody);
    EXPECT_EQ(result.positions.front().position.column, 1);
  }
  // The first terminator ends the body, wherever it starts.
  EXPECT_EQ(codesOf(lex("userfunc f\nENEND USERFUNC x")), (std::vector<int>{kTokenUserFuncBody, kTokenIdent}));
}

// The header accepts only a name and an optional list of typed, named parameters. The error shows
// everything matched since the keyword, body lines included.
TEST_F(LexerTest, MalformedUserFunctions) {
  const std::string atEnd;  // no character to show at the end of input
  // Inside a body, an END that goes on as "USE" or "USER" but not as "USERFUNC" is an error, not
  // body text: in "if END USE x" the scanner stops at the blank in column 11. If no terminator is
  // found, the error comes at the end of input, as for "EEEND USERFUNC", where the run of E's
  // keeps the terminator from starting.
  const std::pair<std::string, std::string> cases[] = {
      {"userfunc 1x\n", lexicalError(1, 10, "1", "userfunc ")},
      {"userfunc f(int)\n", lexicalError(1, 15, ")", "userfunc f(int")},
      {"userfunc f(long x)\n", lexicalError(1, 12, "l", "userfunc f(")},
      {"userfunc f(int x\n", lexicalError(1, 17, "\n", "userfunc f(int x")},
      {"userfunc f(INT x, )\n", lexicalError(1, 19, ")", "userfunc f(INT x, ")},
      {"userfunc f x\n", lexicalError(1, 12, "x", "userfunc f ")},
      {"userfunc f\nx = 1\n", lexicalError(3, 1, atEnd, "userfunc f\nx = 1\n")},
      {"userfunc f\nEEEND USERFUNC\n", lexicalError(3, 1, atEnd, "userfunc f\nEEEND USERFUNC\n")},
      {"userfunc f\nEND USERS\n", lexicalError(2, 9, "S", "userfunc f\nEND USER")},
      {"userfunc f\nif END USE x\n", lexicalError(2, 11, " ", "userfunc f\nif END USE")},
  };
  for (const auto& [source, output] : cases) {
    const LexResult result = lex(source);
    EXPECT_EQ(result.output, output) << source;
    ASSERT_FALSE(result.tokens.empty()) << source;
    // Only the first token is compared, because what follows depends on how the rest of the text
    // reads once scanning starts again.
    EXPECT_EQ(result.tokens.front().code, kTokenLexicalError) << source;
  }
}

// An include is replaced by the tokens of its file, and the includer then carries on with its own
// line and column.
TEST_F(LexerTest, IncludesNestWithTheirOwnPositions) {
  writeFile("one.a", "a\n#include \"two.a\"\nb");
  writeFile("two.a", "\n  c");
  // The directive is matched in either case, and its file name may stand on the next line.
  const LexResult result = lex("#INCLUDE\n \"one.a\" d");
  EXPECT_EQ(result.output, "Opening: one.a\nOpening: two.a\n");
  EXPECT_EQ(result.tokens, (std::vector<RecordedToken>{
                               {kTokenIdent, "a"}, {kTokenIdent, "c"}, {kTokenIdent, "b"}, {kTokenIdent, "d"}}));
  const std::vector<std::tuple<int, int, int>> expected = {{1, 1, 1}, {2, 2, 3}, {1, 3, 1}, {0, 2, 10}};
  ASSERT_EQ(result.positions.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(result.positions[i].position.fileIndex, std::get<0>(expected[i])) << i;
    EXPECT_EQ(result.positions[i].position.line, std::get<1>(expected[i])) << i;
    EXPECT_EQ(result.positions[i].position.column, std::get<2>(expected[i])) << i;
  }
  // Lexing an included file also leaves a file of the same name with an underscore added.
  EXPECT_TRUE(std::filesystem::exists("one.a_"));
  EXPECT_TRUE(std::filesystem::exists("two.a_"));
}

TEST_F(LexerTest, MissingIncludeIsAWarningAndLexingGoesOn) {
  const LexResult result = lex("#include \"nope.a\" x");
  // The opening line is printed even when the file turns out to be absent. The warning's position
  // is just past the closing quote: the directive takes 17 columns, so it says 18.
  EXPECT_EQ(result.output, "Opening: nope.a\nprog.a: Warning! At 1 18 : File not found: nope.a\n");
  EXPECT_EQ(result.tokens, (std::vector<RecordedToken>{{kTokenIdent, "x"}}));
  EXPECT_EQ(result.errors, 0);
}

TEST_F(LexerTest, IncludeCycleIsReportedAndLexingGoesOn) {
  // The two files name each other through different spellings, "sub/../b.a" and "./a.a", so
  // comparing the written names alone would miss the cycle.
  writeFile("a.a", "a\n#include \"sub/../b.a\"\nd");
  // On POSIX systems the path "sub/../b.a" resolves only if the directory sub exists.
  std::filesystem::create_directory("sub");
  writeFile("b.a", "b #include \"./a.a\" c");
  const LexResult result = lex("#include \"a.a\" e #include \"prog.a\" f");
  // The chain begins at the file that is about to repeat, so prog.a is not listed in the first
  // warning although it included a.a. The main file counts too: including it from itself is a
  // cycle of one step.
  EXPECT_EQ(result.output,
            "Opening: a.a\nOpening: sub/../b.a\nOpening: ./a.a\n"
            "sub/../b.a: Warning! At 1 19 : Include cycle: a.a -> sub/../b.a -> ./a.a; not included again\n"
            "Opening: prog.a\n"
            "prog.a: Warning! At 1 35 : Include cycle: prog.a -> prog.a; not included again\n");
  EXPECT_EQ(result.tokens, (std::vector<RecordedToken>{{kTokenIdent, "a"},
                                                       {kTokenIdent, "b"},
                                                       {kTokenIdent, "c"},
                                                       {kTokenIdent, "d"},
                                                       {kTokenIdent, "e"},
                                                       {kTokenIdent, "f"}}));
  EXPECT_EQ(result.errors, 0);
}

TEST_F(LexerTest, ThousandsOfIncludesAndABoundedNesting) {
  // Files one after another, each included once: the main file and 255
  // includes are read; the compiled files cannot name a 257th file, so the
  // first include past it is one error and no later one is read.
  std::string main;
  // Each file holds one distinct name, so the token list shows exactly which files were read.
  for (int i = 0; i < 3000; ++i) {
    writeFile("s" + std::to_string(i) + ".a", "n" + std::to_string(i) + "\n");
    main += "#include \"s" + std::to_string(i) + ".a\"\n";
  }
  LexResult result = lex(main + "zzend");
  // The names n0 to n254 from the 255 includes, plus zzend, make 256 tokens. zzend shows that the
  // main file is still read to its end after the limit is hit.
  ASSERT_EQ(result.tokens.size(), 256u);
  EXPECT_EQ(result.tokens[254].text, "n254");
  EXPECT_EQ(result.tokens[255].text, "zzend");
  // These files follow one another and are not nested. Had a finished include kept its nesting
  // level, the depth limit tested below would have produced warnings here.
  EXPECT_EQ(result.output.find("Warning"), std::string::npos);
  EXPECT_NE(result.output.find(": Error! At 256 18 : More than 256 input files; not included: s255.a and every "
                               "later include\n"),
            std::string::npos)
      << result.output.substr(result.output.find("More than") - 40, 200);
  // One error stands for all 2745 skipped includes, not one for each.
  EXPECT_EQ(result.errors, 1);

  // A chain of 150 files, each including the next: nesting stops at 100.
  for (int i = 0; i < 150; ++i) {
    // The name comes before the directive, so a file that is read leaves its token even when its
    // own include is refused.
    writeFile("d" + std::to_string(i) + ".a",
              "x" + std::to_string(i) + " #include \"d" + std::to_string(i + 1) + ".a\"");
  }
  result = lex("#include \"d0.a\" fin");
  // d0 to d99 are read and give 100 names, and fin follows once all levels have been left again.
  ASSERT_EQ(result.tokens.size(), 101u);
  EXPECT_EQ(result.tokens[99].text, "x99");
  EXPECT_EQ(result.tokens[100].text, "fin");
  EXPECT_NE(result.output.find("d99.a: Warning! At 1 22 : Includes nested deeper than 100; not included: d100.a\n"),
            std::string::npos);
  // Reaching the depth limit is a warning and leaves the error count at zero, unlike the limit on
  // the number of files.
  EXPECT_EQ(result.errors, 0);
}

}  // namespace
}  // namespace varn::test
