// The kvp tool run in-process: listing, extracting all or named entries into
// real directories, exit statuses, and entry names that would leave the
// destination.
#include "kvpviewer/kvp_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "kvpviewer/gamma_encoder.h"
#include "kvpviewer/safe_path.h"
#include "tests/kvpviewer/kvp_tool_fixture.h"

namespace varn::kvptest {
namespace {

using kvp::encodeGamma;

namespace fs = std::filesystem;

// Dots matter only when the component is exactly one or two of them, so "..A" and "...x" are
// ordinary file names. Of the names with a colon, "1:" passes because a digit is no drive letter,
// while "C:" and "c:x" are refused.
TEST(SafePath, AcceptsOnlyComponentsThatStayInPlace) {
  for (const char* name : {"A", "FILE.TXT", "..A", "A..", "...x", "a b", "1:"}) {
    EXPECT_TRUE(kvp::isSafeComponent(name)) << name;
  }
  // The views are spelled out for the sake of the last name: a plain const char* would end at the
  // embedded NUL and check only "a", which is acceptable.
  for (std::string_view name :
       {std::string_view(""), std::string_view("."), std::string_view(".."), std::string_view("a/b"),
        std::string_view("/etc"), std::string_view("C:"), std::string_view("c:x"), std::string_view("a\0b", 3)}) {
    EXPECT_FALSE(kvp::isSafeComponent(name)) << name;
  }
  EXPECT_EQ(kvp::joinPath("out", "A"), std::string("out") + kvp::kPathSeparator + "A");
  EXPECT_EQ(kvp::joinPath("", "A"), "A");
  // A folder that already ends in a slash gets no second separator.
  EXPECT_EQ(kvp::joinPath("out/", "A"), "out/A");
}

TEST(SafePath, SplitsPackagePathsAndRefusesUnsafeOnes) {
  EXPECT_EQ(kvp::safeComponents("A\\B\\C.TXT"), (std::vector<std::string>{"A", "B", "C.TXT"}));
  // One bad component refuses the whole name; nothing is dropped or repaired. A doubled or
  // trailing backslash fails because it leaves an empty component, and the mixed name fails on the
  // slash inside its last component.
  for (const char* name :
       {"..\\X", "A\\..\\..\\X", "\\ROOT.TXT", "C:\\X", "C:X", "A\\\\B", "A\\", "A\\B/C", "/etc/x"}) {
    EXPECT_FALSE(kvp::safeComponents(name)) << name;
  }
}

// The two readme entries differ only in case, so they count as one name and the later one wins:
// the listing shows size 4 for "new!", not 3 for "old". Its line comes after the sound's, in the
// place of the later entry.
TEST_F(KvpTool, TsvListingHasOneLinePerEntryAndHidesReplacedEntries) {
  TestEntry gamma;
  gamma.name = "Sounds\\Door.wav";
  gamma.packed = encodeGamma(bytesOf("knock knock knock"));
  gamma.unpackedSize = 17;
  gamma.method = 4;
  const std::string b =
      pack({storedEntry("README.TXT", bytesOf("old"), 1), gamma, storedEntry("readme.txt", bytesOf("new!"), 1)});
  ASSERT_EQ(run({"list", "--tsv", b + ".kvp"}), kvp::kExitOk) << err_.str();
  // The columns are name, unpacked size, packed size, method and text flag, separated by tabs.
  // Names are listed in upper case whatever case they were packed with.
  EXPECT_EQ(out_.str(), "SOUNDS\\DOOR.WAV\t17\t" + std::to_string(gamma.packed.size()) +
                            "\t4\t0\n"
                            "README.TXT\t4\t4\t0\t1\n");
  // The index file and the base path name the same package.
  const std::string listed = out_.str();
  ASSERT_EQ(run({"list", "--tsv", b + ".kvi"}), kvp::kExitOk);
  EXPECT_EQ(out_.str(), listed);
  // The option may also follow the path.
  ASSERT_EQ(run({"list", b, "--tsv"}), kvp::kExitOk);
  EXPECT_EQ(out_.str(), listed);
}

TEST_F(KvpTool, ExtractsEverythingIntoRealDirectories) {
  TestEntry gamma;
  gamma.name = "Sounds\\Doors\\Creak.wav";
  const std::vector<std::uint8_t> creak = sampleBinary(5000, 3);
  gamma.packed = encodeGamma(creak);
  gamma.unpackedSize = static_cast<std::int32_t>(creak.size());
  gamma.method = 4;
  const std::string b =
      pack({storedEntry("Sounds\\Bell.wav", bytesOf("ding")), gamma, storedEntry("TOP.TXT", bytesOf("top"))});
  const std::string dest = dir_ / "out/new";  // made on the way
  ASSERT_EQ(run({"extract", b, dest}), kvp::kExitOk) << err_.str();
  // Each backslash in an entry name becomes a directory level, and the files land under the
  // upper-case names that the listing shows.
  EXPECT_EQ(readFile(dest + "/SOUNDS/BELL.WAV"), bytesOf("ding"));
  EXPECT_TRUE(readFile(dest + "/SOUNDS/DOORS/CREAK.WAV") == creak);
  EXPECT_EQ(readFile(dest + "/TOP.TXT"), bytesOf("top"));
  EXPECT_EQ(err_.str(), "");
}

TEST_F(KvpTool, ExtractsNamedEntriesAndNamesEachFailure) {
  const std::string b = pack({storedEntry("A\\ONE", bytesOf("1")), storedEntry("TWO", bytesOf("2"))});
  const std::string dest = dir_ / "named";
  // A requested name matches without regard to case and may use forward slashes, so "a/one" finds
  // A\ONE. The missing name changes the exit status but does not keep the found entry from being
  // written.
  EXPECT_EQ(run({"extract", b, dest, "a/one", "missing"}), kvp::kExitSomeFailed);
  EXPECT_EQ(readFile(dest + "/A/ONE"), bytesOf("1"));
  EXPECT_FALSE(fs::exists(dest + "/TWO"));
  EXPECT_NE(err_.str().find("missing: not in the package"), std::string::npos) << err_.str();
}

TEST_F(KvpTool, NeverWritesOutsideTheDestination) {
  const std::string b =
      pack({storedEntry("..\\ESCAPED.TXT", bytesOf("x")), storedEntry("A\\..\\..\\ESCAPED2.TXT", bytesOf("x")),
            storedEntry("\\ABSOLUTE.TXT", bytesOf("x")), storedEntry("C:\\DRIVE.TXT", bytesOf("x")),
            storedEntry("SUB/../../SLASH.TXT", bytesOf("x")), storedEntry("GOOD.TXT", bytesOf("ok"))});
  // The destination lies two levels below the scratch folder, so that a name climbing one level,
  // such as ..\ESCAPED.TXT, would land in jail, where the walk below still finds it.
  const std::string dest = dir_ / "jail/inner";
  EXPECT_EQ(run({"extract", b, dest}), kvp::kExitSomeFailed);
  EXPECT_EQ(readFile(dest + "/GOOD.TXT"), bytesOf("ok"));
  // Nothing but GOOD.TXT anywhere under the scratch folder's jail.
  std::vector<std::string> written;
  // The walk starts at the scratch folder itself, above the jail. The package's own files are
  // there too, and the .TXT filter leaves them out.
  for (const auto& f : fs::recursive_directory_iterator(dir_.path())) {
    if (f.is_regular_file() && f.path().extension() == ".TXT") written.push_back(f.path().filename().string());
  }
  EXPECT_EQ(written, std::vector<std::string>{"GOOD.TXT"});
  for (const char* name : {"..\\ESCAPED.TXT", "\\ABSOLUTE.TXT", "C:\\DRIVE.TXT", "SUB/../../SLASH.TXT"}) {
    EXPECT_NE(err_.str().find(std::string(name) + ": unsafe name"), std::string::npos) << name << "\n" << err_.str();
  }
}

TEST_F(KvpTool, DamagedEntryFailsAndTheRestIsExtracted) {
  TestEntry damaged = storedEntry("BAD.BIN", bytesOf("abc"));
  // The index now claims 100000 packed bytes for an entry that holds 3, so reading it must fail
  // without stopping the entry after it.
  damaged.packedSizeOverride = 100000;
  const std::string b = pack({damaged, storedEntry("FINE.BIN", bytesOf("fine"))});
  const std::string dest = dir_ / "d";
  EXPECT_EQ(run({"extract", b, dest}), kvp::kExitSomeFailed);
  EXPECT_EQ(readFile(dest + "/FINE.BIN"), bytesOf("fine"));
  // A failed entry must not leave a partial file behind.
  EXPECT_FALSE(fs::exists(dest + "/BAD.BIN"));
  EXPECT_NE(err_.str().find("BAD.BIN: the packed data is damaged"), std::string::npos) << err_.str();
}

TEST_F(KvpTool, ProgressLineIsDrawnAndClearedOnATerminal) {
  const std::string b = pack({storedEntry("ONE", bytesOf("1")), storedEntry("TWO", bytesOf("2"))});
  std::ostringstream err;
  // Called directly because run() passes false as the last argument, which turns the progress line
  // off.
  ASSERT_EQ(kvp::runKvpTool({"extract", b, dir_ / "p"}, out_, err, true), kvp::kExitOk);
  const std::string shown = err.str();
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(shown.rfind("\rkvp: extracting 1 of 2 files", 0), 0u) << shown;
  // The carriage return goes back to the first column and the escape sequence erases to the end of
  // the line, so no progress text stays on the terminal.
  EXPECT_TRUE(shown.ends_with("\r\033[K")) << shown;
  ASSERT_EQ(run({"extract", b, dir_ / "q"}), kvp::kExitOk);
  EXPECT_EQ(err_.str(), "");  // not on a terminal: no progress
}

TEST_F(KvpTool, UsageErrorsAndInvalidPackagesExitWith2) {
  const std::string b = pack({storedEntry("X", bytesOf("x"))});
  // These cover a missing command, missing or surplus operands, an option without its value, and
  // unknown commands, methods and options. Each must be turned down with a pointer to the help and
  // nothing on standard output.
  const std::vector<std::vector<std::string>> usage = {{},
                                                       {"list"},
                                                       {"list", b, b},
                                                       {"extract", b},
                                                       {"unpack", b},
                                                       {"--key"},
                                                       {"cat", b},
                                                       {"cat", b, "X", "Y"},
                                                       {"pack", b},
                                                       {"pack", "--method", "zip", b, dir_.path()},
                                                       {"list", "--bogus", b}};
  for (const auto& args : usage) {
    EXPECT_EQ(run(args), kvp::kExitUsage) << ::testing::PrintToString(args);
    EXPECT_TRUE(err_.str().starts_with("kvp: ")) << err_.str();
    EXPECT_TRUE(errHas("Run 'kvp --help'")) << err_.str();
    EXPECT_EQ(out_.str(), "");
  }
  // The nine-digit key consists of valid hex digits but needs 33 bits, one more than a 32-bit key
  // has.
  for (const char* key : {"xyz", "123456789", ""}) {
    EXPECT_EQ(run({"--key", key, "list", b}), kvp::kExitUsage) << key;
    EXPECT_TRUE(errHas("is not a hex number")) << err_.str();
  }
  // A path with no package behind it gives the same exit status as a usage error, but the message
  // speaks of the package.
  EXPECT_EQ(run({"list", dir_ / "nothing"}), kvp::kExitUsage);
  EXPECT_NE(err_.str().find("invalid package"), std::string::npos);
  // The wrong key reads the index as garbage.
  EXPECT_EQ(run({"--key", "0x12345678", "list", b}), kvp::kExitUsage);
}

TEST_F(KvpTool, KeyOptionReadsPackagesScrambledWithAnotherKey) {
  writePackage(base("other"), {storedEntry("K.TXT", bytesOf("k"))}, 0x0BADF00Du);
  // The key is given as bare hex digits, without the 0x prefix.
  ASSERT_EQ(run({"--key", "0BADF00D", "list", "--tsv", base("other")}), kvp::kExitOk) << err_.str();
  EXPECT_EQ(out_.str(), "K.TXT\t1\t1\t0\t0\n");
}

}  // namespace
}  // namespace varn::kvptest
