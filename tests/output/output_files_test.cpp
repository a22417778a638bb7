// The output file set: headers, the default error block, the room table and
// the debugger's lists, what exists after an error, and files that cannot be
// created or written.
#include <filesystem>

#include "compiler/driver/run_end.h"
#include "tests/output/generator_fixture.h"

namespace varn {
namespace {

using testing::OutputFixture;
using testing::PairBytes;

// Tests on this fixture start with the files already open. Those that must change the tree or the
// directory before opening use plain TEST and build their own set.
class OutputFilesTest : public OutputFixture {};

// Opening puts the initial block first and the error block second in the program tree. The default
// error block prints its message, waits and ends the chat, in that order.
TEST_F(OutputFilesTest, OpeningAppendsTheInitialAndTheDefaultErrorBlock) {
  CSequence* root = tree().ProgramTree;
  ASSERT_EQ(root->item, tree().InitialBlock);
  ASSERT_NE(root->next, nullptr);
  auto* error = dynamic_cast<CError*>(root->next->item);
  ASSERT_NE(error, nullptr);
  // The block in the tree and the one the context refers to must be the same node, not two copies.
  EXPECT_EQ(error, tree().ErrorBlock);
  auto* print = dynamic_cast<CPrintPhrase*>(error->body->item);
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(dynamic_cast<CString*>(print->text)->textView(), "Error - no valid conversations found.");
  EXPECT_EQ(static_cast<CNode*>(error->body->next->item)->kind, NodeKind::Wait);
  EXPECT_EQ(static_cast<CNode*>(error->body->next->next->item)->kind, NodeKind::EndChat);
}

// The error block is set before open(), which then appends that one instead of building the
// default.
TEST(OutputFilesOpen, AScriptsOwnErrorBlockIsKeptAndCountersHeadTheGeneralFiles) {
  testing::ScratchDirectory scratch;
  testing::TreeCompilation c;
  c.ctx.ErrorBlock = c.ctx.make<CError>(c.ctx.make<CSequence>());
  c.ctx.counters.NextFlag = 7;
  c.ctx.counters.NextList = 2;
  OutputFileSet files(c.ctx, "prog", scratch.path());
  files.open();
  EXPECT_EQ(c.ctx.ProgramTree->next->item, c.ctx.ErrorBlock);
  ASSERT_TRUE(files.finish());
  PairBytes header;
  // The header's five longs are counters: NextFlag stands first and NextList last, and the three
  // between them were left at 0.
  header.l(7).l(0).l(0).l(0).l(2);
  const std::vector<std::uint8_t> general = testing::readBytes(scratch / "prog.gen");
  EXPECT_EQ(std::vector<std::uint8_t>(general.begin(), general.begin() + 20), header.release);
}

// The table holds the room count, then for each room its name, number and flag count, then the
// flags. A flag is its name, its number and a long that is 1 for a string flag and 0 for a plain
// one. Name lengths here are longs without the extra one that string nodes add.
TEST_F(OutputFilesTest, RoomTableListsRoomsWithTheirOwnFlags) {
  auto* moved = tree().make<CSequence>();
  auto* lamp = tree().make<CFlag>("lamp", tree().make<CSkip>(), false, false);
  auto* note = tree().make<CStringFlag>("note", tree().make<CSkip>(), false, false);
  // Appended before lamp although it was made after it; the table follows this list, not the order
  // of creation.
  moved->append(tree().arena(), note);
  moved->append(tree().arena(), tree().make<CListDcl>("shelf", nullptr));  // not a flag
  moved->append(tree().arena(), lamp);
  auto* section = tree().make<CSection>(tree().make<CSequence>(), tree().make<CSequence>(), "cellar");
  section->movedDeclarations = moved;
  section->roomScope = 1;
  auto* room = tree().make<CListDcl>("cellar", section);
  // A list without a section is no room, so the room count stays 1.
  tree().pushDecl(tree().registry.Lists, tree().make<CListDcl>("bag", nullptr), 0);
  tree().pushDecl(tree().registry.Lists, room, 0);
  tree().pushDecl(tree().registry.RoomSections, section, 0);
  ASSERT_TRUE(files.finish());

  PairBytes expected;
  expected.w(1).l(6).scrambled("cellar").w(room->id).l(2);
  expected.l(4).scrambled("note").l(note->id).l(1);
  expected.l(4).scrambled("lamp").l(lamp->id).l(0);
  EXPECT_EQ(bytes("prog.rht"), expected.release);
  // The table has no position records, so the debug copy must equal the release bytes.
  EXPECT_EQ(bytes("DEBUG.RHT"), expected.release);
  EXPECT_EQ(text("debug.rooms"), "Rooms 1\n\"cellar\" 1\n");
}

TEST_F(OutputFilesTest, DebugFilesListsEveryInputFileInOpeningOrder) {
  c.diagnostics.addFile("main.a");
  c.diagnostics.addFile("items.a");
  ASSERT_TRUE(files.finish());
  EXPECT_EQ(text("debug.files"), "Files 2\n\"main.a\"\n\"items.a\"\n");
}

// The 257th file has index 256, and one byte ends at 255. It is a warning, so the files are still
// finished.
TEST_F(OutputFilesTest, MoreInputFilesThanAPositionRecordCanNameAreReported) {
  for (int i = 0; i < 257; ++i) c.diagnostics.addFile("part" + std::to_string(i) + ".a");
  files.generate();
  ASSERT_TRUE(files.finish());
  EXPECT_EQ(c.warnings(), 1);
  EXPECT_NE(c.output().find("257 input files: position records name files in one byte"), std::string::npos)
      << c.output();
}

// The conversation table keeps its count word, 0, and the other tables stay empty. finish() still
// returns true, so its result does not tell whether the compilation had errors.
TEST_F(OutputFilesTest, AfterAnErrorOnlyTheHeadersAreWritten) {
  c.diagnostics.report(Severity::Error, "an error found by identification");
  ASSERT_TRUE(files.finish());
  EXPECT_EQ(bytes("prog.cht"), (std::vector<std::uint8_t>{0, 0}));
  EXPECT_TRUE(bytes("prog.rht").empty());
  EXPECT_TRUE(bytes("prog.pht").empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "debug.files"));
  EXPECT_FALSE(std::filesystem::exists(dir / "debug.rooms"));
  EXPECT_FALSE(std::filesystem::exists(dir / "debug.events"));
}

TEST(OutputFilesFailures, AFileThatCannotBeCreatedEndsTheRunNamingIt) {
  testing::ScratchDirectory scratch;
  testing::TreeCompilation c;
  // Creating a file over a directory fails whatever rights the user has, so the test does not
  // depend on permissions.
  std::filesystem::create_directory(scratch / "DEBUG.GEN");  // a directory in the way
  OutputFileSet files(c.ctx, "prog", scratch.path());
  try {
    files.open();
    // Reached if open() returns normally; without it the test would go past the missing exception.
    FAIL() << "opening went on";
  } catch (const RunEnded& end) {
    EXPECT_EQ(end.status, 5);
  }
  EXPECT_NE(c.output().find("Fatal Error!"), std::string::npos);
  EXPECT_NE(c.output().find("Unable to create \"" + (scratch / "DEBUG.GEN").string() + "\"."), std::string::npos)
      << c.output();
}

// On Linux, /dev/full can be opened but refuses written data for lack of space. The 400 bytes here
// may still sit in a buffer after the last call, so the result of close() is what must tell of the
// loss.
TEST(OutputFilesFailures, AFailedWriteShowsWhenTheFileCloses) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  OutputFile file;
  ASSERT_TRUE(file.create("/dev/full"));
  for (int i = 0; i < 100; ++i) file.u32le(0x12345678);
  EXPECT_FALSE(file.close());
}

// 40000 words make 80000 bytes. One patch goes to the very start, long since written out, and the
// other to the last four bytes, 79996 to 79999.
TEST(OutputFilesFailures, PatchesReachBytesAlreadyFlushed) {
  testing::ScratchDirectory scratch;
  OutputFile file;
  ASSERT_TRUE(file.create(scratch / "big"));
  for (int i = 0; i < 40000; ++i) file.u16le(0);  // past one buffer
  file.patchU16le(0, 0xBEEF);
  file.patchU32le(79996, 0x01020304);
  ASSERT_TRUE(file.close());
  const std::vector<std::uint8_t> bytes = testing::readBytes(scratch / "big");
  // The size must not change, since patches overwrite bytes in place. The checks below show low
  // byte first: 0xBEEF is stored as EF BE.
  ASSERT_EQ(bytes.size(), 80000u);
  EXPECT_EQ(bytes[0], 0xEF);
  EXPECT_EQ(bytes[1], 0xBE);
  EXPECT_EQ(bytes[79996], 0x04);
  EXPECT_EQ(bytes[79999], 0x01);
}

}  // namespace
}  // namespace varn
