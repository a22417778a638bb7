// The message formatter: typed arguments, texts from outside never reach
// printf, and results are cut at the buffer size.
#include "compiler/driver/message_format.h"

#include <gtest/gtest.h>

#include <string>

namespace varn {
namespace {

TEST(MessageFormat, FillsConversionsInOrder) {
  struct Case {
    const char* format;
    std::string expected;
  };
  const std::string name = "door";
  EXPECT_EQ(formatMessage("Duplicated Identifier: %s", {name}), "Duplicated Identifier: door");
  EXPECT_EQ(formatMessage(" %d Errors, %i Warnings", {3, -4}), " 3 Errors, -4 Warnings");
  EXPECT_EQ(formatMessage("char \"%c\" after \"%s\"", {'!', "x"}), "char \"!\" after \"x\"");
  EXPECT_EQ(formatMessage("100%% sure", {}), "100% sure");
}

TEST(MessageFormat, UnknownOrUnfilledConversionsStayAsText) {
  // An error file may hold any text; nothing in it can read past the arguments.
  EXPECT_EQ(formatMessage("%s %s %n %x", {"a"}), "a %s %n %x");
  EXPECT_EQ(formatMessage("trailing %", {1}), "trailing %");
}

TEST(MessageFormat, ArgumentOfAnotherTypeIsPrintedSensibly) {
  EXPECT_EQ(formatMessage("%d|%s|%c", {"text", 42, "xyz"}), "text|42|x");
}

TEST(MessageFormat, NulBytesAreLeftOut) {
  // The lexer has no character to show at the end of input; a line never carries a NUL.
  EXPECT_EQ(formatMessage("char \"%c\" after \"%s\"", {'\0', std::string_view("a\0b", 3)}), "char \"\" after \"ab\"");
  EXPECT_EQ(formatMessage(std::string_view("x\0y", 3), {}), "xy");
}

TEST(MessageFormat, LongResultsAreCutAtTheLimit) {
  const std::string huge(5000, 'n');
  const std::string result = formatMessage("name %s end", {huge});
  EXPECT_EQ(result.size(), kMessageBufferSize);
  EXPECT_EQ(result.substr(0, 6), "name n");
  EXPECT_EQ(formatMessage("abcdef", {}, 3), "abc");
}

}  // namespace
}  // namespace varn
