// The two numbered message lists: the script messages used by the grammar
// actions and passes, and the system message table with built-in severities.
#pragma once

#include <optional>
#include <string_view>

namespace varn {

// Script message texts 0..36; "%s" is filled by the caller.
inline constexpr int kScriptMessageCount = 37;
std::string_view scriptMessageText(int number);  // empty for an unknown number

struct SystemMessage {
  int number;
  int severity;  // 0..5
  std::string_view text;
};

// Looks a number up in the built-in system table (sorted, searched by bisection).
std::optional<SystemMessage> findBuiltInSystemMessage(int number);

// Texts used when a number is in neither the error file nor the table.
SystemMessage fallbackSystemMessage(int number, bool errorFileSet);

// Numbers with a meaning of their own.
inline constexpr int kSummaryMessage = 0;
inline constexpr int kNoInputFile = 1;
inline constexpr int kCannotOpenInput = 2;
inline constexpr int kUnknownOption = 3;
inline constexpr int kSecondInputFile = 6;
inline constexpr int kDisplayAboveMaximum = 7;
inline constexpr int kDisplayBelowMinimum = 8;
inline constexpr int kMaxErrorsTooSmall = 9;
inline constexpr int kMaxWarningsTooSmall = 10;
inline constexpr int kOptionNeedsFileName = 11;
inline constexpr int kOptionNeedsNumber = 12;
inline constexpr int kCannotOpenErrorFile = 13;
inline constexpr int kLexicalError = 110;
inline constexpr int kCompilationAborted = 302;
inline constexpr int kOutOfMemory = 406;
inline constexpr int kKeywordConflict = 407;

}  // namespace varn
