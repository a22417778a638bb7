// The token codes, the keyword forms and the token text table.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "compiler/frontend/source_encoding.h"
#include "compiler/frontend/token_codes.h"
#include "compiler/frontend/token_text_table.h"

namespace varn {
namespace {

// Pins the numeric token codes and keyword spellings, then the way token text is stored and source
// bytes are encoded. The first tests read only constants. The table tests use lookup, which takes
// a text and the kind it gets if it is no keyword, and find, which gives null for a text not
// entered. The encoding tests turn bytes into text below 128 and back. As 137 - 29 + 1 = 109, the
// 109 distinct keyword codes fill their range without a gap.
TEST(TokenCodes, KeywordListHas113FormsIn109Codes) {
  EXPECT_EQ(kKeywordForms.size(), 113u);
  std::set<int> codes;
  for (const KeywordForm& keyword : kKeywordForms) codes.insert(keyword.code);
  EXPECT_EQ(codes.size(), 109u);
  EXPECT_EQ(*codes.begin(), 29);
  EXPECT_EQ(*codes.rbegin(), 137);
}

// The tree builder records and looks up node positions by these codes.
TEST(TokenCodes, PositionKeysOfTheTreeBuilder) {
  // The numbers are written out, not taken from the kToken constants, so renumbering the list
  // fails here. Four pairs of spellings share a code, such as conv and conversation with 133,
  // which is how 113 forms give 109 codes.
  const std::pair<std::string_view, int> keys[] = {
      {"local", 30},   {"enter", 35},         {"room", 36},   {"method", 38},       {"get", 43},
      {"iter", 52},    {"replace", 53},       {"set", 54},    {"list", 55},         {"throw", 56},
      {"on", 70},      {"disable", 71},       {"enable", 72}, {"copy", 74},         {"has", 77},
      {"add", 78},     {"section", 82},       {"for", 92},    {"chinfo", 93},       {"choiceinfo", 93},
      {"string", 98},  {"call", 104},         {"when", 105},  {"switch", 106},      {"solve", 108},
      {"userch", 111}, {"userchoice", 111},   {"print", 112}, {"printphrase", 112}, {"internal", 113},
      {"not", 118},    {"return", 124},       {"if", 128},    {"choice", 129},      {"phrase", 130},
      {"conv", 133},   {"conversation", 133}, {"flag", 135},  {"const", 136},       {"times", 29},
      {"define", 137}, {"end", 131},          {"check", 132}, {"array", 134}};
  for (const auto& [form, code] : keys) {
    // Without this flag a form missing from the list would pass unnoticed, because the inner loop
    // would then compare nothing.
    bool found = false;
    for (const KeywordForm& keyword : kKeywordForms) {
      if (keyword.form == form) {
        EXPECT_EQ(keyword.code, code) << form;
        found = true;
      }
    }
    EXPECT_TRUE(found) << form;
  }
  EXPECT_EQ(kTokenUserFuncBody, 11);
  EXPECT_EQ(kTokenLeftParen, 15);
  EXPECT_EQ(kTokenIdent, 26);
  EXPECT_EQ(kTokenNumber, 28);
}

TEST(TokenCodes, OtherCodesDoNotCollide) {
  std::set<int> codes = {
      kTokenEndOfInput,    kTokenRightParen,   kTokenLeftBracket,  kTokenRightBracket, kTokenLeftBrace,
      kTokenRightBrace,    kTokenComma,        kTokenColon,        kTokenDot,          kTokenPlus,
      kTokenMinus,         kTokenUserFuncBody, kTokenStar,         kTokenSlash,        kTokenAssign,
      kTokenLeftParen,     kTokenLess,         kTokenGreater,      kTokenDotDot,       kTokenPlusPlus,
      kTokenMinusMinus,    kTokenEqual,        kTokenLessEqual,    kTokenGreaterEqual, kTokenNotEqual,
      kTokenStringLiteral, kTokenIdent,        kTokenBadCharacter, kTokenNumber,       kTokenLexicalError};
  // The set drops duplicates, so 30 entries from the 30 constants listed show that no two share a
  // number.
  EXPECT_EQ(codes.size(), 30u);
  for (const int code : codes) EXPECT_FALSE(isKeywordCode(code)) << code;
}

class TokenTextTableTest : public ::testing::Test {
 protected:
  // Members are built in this order. diagnostics is given out, and table is given diagnostics, so
  // each has to be declared after the one it needs.
  std::ostringstream out;
  Diagnostics diagnostics{out};
  TokenTextTable table{diagnostics};
};

TEST_F(TokenTextTableTest, KeywordsInAnyCaseKeepTheirWrittenForm) {
  EXPECT_EQ(table.size(), 113u);
  // The kind passed in is that of a name, yet a keyword wins in any letter case. Each spelling has
  // its own entry, so mixed and upper differ in address, while a repeated lookup of one spelling
  // returns the same entry.
  const TokenText& lower = table.lookup("conv", kTokenIdent);
  const TokenText& mixed = table.lookup("Conversation", kTokenIdent);
  const TokenText& upper = table.lookup("CONVERSATION", kTokenIdent);
  EXPECT_EQ(lower.kind, kTokenConv);
  EXPECT_EQ(mixed.kind, kTokenConv);
  EXPECT_EQ(upper.kind, kTokenConv);
  EXPECT_EQ(mixed.text, "Conversation");
  EXPECT_NE(&mixed, &upper);
  EXPECT_EQ(&table.lookup("Conversation", kTokenIdent), &mixed);
  EXPECT_TRUE(out.str().empty());
}

TEST_F(TokenTextTableTest, NamesDifferingInCaseAreDifferentEntries) {
  const TokenText& foo = table.lookup("Foo", kTokenIdent);
  const TokenText& other = table.lookup("foo", kTokenIdent);
  EXPECT_NE(&foo, &other);
  EXPECT_EQ(foo.kind, kTokenIdent);
  EXPECT_EQ(foo.length(), 3u);
  EXPECT_EQ(table.find("Foo"), &foo);
  // FOO was not looked up before, so it is not found although Foo and foo are both present.
  EXPECT_EQ(table.find("FOO"), nullptr);
}

TEST_F(TokenTextTableTest, ClassKindsOfNumbersAndStrings) {
  EXPECT_EQ(table.lookup("42", kTokenNumber).kind, kTokenNumber);
  EXPECT_EQ(table.lookup("\"if\"", kTokenStringLiteral).kind, kTokenStringLiteral);
  // A keyword spelled inside quotes stays a string.
  EXPECT_EQ(table.lookup("\"if\"", kTokenStringLiteral).text, "\"if\"");
}

TEST_F(TokenTextTableTest, ManyEntriesStayReachable) {
  EXPECT_EQ(table.slotCount(), TokenTextTable::kInitialSlots);
  // Addresses are collected while the table grows and compared afterwards, so growth must leave
  // the existing entries where they are.
  std::vector<const TokenText*> entries;
  entries.reserve(20000);
  for (int i = 0; i < 20000; ++i) entries.push_back(&table.lookup("name" + std::to_string(i), kTokenIdent));
  for (int i = 0; i < 20000; ++i) EXPECT_EQ(table.find("name" + std::to_string(i)), entries[i]);
  EXPECT_GT(table.slotCount(), TokenTextTable::kInitialSlots);  // grown, the entries kept
  EXPECT_EQ(table.lookup("Conv", kTokenIdent).kind, kTokenConv);
}

TEST(SourceEncoding, EscapesHighBytesPercentAndAmpersand) {
  std::string out;
  encodeSourceByte(0xE9, out);  // 233 -> "&" + (233 + 113 - 256) = "&Z"
  encodeSourceByte(0x80, out);  // 128 -> "%" + 49 = "%1"
  encodeSourceByte(0xBF, out);  // 191 -> "%p"
  encodeSourceByte(0xC0, out);  // 192 -> "&1"
  encodeSourceByte(0xFF, out);  // 255 -> "&p"
  // The two lead characters are escaped as well, with # (35) and $ (36). Both lie below the range
  // 49 to 112 that follows a lead for a high byte, so the two uses cannot be confused.
  encodeSourceByte('%', out);
  encodeSourceByte('&', out);
  encodeSourceByte('a', out);
  EXPECT_EQ(out, "&Z%1%p&1&p%#&$a");
}

TEST(SourceEncoding, DecodingRestoresEveryByte) {
  std::string original;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end. Byte 0 is left out of the round trip.
  for (int byte = 1; byte < 256; ++byte) original += static_cast<char>(byte);
  std::string encoded;
  for (const char c : original) encodeSourceByte(static_cast<unsigned char>(c), encoded);
  for (const char c : encoded) EXPECT_LT(static_cast<unsigned char>(c), 128);
  EXPECT_EQ(decodeSourceText(encoded), original);
}

}  // namespace
}  // namespace varn
