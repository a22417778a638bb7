// The varndump program on files on disk: how it finds them, its exit status,
// where problems go, and the JSON form.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "dump_test_support.h"

namespace varn::dump::testing {
namespace {

namespace fs = std::filesystem;

// The status stays at -1 unless the command ended by a normal exit.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the real program in a directory of its own for each test, named after the test, so that
// different tests can run side by side without seeing each other's files.
class VarndumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("varndump-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted earlier run may have left, since TearDown did not happen then.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write(const std::string& name, const Bytes& bytes) {
    std::ofstream out(dir_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Writes both flavours under the names the program looks for. The room table has a single form,
  // so damage to it lands in quest.rht and DEBUG.RHT alike.
  void write(const Compilation& c) {
    write("quest.gen", c.general.release);
    write("quest.cht", c.conversations.release);
    write("quest.pht", c.releasePhrases);
    write("quest.rht", c.rooms);
    write("DEBUG.GEN", c.general.debug);
    write("DEBUG.CHT", c.conversations.debug);
    write("DEBUG.PHT", c.debugPhrases);
    write("DEBUG.RHT", c.rooms);
    write("debug.files", Bytes(c.sourceList.begin(), c.sourceList.end()));
  }

  // The shell first changes into the test directory, so the arguments can be plain file names and
  // the two output files land there. The arguments are not quoted, so the shell splits them into
  // separate words.
  ToolRun run(const std::string& arguments) {
    const std::string command = "cd '" + dir_.string() + "' && '" VARNDUMP_PATH "' " + arguments + " >.out 2>.err";
    ToolRun result;
    const int raw = std::system(command.c_str());
    // system() returns a wait status and not the exit code, so the code has to be unpacked before
    // it can be compared with 0, 1 or 2.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = slurp(dir_ / ".out");
    result.err = slurp(dir_ / ".err");
    return result;
  }

  fs::path dir_;
};

// Without a flavour option the debug files are shown, hence the source lines and the flavour word
// 2. A node whose first and last line agree prints one number, as in "quest.a 3", otherwise a
// range such as "2-9".
TEST_F(VarndumpTest, ShowsASoundCompilationInTheTraceStyle) {
  write(fullCompilation());
  const ToolRun r = run("quest");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Headings with display names and source lines, values on the same
  // indentation, children eight columns further in.
  EXPECT_NE(r.out.find("Program tree\n"
                       "        Sequence\n"
                       "                Sequence\n"
                       "                        Conversation  [quest.a 2-9]\n"
                       "                        Locals: 0 object refs, 1 flags, 0 string flags\n"
                       "                        Flavour word: 2\n"
                       "                                Sequence\n"
                       "                                        PrintPhrase  [quest.a 3]\n"
                       "                                                String  [quest.a 3]\n"
                       "                                                Value: \"Hello\"\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("#0  section: entries #0 to #1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("#1  block 12 at offset "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"hall\"  list 3, 1 flags\n        Flag \"door\" ID 4\n"), std::string::npos) << r.out;
}

TEST_F(VarndumpTest, FindsTheFilesFromAnyOfThemOrTheirDirectory) {
  write(fullCompilation());
  for (const char* argument : {"quest", "quest.cht", "DEBUG.GEN", "."}) {
    const ToolRun r = run(std::string("--check ") + argument);
    EXPECT_EQ(r.status, 0) << argument << "\n" << r.err;
    EXPECT_NE(r.out.find(": ok"), std::string::npos) << argument << "\n" << r.out;
  }
  // Status 2 stands for a request that cannot be carried out: no such compilation, two options
  // that exclude each other, or a key that is not a number. Problems found inside the files give
  // status 1.
  EXPECT_EQ(run("--check nowhere").status, 2);
  EXPECT_EQ(run("--check --release --debug quest").status, 2);
  EXPECT_EQ(run("--key xyz quest").status, 2);
}

TEST_F(VarndumpTest, ReportsDamageOnStandardErrorAndFails) {
  Compilation c = fullCompilation();
  // Only the debug general file loses a byte, so exactly one problem is expected, and standard
  // output holds just the summary line.
  c.general.debug.resize(c.general.debug.size() - 1);
  write(c);
  const ToolRun r = run("--check quest");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("varndump: DEBUG.GEN: offset "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the file ends inside the EndChat node"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "quest: 1 problem\n");
}

// A wrong key is not reported as a problem: the structure still reads correctly and the status
// stays 0. Only the texts come out different.
TEST_F(VarndumpTest, AWrongKeyShowsInTheTexts) {
  write(fullCompilation());
  const ToolRun r = run("--release --key 0x12345678 quest");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("Value: \"Hello\""), std::string::npos);
}

TEST_F(VarndumpTest, JsonHoldsTheTreesTablesAndProblems) {
  Compilation c = fullCompilation();
  // The added byte sits at index size - 1, which is the offset expected below. It reaches both
  // room tables, so there may be more than one problem, and the release file's comes first.
  c.rooms.push_back(0);
  write(c);
  const ToolRun r = run("--json quest");
  EXPECT_EQ(r.status, 1);
  // Parsing throws if standard output holds anything besides the JSON, so this also shows that the
  // output stays one whole document when problems were found.
  const nlohmann::json json = nlohmann::json::parse(r.out);
  EXPECT_EQ(json["compilation"], "quest");
  EXPECT_EQ(json["shown"]["flavour"], "debug");
  EXPECT_EQ(json["shown"]["header"]["NextFlag"], 7);
  EXPECT_EQ(json["shown"]["trees"]["program"]["children"].size(), 3u);
  EXPECT_EQ(json["shown"]["conversationTable"]["entries"][1]["id"], 12);
  EXPECT_EQ(json["shown"]["conversationTable"]["entries"][1]["targetKind"], 8);
  EXPECT_EQ(json["shown"]["rooms"][0]["flags"][0]["name"], "door");
  ASSERT_GE(json["problems"].size(), 1u);
  EXPECT_EQ(json["problems"][0]["file"], "quest.rht");
  EXPECT_EQ(json["problems"][0]["offset"], c.rooms.size() - 1);
}

}  // namespace
}  // namespace varn::dump::testing
