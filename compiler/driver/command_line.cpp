// Option matching: abbreviation first, then the full name, in table order;
// options with an argument consume the next command-line argument.
#include "compiler/driver/command_line.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string_view>

#include "compiler/driver/message_tables.h"

namespace varn {

// Turns the argument list into compilation settings and diagnostics limits in a single
// left-to-right pass. Each dash argument is looked up in a fixed table, and the entry's argument
// kind decides whether the argument after it is consumed as well. Effects apply at once, so a
// later option overrides an earlier one, and the input file is opened in the middle of the pass,
// before the options behind it are read.
const char* const kUsageText =
    "Invoking VARNC\n"
    "    VARNC ( -option )* filename ( -option )* \n"
    "Example:  VARNC prog.a -of output -me 15\n"
    "OPTIONS (asterisk indicates default)\n"
    "         2nd line shows abbreviated form\n"
    "-outputfile pathname\n"
    "-of pathname\n"
    "    alternate name for output file. \n"
    "-trace, -no_trace*\n"
    "-t, -nt*\n"
    "    switches trace file output. \n"
    "-max_errors n\n"
    "-me n (defaults to -me 25)\n"
    "    instructs VARNC to abort after \"n\" errors\n"
    "-max_warnings n\n"
    "-mw n (defaults to -max_warnings 100)\n"
    "    instructs VARNC to abort after \"n\" warnings\n"
    "-help\n"
    "-h  generates this message\n";

namespace {

// A new option needs a row in kOptions to be matched and, unless it takes a number, its own case
// in readCommandLine; otherwise it ends in applyNumber's default and does nothing.
enum class Option {
  Help,
  OutputFile,
  Trace,
  NoTrace,
  ExtractStrings,
  CompMode,
  Assist,
  NoAssist,
  AssistFile,
  NoAssistFile,
  ErrorFile,
  NoErrorFile,
  MaxErrors,
  MaxWarnings,
  MinDisplay,
  MinFail,
};
// Path refuses a following argument that starts with a dash; Number takes it, so "-me -5" reads as
// -5.
enum class Argument { None, Path, Number };

struct OptionEntry {
  Option option;
  // Both spellings are stored in lower case without the dash, the form in which readCommandLine
  // passes the typed text.
  std::string_view abbreviation;
  std::string_view name;
  Argument argument;
};

// Matched in this order; the first match wins.
constexpr std::array<OptionEntry, 16> kOptions = {{
    {Option::Help, "h", "help", Argument::None},
    {Option::OutputFile, "of", "outputfile", Argument::Path},
    {Option::Trace, "t", "trace", Argument::None},
    {Option::NoTrace, "nt", "no_trace", Argument::None},
    {Option::ExtractStrings, "es", "extract_strings", Argument::None},
    {Option::CompMode, "cm", "comp_mode", Argument::None},
    {Option::Assist, "a", "assist", Argument::None},
    {Option::NoAssist, "na", "no_assist", Argument::None},
    {Option::AssistFile, "af", "assistfile", Argument::Path},
    {Option::NoAssistFile, "naf", "no_assistfile", Argument::None},
    {Option::ErrorFile, "ef", "errorfile", Argument::Path},
    {Option::NoErrorFile, "nef", "no_errorfile", Argument::None},
    {Option::MaxErrors, "me", "max_errors", Argument::Number},
    {Option::MaxWarnings, "mw", "max_warnings", Argument::Number},
    {Option::MinDisplay, "md", "min_display", Argument::Number},
    {Option::MinFail, "mf", "min_fail", Argument::Number},
}};

// Compares whole strings, so a shortened name such as "max_err" matches nothing, and neither does
// the empty text left by a lone "-". The result points into the static table and stays valid.
const OptionEntry* matchOption(std::string_view text) {
  for (const OptionEntry& entry : kOptions) {
    if (text == entry.abbreviation || text == entry.name) return &entry;
  }
  return nullptr;
}

// Leading decimal digits with an optional sign, as atoi reads them; text that
// is not a number reads as 0. Values beyond int are held at its limits.
int readLeadingNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  // Takes one sign at most: "-+5" stops at the plus and reads as 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // Capping at every step keeps the multiplication from overflowing however many digits follow.
    // The cap is 2^31, one above the largest int, so that -2147483648 is still reached exactly;
    // "99999999999" sticks at 2147483648 and the final clamp makes it 2147483647.
    value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL << 31);
  }
  value = negative ? -value : value;
  return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// A value out of range is reported and replaced by the default, and the limit is still set. As
// text without digits reads as 0, "-me abc" falls back to the default, while "-md abc" sets 0,
// which is in range there.
void applyNumber(Option option, int n, Diagnostics& diagnostics) {
  switch (option) {
    case Option::MaxErrors:
      if (n <= 0) {
        diagnostics.issueSystem(kMaxErrorsTooSmall, {n, Diagnostics::kDefaultMaxErrors});
        n = Diagnostics::kDefaultMaxErrors;
      }
      diagnostics.setMaxErrors(n);
      break;
    case Option::MaxWarnings:
      if (n <= 0) {
        diagnostics.issueSystem(kMaxWarningsTooSmall, {n, Diagnostics::kDefaultMaxWarnings});
        n = Diagnostics::kDefaultMaxWarnings;
      }
      diagnostics.setMaxWarnings(n);
      break;
    case Option::MinDisplay:
    case Option::MinFail: {
      // Both options accept 0 to 5 inclusive and differ only in their default and setter.
      const int fallback =
          option == Option::MinDisplay ? Diagnostics::kDefaultMinDisplay : Diagnostics::kDefaultMinFail;
      if (n > 5) {
        diagnostics.issueSystem(kDisplayAboveMaximum, {n, fallback});
        n = fallback;
      } else if (n < 0) {
        diagnostics.issueSystem(kDisplayBelowMinimum, {n, fallback});
        n = fallback;
      }
      if (option == Option::MinDisplay) {
        diagnostics.setMinDisplay(n);
      } else {
        diagnostics.setMinFail(n);
      }
      break;
    }
    default: break;
  }
}

}  // namespace

std::string outputBaseNameFor(const std::string& inputPath) {
  const std::size_t slash = inputPath.find_last_of("/\\:");
  std::string name = slash == std::string::npos ? inputPath : inputPath.substr(slash + 1);
  // The directory is cut first, so a dot in it does no harm. Only the last extension goes:
  // "dir.x/a.b.c" gives "a.b".
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  return name;
}

void readCommandLine(std::vector<std::string>& args, CompilationSettings& settings, Diagnostics& diagnostics,
                     const InputFileHandler& openInput) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string& arg = args[i];
    // An empty argument counts as the input file name, which also keeps arg[0] from being read on
    // an empty string.
    if (arg.empty() || arg[0] != '-') {
      if (settings.inputFile) {
        diagnostics.issueSystem(kSecondInputFile, {arg});  // fatal: ends the run
        continue;
      }
      settings.inputFile = arg;
      // A name given by -outputfile wins on either side of the input file: before it, the flag
      // protects the name; after it, the option overwrites the derived one.
      if (!settings.outputBaseNameFromOption) settings.outputBaseName = outputBaseNameFor(arg);
      openInput(arg);
      continue;
    }

    // Only the option itself is lowered; a path after it keeps its case.
    for (std::size_t c = 1; c < arg.size(); ++c) {
      arg[c] = static_cast<char>(std::tolower(static_cast<unsigned char>(arg[c])));
    }
    const OptionEntry* entry = matchOption(std::string_view(arg).substr(1));
    if (!entry) {
      diagnostics.issueSystem(kUnknownOption, {arg});
      continue;
    }

    const bool hasNext = i + 1 < args.size();
    std::string path;
    int number = 0;
    if (entry->argument == Argument::Path) {
      if (!hasNext || args[i + 1].starts_with('-')) {
        diagnostics.issueSystem(kOptionNeedsFileName, {arg});
        if (hasNext) ++i;  // the option-like argument after it is skipped unexamined
        continue;
      }
      path = args[++i];
    } else if (entry->argument == Argument::Number) {
      if (!hasNext) {
        diagnostics.issueSystem(kOptionNeedsNumber, {arg});
        continue;
      }
      number = readLeadingNumber(args[++i]);
    }

    switch (entry->option) {
      // Returning here also skips the check for a missing input file, so -help can stand alone.
      // Options before it have already taken effect.
      case Option::Help: settings.help = true; return;
      case Option::OutputFile:
        settings.outputBaseName = path;
        settings.outputBaseNameFromOption = true;
        break;
      case Option::Trace: settings.trace = true; break;
      case Option::NoTrace: settings.trace = false; break;
      case Option::ExtractStrings: settings.extractStrings = true; break;
      case Option::CompMode: settings.compatibilityMode = true; break;
      case Option::Assist: settings.assist = true; break;
      case Option::NoAssist: settings.assist = false; break;
      case Option::AssistFile: settings.assistFile = path; break;
      case Option::NoAssistFile: settings.assistFile.reset(); break;
      case Option::ErrorFile: diagnostics.setErrorFile(path); break;
      case Option::NoErrorFile: diagnostics.setErrorFile(std::nullopt); break;
      // Reached by the four options that take a number.
      default: applyNumber(entry->option, number, diagnostics); break;
    }
  }
  // Checked after the loop because the input file may come last.
  if (!settings.inputFile) diagnostics.issueSystem(kNoInputFile);
}

}  // namespace varn
