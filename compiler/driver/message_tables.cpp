// Message texts exactly as the compiler prints them (spelling included).
#include "compiler/driver/message_tables.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace varn {
namespace {

// A message's number is its position here: the undeclared identifier text is number 2, because
// counting starts at 0. Inserting or removing an entry in the middle renumbers every later one, so
// callers that pass numbers would print the wrong text. Numbers 0 and 3 share a wording but stay
// separate entries for that reason. The declared size rejects surplus texts at compile time, while
// a shortfall would compile and leave empty views at the end.
constexpr std::array<std::string_view, kScriptMessageCount> kScriptMessages = {
    "Syntax Error.",
    "Expression in ARRAY bounds must be constant.",
    "Undeclared identifier \"%s\"",
    "Syntax Error.",
    "check clause expected here.",
    "( expected.",
    ") expected.",
    "END SECTION expected.",
    "identifier expected.",
    "[ expected.",
    "] expected.",
    "\"..\" expected.",
    "word FLAG should be placed here.",
    "END CONVERSATION expected.",
    "END PHRASE expected.",
    "END CHOICE expected.",
    "END INITIAL expected.",
    "END ERROR expected.",
    "'=' expected.",
    "',' expected.",
    "END FOR expected.",
    "END IF expected.",
    "END SWITCH expected.",
    "':' expected.",
    "some value should be placed here.",
    "OF expected.",
    "expression expected.",
    "NEXT CONV expected.",
    "Name of Conversation expected here.",
    "Duplicated Identifier: %s",
    "Incorrect assignment: (%s)%s = (%s)",
    "Possibly incorrect assignment: (%s)%s = (%s)",
    "Objects can be added into list only by reference. List: %s  Object: %s",
    "Invalid reference: %s",
    "File not found: %s",
    "Unknown Room: %s",
    "Wrong number of parameters passed to UserFunc %s",
};

// Sorted by number: searched by bisection.
constexpr SystemMessage kSystemMessages[] = {
    {0, 0, " %d Errors, %d Warnings, Highest Severity %d\n"},
    {1, 3, " No input file specified.\n"},
    {2, 3, " Unable to open input file \"%s\".\n"},
    {3, 1, " Ignoring unknown command line option \"%s\".\n"},
    {5, 1, " Unable to open syntax assist file \"%s\".\n\tUsing default syntax assists.\n"},
    {6, 3, " More than one input file specified \"%s\".\n"},
    {7, 1, " Minimum display argument \"%d\" exceeds maximum severity 5.\n\tReplacing with default %d.\n"},
    {8, 1, " Minimum display argument \"%d\" less than lowest severity 0.\n\tReplacing with default %d.\n"},
    {9, 1, " Maximum errors abort argument \"%d\" less than 1.\n\tReplacing with default %d.\n"},
    {10, 1, " Maximum warnings abort argument \"%d\" less than 1.\n\tReplacing with default %d.\n"},
    {11, 1, " The option \"%s\" requires a filename following it.\n\tIgnoring the option.\n"},
    {12, 1, " The option \"%s\" requires a number following it.\n\tIgnoring the option.\n"},
    {13, 1, " Unable to open error file \"%s\".\n\tUsing default error message.\n"},
    {100, 2, " SYNTAX ERROR while processing \"%s\".\n"},
    {110, 2, " SYNTAX ERROR while lexing character \"%c\" after seeing \"%s\".\n"},
    {125, 1, " Missing syntax assist for production %d.\n"},
    {300, 3, " Maximum number of errors of %d reached.\n"},
    {301, 3, " Maximum number of warnings of %d reached.\n"},
    {302, 5, " Previous maximum severity errors prevent further processing.\n\tCompilation aborted.\n"},
    {400, 3, " Unexpected table error while processing lexer action code case %d.\n"},
    {401, 3, " Unexpected table error while processing parser action %d,\n\taction code case %d is not legal.\n"},
    {402, 3, " Parser action %d has unknown opcode %d.\n"},
    {403, 3, " While executing parser action %d,\n\tthe parser opcode was overwritten with unknown value %d.\n"},
    {404, 3, " Lexer action %d has unknown opcode %d.\n"},
    {405, 3, " While executing lexer action %d,\n\tthe lexer opcode was overwritten with unknown value %d.\n"},
    {406, 4, " Not enough memory to process input file.\n"},
    {407, 3, " Keyword \"%s\" conflicts with another symbol of same name.\n\tThe keyword was not installed.\n"},
};

}  // namespace

// The view refers to a string literal, so it stays valid for the whole run. Diagnostics passes it
// to formatMessage as the format, and an empty result still prints and counts a diagnostic line,
// only without text.
std::string_view scriptMessageText(int number) {
  // The check must precede the cast, since a negative number would turn into a huge index and
  // operator[] does not check bounds. Number 36 is the last one accepted.
  if (number < 0 || number >= kScriptMessageCount) return {};
  return kScriptMessages[static_cast<std::size_t>(number)];
}

// Diagnostics asks here only after the error file, if one is set, gave no entry, so a user's text
// and severity take precedence over these.
std::optional<SystemMessage> findBuiltInSystemMessage(int number) {
  // This yields the first entry whose number is not below the one sought, so an entry placed out
  // of order could be missed.
  const auto* found = std::lower_bound(std::begin(kSystemMessages), std::end(kSystemMessages), number,
                                       [](const SystemMessage& m, int n) { return m.number < n; });
  // The end test comes first because the end pointer must not be dereferenced. Number 500 runs to
  // the end, while 4 stops at entry 5, and the comparison rejects it.
  if (found == std::end(kSystemMessages) || found->number != number) return std::nullopt;
  return *found;
}

SystemMessage fallbackSystemMessage(int number, bool errorFileSet) {
  if (number == 402) {
    return {number, 5, " Previous maximum severity errors prevent further processing.  Aborting.\n"};
  }
  // The caller supplies the number and then the file name, so the conversions must keep that
  // order. Severity 4 makes issueSystem follow up with message 302 and end the run.
  if (errorFileSet) return {number, 4, " Unable to locate error %d in error file \"%s\"\n"};
  return {number, 4, " Unable to locate error %d in error table\n"};
}

}  // namespace varn
