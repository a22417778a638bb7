// Diagnostics: the report line, counts and limits, system message lookup
// (table, error file, cache, fallbacks) and the syntax-assist stack.
#include "compiler/driver/diagnostics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "compiler/driver/run_end.h"

namespace varn {
namespace {

// Runs `body` and returns the status it ended the run with, or -1 if it returned.
template <typename Body>
int endStatus(Body body) {
  try {
    body();
  } catch (const RunEnded& end) {
    return end.status;
  }
  // No test expects -1 as a status, so a body that returns normally fails the comparison.
  return -1;
}

class DiagnosticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name in the path keeps tests from sharing a directory, since several of them write
    // the same "e.txt".
    dir_ = std::filesystem::temp_directory_path() /
           ("varn-diag-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string writeFile(const std::string& name, const std::string& content) {
    auto path = (dir_ / name).string();
    // Binary mode keeps "\r\n" and "\n" exactly as a test spells them. The temporary stream closes
    // at the end of the statement, so the text is on disk before the path is returned, and an
    // older file of that name is replaced.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  // Must stay above diag_, which is constructed over this stream; members are initialised in
  // declaration order.
  std::ostringstream out_;
  Diagnostics diag_{out_};
  std::filesystem::path dir_;
};

TEST_F(DiagnosticsTest, LineFormatWithAndWithoutPosition) {
  // Before any position is set, the file name is empty and line and column are 0.
  diag_.reportMessage(Severity::Note, 29, {"door"});
  const int file = diag_.addFile("quest.a");
  diag_.position() = {file, 12, 9};
  diag_.reportMessage(Severity::Warning, 34, {"x.a"});
  // reportAt uses the position it is given and leaves the current one alone: the next report
  // prints 12 9 again.
  diag_.reportAt({file, 3, 4}, Severity::Error, 2, {"key"});
  diag_.report(Severity::Fatal, "free text %i", {7});
  EXPECT_EQ(out_.str(),
            " : Note! At 0 0 : Duplicated Identifier: door\n"
            "quest.a: Warning! At 12 9 : File not found: x.a\n"
            "quest.a: Error! At 3 4 : Undeclared identifier \"key\"\n"
            "quest.a: Fatal Error! At 12 9 : free text 7\n");
  EXPECT_EQ(diag_.count(Severity::Note), 1);
  EXPECT_EQ(diag_.count(Severity::Warning), 1);
  EXPECT_EQ(diag_.count(Severity::Error), 1);
  EXPECT_EQ(diag_.count(Severity::Fatal), 1);
}

TEST_F(DiagnosticsTest, ErrorsSetBothFlagsOnlyTheDeclarationFlagClears) {
  diag_.reportMessage(Severity::Warning, 34, {"x"});
  EXPECT_FALSE(diag_.errorFlag());
  EXPECT_FALSE(diag_.declarationErrorFlag());
  diag_.reportMessage(Severity::Fatal, 0);
  EXPECT_TRUE(diag_.errorFlag());
  EXPECT_TRUE(diag_.declarationErrorFlag());
  diag_.clearDeclarationErrorFlag();
  EXPECT_TRUE(diag_.errorFlag());
  EXPECT_FALSE(diag_.declarationErrorFlag());
}

TEST_F(DiagnosticsTest, LimitsEndTheRunAfterTheAnnouncingLine) {
  diag_.setMaxWarnings(2);
  diag_.reportMessage(Severity::Warning, 34, {"a"});
  // The warning that reaches the limit, here the second of 2, is what ends the run, with status 1;
  // the error limit ends it with 2.
  EXPECT_EQ(endStatus([&] { diag_.reportMessage(Severity::Warning, 34, {"b"}); }), 1);
  EXPECT_TRUE(out_.str().ends_with("Maximim number of warnings of 2 reached. Aborting...\n"));

  std::ostringstream out;
  Diagnostics errors(out);
  // With a limit of 1, a fatal error that counted would throw outside endStatus and fail the test.
  errors.setMaxErrors(1);
  // Fatal errors are not counted against the error limit.
  errors.reportMessage(Severity::Fatal, 0);
  EXPECT_EQ(endStatus([&] { errors.reportMessage(Severity::Error, 0); }), 2);
  EXPECT_TRUE(out.str().ends_with("Maximim number of errors of 1 reached. Aborting...\n"));
}

TEST_F(DiagnosticsTest, SystemMessagesPrintAsErrorsAndSetTheHighestSeverity) {
  // Message 3 has severity 1, yet it is printed and counted as an error; the severity only feeds
  // highestSeverity and the exit status.
  diag_.issueSystem(3, {"-zz"});
  EXPECT_EQ(out_.str(), " : Error! At 0 0 :  Ignoring unknown command line option \"-zz\".\n\n");
  EXPECT_EQ(diag_.count(Severity::Error), 1);
  EXPECT_EQ(diag_.highestSeverity(), 1);
  EXPECT_EQ(diag_.exitStatus(), 0);
  diag_.issueSystem(110, {'!', "!"});
  EXPECT_EQ(diag_.highestSeverity(), 2);
  EXPECT_EQ(diag_.exitStatus(), 2);
  // The exit status is worked out when asked for: the same highest severity 2 gives 2 before the
  // threshold is raised to 3, and 0 after.
  diag_.setMinFail(3);
  EXPECT_EQ(diag_.exitStatus(), 0);
}

TEST_F(DiagnosticsTest, FatalSystemMessageIssues302AndEndsWithStatus5) {
  // Three steps show in the result: message 1 prints its own text, message 302 follows, and then
  // the run ends.
  EXPECT_EQ(endStatus([&] { diag_.issueSystem(1); }), 5);
  EXPECT_EQ(out_.str(),
            " : Error! At 0 0 :  No input file specified.\n\n"
            " : Error! At 0 0 :  Previous maximum severity errors prevent further processing.\n"
            "\tCompilation aborted.\n\n");
}

TEST_F(DiagnosticsTest, HiddenMessagesAreNotCountedButHiddenFatalOnesStillEndTheRun) {
  diag_.setMinDisplay(4);
  diag_.issueSystem(3, {"-zz"});
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(diag_.count(Severity::Error), 0);
  // Message 2 is fatal. Hiding it holds back its text, but the run must still end with 5.
  EXPECT_EQ(endStatus([&] { diag_.issueSystem(2, {"gone.a"}); }), 5);
  EXPECT_EQ(out_.str().find("gone.a"), std::string::npos);
}

TEST_F(DiagnosticsTest, UnknownNumbersUseTheFallbackTexts) {
  EXPECT_EQ(endStatus([&] { diag_.issueSystem(999); }), 5);
  EXPECT_TRUE(out_.str().starts_with(" : Error! At 0 0 :  Unable to locate error 999 in error table\n\n"));

  std::ostringstream out;
  Diagnostics withFile(out);
  // The file defines only message 1, so 998 is missing and the fallback text names the file
  // instead of the built-in table.
  withFile.setErrorFile(writeFile("e.txt", "heading\n1 3 x\n"));
  EXPECT_EQ(endStatus([&] { withFile.issueSystem(998); }), 5);
  EXPECT_NE(out.str().find(" Unable to locate error 998 in error file \"" + (dir_ / "e.txt").string() + "\"\n"),
            std::string::npos);
}

TEST_F(DiagnosticsTest, ErrorFileTextsWithEscapesAndFirstLineSkipped) {
  // A line holds a number, a severity and the text. If the first line were read as a message, it
  // would be the first match for 3.
  diag_.setErrorFile(writeFile("e.txt",
                               "3 0 heading is never a message\n"
                               "12 1 Tab\\there, quote \\\" and \\\\ end\\n\n"
                               "3 2  Option %s is odd\n"));
  diag_.issueSystem(12, {"-me"});
  diag_.issueSystem(3, {"-q"});
  // The first message ends in three line breaks: one from its own escape and two added after every
  // system message. In the second, one space separates severity and text, and the extra space
  // belongs to the text.
  EXPECT_EQ(out_.str(),
            " : Error! At 0 0 :  Tab\there, quote \" and \\ end\n\n\n"
            " : Error! At 0 0 :   Option -q is odd\n\n");
  EXPECT_EQ(diag_.highestSeverity(), 2);
}

TEST_F(DiagnosticsTest, ErrorFileWithCarriageReturnsReadsAsText) {
  diag_.setErrorFile(writeFile("e.txt", "heading\r\n3 1 Odd option %s\r\n"));
  diag_.issueSystem(3, {"-q"});
  // The carriage return before each line feed is dropped; otherwise it would show up after "-q".
  EXPECT_EQ(out_.str(), " : Error! At 0 0 :  Odd option -q\n\n");
}

TEST_F(DiagnosticsTest, LookedUpMessagesAreCachedOthersReadTheFileAgain) {
  const auto path = writeFile("e.txt", "head\n3 1 first %s\n");
  diag_.setErrorFile(path);
  diag_.issueSystem(3, {"a"});
  // Rewriting the file tells cache and file apart: 3 was already looked up and keeps its first
  // text, while 12 was not and is found in the new content.
  writeFile("e.txt", "head\n3 1 second %s\n12 1 new twelve\n");
  diag_.issueSystem(3, {"b"});
  diag_.issueSystem(12, {"-me"});
  EXPECT_EQ(out_.str(),
            " : Error! At 0 0 :  first a\n\n"
            " : Error! At 0 0 :  first b\n\n"
            " : Error! At 0 0 :  new twelve\n\n");
}

TEST_F(DiagnosticsTest, MissingErrorFileIsReportedOnceThenTheTableAnswers) {
  diag_.setErrorFile((dir_ / "absent.txt").string());
  diag_.issueSystem(3, {"-a"});
  diag_.issueSystem(12, {"-b"});
  const std::string text = out_.str();
  // Equal positions from both ends mean that the text does not occur twice.
  EXPECT_EQ(text.find(" Unable to open error file"), text.rfind(" Unable to open error file"));
  EXPECT_NE(text.find("Ignoring unknown command line option \"-a\""), std::string::npos);
  EXPECT_NE(text.find("requires a number following it"), std::string::npos);
  // The failed opening clears the setting, so the second message goes straight to the table.
  EXPECT_FALSE(diag_.errorFile().has_value());
}

TEST_F(DiagnosticsTest, ErrorFileCannotTurn302IntoALoop) {
  // A fatal message issues 302, so a 302 that led to itself would never finish. Here the file
  // redefines both, and 302 must appear just once.
  diag_.setErrorFile(writeFile("e.txt", "head\n302 3 looping?\n1 4 no input\n"));
  EXPECT_EQ(endStatus([&] { diag_.issueSystem(1); }), 5);
  EXPECT_EQ(out_.str(), " : Error! At 0 0 :  no input\n\n : Error! At 0 0 :  looping?\n\n");
}

TEST_F(DiagnosticsTest, SyntaxErrorReportsTopAssistAndCutsBackToTheMark) {
  diag_.pushAssist(3, Severity::Error);
  diag_.markAssist();
  diag_.pushAssist(8, Severity::Error);
  diag_.pushAssist(13, Severity::Error);
  diag_.reportSyntaxError();
  // The text comes from the top entry, 13. The cut then removes 13 and 8 but keeps the marked
  // entry 3, leaving depth 2 with the bottom entry.
  EXPECT_EQ(out_.str(), " : Error! At 0 0 : END CONVERSATION expected.\n");
  EXPECT_EQ(diag_.topAssist().message, 3);
  EXPECT_EQ(diag_.assistDepth(), 2u);

  // Within the same declaration a second error is not reported, but the cut happens.
  diag_.pushAssist(21, Severity::Error);
  // The declaration error flag is still set, so nothing is counted, yet entry 21 is removed.
  diag_.reportSyntaxError();
  EXPECT_EQ(diag_.count(Severity::Error), 1);
  EXPECT_EQ(diag_.topAssist().message, 3);
}

TEST_F(DiagnosticsTest, MarkedEntryGoneMeansNoCutAndBottomStays) {
  diag_.pushAssist(4, Severity::Error);
  diag_.markAssist();
  diag_.popAssist(1);
  diag_.pushAssist(5, Severity::Error);  // same depth, another entry
  diag_.pushAssist(6, Severity::Error);
  diag_.reportSyntaxError();
  // The mark belongs to entry 4 itself, not to its depth. Entry 5 took its place, so nothing is
  // cut: bottom, 5 and 6 remain.
  EXPECT_EQ(diag_.assistDepth(), 3u);
  diag_.popAssist(10);
  EXPECT_EQ(diag_.assistDepth(), 1u);
  EXPECT_EQ(diag_.topAssist().message, 0);
  // Without this the next syntax error would be suppressed as belonging to the same declaration.
  diag_.clearDeclarationErrorFlag();
  diag_.reportSyntaxError();
  EXPECT_TRUE(out_.str().ends_with(" : Error! At 0 0 : Syntax Error.\n"));
}

TEST_F(DiagnosticsTest, OverlongArgumentIsCutNotOverrun) {
  diag_.issueSystem(3, {std::string(4000, 'o')});
  // Only the end of the text may be lost: the position prefix and the start of the message
  // survive, far below the 4000 characters passed in.
  const std::string line = out_.str();
  EXPECT_LT(line.size(), 1100u);
  EXPECT_TRUE(line.starts_with(" : Error! At 0 0 :  Ignoring unknown command line option \"ooo"));
}

}  // namespace
}  // namespace varn
