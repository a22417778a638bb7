// Command-line reading: option matching, arguments, range checks and the
// output base name. End-to-end behaviour is covered by the golden cases.
#include "compiler/driver/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "compiler/driver/run_end.h"

namespace varn {
namespace {

// Feeds argument lists to readCommandLine through one helper, parse, and checks what is left
// behind. Each call gets a fresh Diagnostics over a string stream, so no limit or message carries
// over between cases. The callback that receives input names only records them, so no script has
// to exist. The tests then compare settings, printed text and limits taken from one Parsed.
struct Parsed {
  CompilationSettings settings;
  std::string output;
  std::vector<std::string> opened;
  int maxErrors, maxWarnings, minDisplay, minFail;
  std::optional<std::string> errorFile;
};

// A run ended early is not a failure here: the exception is swallowed and the state reached so far
// is still copied out. The copies are needed because diag and its stream die with this call.
Parsed parse(std::vector<std::string> args) {
  Parsed p;
  std::ostringstream out;
  Diagnostics diag(out);
  try {
    readCommandLine(args, p.settings, diag, [&](const std::string& name) { p.opened.push_back(name); });
  } catch (const RunEnded&) {
  }
  p.output = out.str();
  p.maxErrors = diag.maxErrors();
  p.maxWarnings = diag.maxWarnings();
  p.minDisplay = diag.minDisplay();
  p.minFail = diag.minFail();
  p.errorFile = diag.errorFile();
  return p;
}

// Both slash kinds end a directory, and only the last dot starts the extension, so "two.dots.a"
// keeps "two.dots".
TEST(CommandLine, OutputBaseNameDropsDirectoryAndExtension) {
  EXPECT_EQ(outputBaseNameFor("dir/prog.a"), "prog");
  EXPECT_EQ(outputBaseNameFor("C:\\scripts\\Quest.A"), "Quest");
  EXPECT_EQ(outputBaseNameFor("plain"), "plain");
  EXPECT_EQ(outputBaseNameFor("two.dots.a"), "two.dots");
}

TEST(CommandLine, OutputOptionWinsInEitherOrder) {
  EXPECT_EQ(parse({"PROG.A", "-OF", "out"}).settings.outputBaseName, "out");
  EXPECT_EQ(parse({"-of", "out", "dir/prog.a"}).settings.outputBaseName, "out");
  // With nothing after it, "-of" sets no name and the one derived from the input file stands.
  EXPECT_EQ(parse({"prog.a", "-of"}).settings.outputBaseName, "prog");
  const Parsed p = parse({"PROG.A", "-OF", "out"});
  // Options match in either case, but the input name is passed on exactly as typed.
  EXPECT_EQ(p.opened, std::vector<std::string>{"PROG.A"});
}

TEST(CommandLine, OptionsAndAbbreviationsSetTheirSettings) {
  const Parsed p = parse({"-T", "-es", "-cm", "-a", "-af", "assist.txt", "-ef", "err.txt", "-me", "15", "-mw", "7",
                          "-md", "0", "-mf", "5", "prog.a"});
  EXPECT_TRUE(p.settings.trace);
  EXPECT_TRUE(p.settings.extractStrings);
  EXPECT_TRUE(p.settings.compatibilityMode);
  EXPECT_TRUE(p.settings.assist);
  EXPECT_EQ(p.settings.assistFile, "assist.txt");
  EXPECT_EQ(p.errorFile, "err.txt");
  EXPECT_EQ(p.maxErrors, 15);
  EXPECT_EQ(p.maxWarnings, 7);
  EXPECT_EQ(p.minDisplay, 0);
  EXPECT_EQ(p.minFail, 5);

  // Each "-no_" form undoes the option before it, and the empty output shows that no spelling was
  // refused.
  const Parsed q = parse({"-trace", "-no_trace", "-assist", "-no_assist", "-assistfile", "x", "-no_assistfile",
                          "-errorfile", "e", "-no_errorfile", "prog.a"});
  EXPECT_FALSE(q.settings.trace);
  EXPECT_FALSE(q.settings.assist);
  EXPECT_FALSE(q.settings.assistFile.has_value());
  EXPECT_FALSE(q.errorFile.has_value());
  EXPECT_EQ(q.output, "");
}

TEST(CommandLine, NumbersAreReadFromLeadingDigits) {
  struct Case {
    std::string value;
    int expected;
  };
  // Reading stops at the first character that is no digit, and a value too large for an int
  // becomes 2147483647.
  for (const Case& c : {Case{"12abc", 12}, Case{"+3", 3}, Case{"  8", 8}, Case{"99999999999", 2147483647}}) {
    EXPECT_EQ(parse({"prog.a", "-me", c.value}).maxErrors, c.expected) << c.value;
  }
  // "-4" is taken as the number despite its dash, then fails the minimum of 1 and gives way to the
  // default 100.
  const Parsed negative = parse({"prog.a", "-mw", "-4"});
  EXPECT_EQ(negative.maxWarnings, 100);
  EXPECT_NE(negative.output.find("Maximum warnings abort argument \"-4\" less than 1."), std::string::npos);
}

TEST(CommandLine, RangeChecksReplaceWithDefaults) {
  // 6 and -1 lie just outside the range 0 to 5. Each is replaced by its option's own default, 1 or
  // 2, not by the nearest bound.
  const Parsed p = parse({"prog.a", "-md", "6", "-mf", "-1"});
  EXPECT_EQ(p.minDisplay, 1);
  EXPECT_EQ(p.minFail, 2);
  EXPECT_NE(p.output.find("Minimum display argument \"6\" exceeds maximum severity 5.\n\tReplacing with default 1."),
            std::string::npos);
  EXPECT_NE(p.output.find("Minimum display argument \"-1\" less than lowest severity 0.\n\tReplacing with default 2."),
            std::string::npos);
}

TEST(CommandLine, HelpStopsReadingAtOnce) {
  const Parsed p = parse({"-h", "prog.a"});
  EXPECT_TRUE(p.settings.help);
  EXPECT_TRUE(p.opened.empty());
  // The input name is handed over as soon as it is met, so it is recorded before help stops the
  // reading. "-zz" would draw a message if it were still read.
  const Parsed q = parse({"prog.a", "-HELP", "-zz"});
  EXPECT_TRUE(q.settings.help);
  EXPECT_EQ(q.opened, std::vector<std::string>{"prog.a"});
  EXPECT_EQ(q.output, "");
}

TEST(CommandLine, PathOptionFollowedByOptionSkipsIt) {
  // "-t" is neither used as the file name nor obeyed as an option, so trace stays off.
  const Parsed p = parse({"-af", "-t", "prog.a"});
  EXPECT_FALSE(p.settings.trace);
  EXPECT_FALSE(p.settings.assistFile.has_value());
  EXPECT_NE(p.output.find("The option \"-af\" requires a filename following it."), std::string::npos);
}

}  // namespace
}  // namespace varn
