// The kvp tool's pack, test and cat commands, the readable listing,
// wildcards, the overwrite rule and --help/--version, run in-process.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "kvpviewer/lh7_encoder.h"
#include "tests/kvpviewer/kvp_tool_fixture.h"
#include "tests/kvpviewer/support/lh7_writer.h"

namespace varn::kvptest {
namespace {

namespace fs = std::filesystem;

// Runs the kvp commands on packages in a scratch folder and checks exit codes, printed text and
// the files left behind. makeTree writes a source folder and returns its contents for comparison,
// and methods lists a package and parses the result. Each run replaces the text in out_ and err_,
// so a test must check it before the next run, and methods counts as one. Packages hold names in
// capitals, which upper imitates for ASCII letters so that extracted files can be found.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return s;
}

// Runs the body with the scratch folder as the working folder, for relative
// operands.
class InFolder {
 public:
  explicit InFolder(const std::string& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  // The working folder belongs to the whole process, so it must be put back even when a failed
  // ASSERT leaves the test early.
  ~InFolder() { fs::current_path(old_); }

 private:
  fs::path old_;
};

class KvpPack : public KvpTool {
 protected:
  // A folder of every kind of file, keyed by relative path.
  std::map<std::string, std::vector<std::uint8_t>> makeTree(const std::string& root) {
    // The fixed seed gives the same noise each time. Such bytes do not shrink, which provides the
    // entry that ends up stored under every method.
    std::mt19937 rng(7);
    std::vector<std::uint8_t> noise(40000);
    for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
    std::map<std::string, std::vector<std::uint8_t>> files = {
        {"story.txt", sampleText(70000, 1)},
        {"data/level.bin", sampleBinary(30000, 2)},
        {"data/empty.dat", {}},
        {"data/zeros.raw", std::vector<std::uint8_t>(100000, 0)},
        {"Sounds/Doors/Creak.wav", noise},
    };
    for (const auto& [name, contents] : files) {
      // Sounds/Doors/Creak.wav needs both of its folders first; for story.txt the parent is root
      // itself.
      fs::create_directories((fs::path(root) / name).parent_path());
      writeFile(root + "/" + name, contents);
    }
    return files;
  }

  // name -> "method<TAB>text flag" from the tab-separated listing.
  std::map<std::string, std::string> methods(const std::string& package) {
    // An ASSERT cannot be used in a function that returns a value, so a failed listing is reported
    // here and the parsing goes on.
    EXPECT_EQ(run({"list", "--tsv", package}), kvp::kExitOk) << err_.str();
    std::map<std::string, std::string> out;
    std::istringstream lines(out_.str());
    std::string line;
    while (std::getline(lines, line)) {
      std::vector<std::string> f;
      std::istringstream fields(line);
      for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
      // A line without exactly five fields is skipped, so a malformed row shows up in the tests as
      // a missing name.
      if (f.size() == 5) out[f[0]] = f[3] + "\t" + f[4];
    }
    return out;
  }
};

// Packs the same tree once per method, then tests, lists and extracts it and compares the bytes.
// The method asked for applies only where it makes an entry smaller: with gamma, STORY.TXT lists
// as 4, while the noise and the empty file list as 0.
TEST_F(KvpPack, PackThenExtractRoundTripsEveryMethod) {
  const std::string src = dir_ / "src";
  const auto files = makeTree(src);
  const struct {
    const char* method;
    const char* packs;  // the method number of entries that shrink
  } cases[] = {{"stored", "0"}, {"gamma", "4"}, {"lh7", "1"}};
  for (const auto& c : cases) {
    const std::string pkg = dir_ / (std::string("pkg_") + c.method);
    ASSERT_EQ(run({"pack", "--method", c.method, pkg + ".kvp", src}), kvp::kExitOk) << c.method << err_.str();
    EXPECT_NE(out_.str().find("packed 5 files"), std::string::npos) << out_.str();
    // Pack was given the name with .kvp and this command gets it without; both must reach the same
    // package.
    ASSERT_EQ(run({"test", pkg}), kvp::kExitOk) << c.method << err_.str();
    EXPECT_EQ(out_.str(), "tested 5 entries: all good\n");

    const std::map<std::string, std::string> m = methods(pkg);
    EXPECT_EQ(m.at("STORY.TXT"), std::string(c.packs) + "\t0") << c.method;
    EXPECT_EQ(m.at("DATA\\ZEROS.RAW"), std::string(c.packs) + "\t0") << c.method;
    EXPECT_EQ(m.at("SOUNDS\\DOORS\\CREAK.WAV"), "0\t0") << c.method;  // noise does not shrink
    EXPECT_EQ(m.at("DATA\\EMPTY.DAT"), "0\t0") << c.method;

    const std::string out = dir_ / (std::string("out_") + c.method);
    ASSERT_EQ(run({"extract", pkg, out}), kvp::kExitOk) << err_.str();
    for (const auto& [name, contents] : files) {
      // Only letters change in upper, so data/level.bin is looked for as DATA/LEVEL.BIN below the
      // output folder.
      EXPECT_TRUE(readFile(out + "/" + upper(name)) == contents) << c.method << " " << name;
    }
  }
}

TEST_F(KvpPack, NamesFilesAsGivenAndMarksTextByPattern) {
  makeTree(dir_.path());
  InFolder here(dir_.path());
  ASSERT_EQ(run({"pack", "--text", "*.txt", "pkg", "--text", "data/*.raw", "./story.txt", "data"}), kvp::kExitOk)
      << err_.str();
  const std::map<std::string, std::string> m = methods("pkg");
  // No method was given, so the 1 of the entries that shrink also pins lh7 as the default.
  const std::map<std::string, std::string> expected = {
      {"STORY.TXT", "1\t1"}, {"DATA\\LEVEL.BIN", "1\t0"}, {"DATA\\EMPTY.DAT", "0\t0"}, {"DATA\\ZEROS.RAW", "1\t1"}};
  EXPECT_EQ(m, expected);
}

TEST_F(KvpPack, RefusesUnsafeOrOverlongNamesAndWritesNothing) {
  makeTree(dir_ / "tree");
  // 200 letters, a slash and 60 more make 261 bytes, over the limit of 255, while each part alone
  // is short enough for the file system to create.
  const std::string longDir = std::string(200, 'd');
  fs::create_directories(dir_ / ("deep/" + longDir));
  writeFile(dir_ / ("deep/" + longDir + "/" + std::string(60, 'f')), bytesOf("x"));
  writeFile(dir_ / "Same.txt", bytesOf("1"));
  fs::create_directory(dir_ / "twins");
  // These are two files where the file system tells case apart, but both become A.TXT in capitals,
  // so the second collides with the first.
  writeFile(dir_ / "twins/a.TXT", bytesOf("1"));
  writeFile(dir_ / "twins/A.txt", bytesOf("2"));

  InFolder here(dir_.path());
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"pack", "pkg", "../x"}, "no such file"},
      {{"pack", "pkg", "tree/../../" + fs::path(dir_.path()).filename().string() + "/Same.txt"}, "\"..\""},
      {{"pack", "pkg", dir_ / "Same.txt"}, "an absolute path"},
      {{"pack", "pkg", "deep"}, "longer than 255 bytes"},
      {{"pack", "pkg", "twins"}, "already has an entry"},
      {{"pack", "pkg", "missing.txt"}, "no such file"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.args), kvp::kExitSomeFailed) << c.args.back();
    EXPECT_TRUE(errHas(c.message)) << c.args.back() << ": " << err_.str();
    EXPECT_TRUE(errHas("nothing written")) << err_.str();
    // A package is a pair of files, and a refused run may leave neither behind.
    EXPECT_FALSE(fs::exists("pkg.kvp") || fs::exists("pkg.kvi")) << c.args.back();
  }
  // The package's own files are not packed into it when it lies in the folder.
  ASSERT_EQ(run({"pack", "tree/pkg", "tree"}), kvp::kExitOk) << err_.str();
  // The second run is the telling one: the package files now lie in the folder being packed, and
  // the count must still be the five source files.
  ASSERT_EQ(run({"pack", "tree/pkg", "tree"}), kvp::kExitOk) << err_.str();
  EXPECT_EQ(methods("tree/pkg").count("PKG.KVP"), 0u);
  EXPECT_EQ(methods("tree/pkg").size(), 5u);
}

TEST_F(KvpPack, TestNamesEachDamagedEntryWithItsReason) {
  const std::vector<std::uint8_t> text = sampleText(20000, 5);
  TestEntry good;
  good.name = "GOOD.TXT";
  good.packed = kvp::encodeLh7(text);
  good.unpackedSize = static_cast<std::int32_t>(text.size());
  good.method = 1;
  // The copy keeps the unpacked size of the whole text, so half of the packed data runs out before
  // that size is reached.
  TestEntry cut = good;
  cut.name = "CUT.TXT";
  cut.packed.resize(cut.packed.size() / 2);
  Lh7Writer far;
  far.startBlock(2);
  far.literal('a');
  far.match(3, 30000);  // beyond the 26624-byte window
  TestEntry farEntry;
  farEntry.name = "FAR.BIN";
  farEntry.packed = far.bytes();
  // One literal and a match of 3 make 4 bytes, so the size is right and only the distance is
  // wrong.
  farEntry.unpackedSize = 4;
  farEntry.method = 2;
  TestEntry pastEnd = storedEntry("PAST_END.BIN", bytesOf("abc"));
  // Both sizes claim 100000 for 3 bytes. They agree with each other, so the stored-size comparison
  // cannot trip first and the reach past the end of the data is what gets reported.
  pastEnd.packedSizeOverride = 100000;
  pastEnd.unpackedSize = 100000;
  TestEntry sizes = storedEntry("SIZES.BIN", bytesOf("abc"));
  sizes.unpackedSize = 5;
  TestEntry method7 = storedEntry("METHOD7.BIN", bytesOf("abc"));
  method7.method = 7;
  TestEntry flag2 = storedEntry("FLAG2.BIN", bytesOf("abc"), 2);
  const std::string b = pack({good, cut, farEntry, pastEnd, sizes, method7, flag2});

  EXPECT_EQ(run({"test", b}), kvp::kExitSomeFailed);
  EXPECT_EQ(out_.str(), "tested 7 entries: 6 damaged\n");
  // The PAST_END.BIN line is compared only up to the word offset, since the number after it
  // depends on how the package is laid out.
  for (const char* line : {"kvp: CUT.TXT: the packed data is not a valid lh7 stream",
                           "kvp: FAR.BIN: the packed data is not a valid lh7 stream",
                           "kvp: PAST_END.BIN: its packed data (100000 bytes at offset",
                           "kvp: SIZES.BIN: stored, but the packed size 3 and the unpacked size 5 differ",
                           "kvp: METHOD7.BIN: method 7 is unknown", "kvp: FLAG2.BIN: text flag 2 is unknown"}) {
    EXPECT_TRUE(errHas(line)) << line << "\n" << err_.str();
  }
  EXPECT_FALSE(errHas("GOOD.TXT"));

  EXPECT_EQ(run({"test", b, "good.txt"}), kvp::kExitOk);
  EXPECT_EQ(out_.str(), "tested 1 entry: all good\n");
  // The pattern picks GOOD.TXT and CUT.TXT, hence two tested and one damaged. A pattern that picks
  // nothing counts as a failure, not as an empty success.
  EXPECT_EQ(run({"test", b, "*.TXT"}), kvp::kExitSomeFailed);
  EXPECT_EQ(out_.str(), "tested 2 entries: 1 damaged\n");
  EXPECT_EQ(run({"test", b, "nothing*"}), kvp::kExitSomeFailed);
  EXPECT_TRUE(errHas("nothing*: no entry matches")) << err_.str();
}

TEST_F(KvpPack, CatWritesEntriesUnchanged) {
  std::vector<std::uint8_t> every(512);
  // The cast wraps at 256, so each byte value appears twice; translating line ends or stopping at
  // a NUL would change the output.
  for (std::size_t i = 0; i < every.size(); ++i) every[i] = static_cast<std::uint8_t>(i);  // NULs, CRs, LFs, >127
  TestEntry packed;
  packed.name = "DIR\\PACKED.BIN";
  packed.packed = kvp::encodeLh7(every);
  packed.unpackedSize = 512;
  packed.method = 1;
  const std::string b = pack({packed, storedEntry("DIR\\B.TXT", bytesOf("bee\n"))});
  ASSERT_EQ(run({"cat", b, "dir/packed.bin"}), kvp::kExitOk) << err_.str();
  EXPECT_EQ(bytesOf(out_.str()), every);
  // Every match, in name order.
  ASSERT_EQ(run({"cat", b, "DIR\\*"}), kvp::kExitOk) << err_.str();
  // B.TXT comes first although it was packed second, because the output follows the names and not
  // the order in the package.
  std::vector<std::uint8_t> both = bytesOf("bee\n");
  both.insert(both.end(), every.begin(), every.end());
  EXPECT_EQ(bytesOf(out_.str()), both);
  EXPECT_EQ(run({"cat", b, "NOPE"}), kvp::kExitSomeFailed);
  EXPECT_TRUE(errHas("kvp: NOPE: not in the package")) << err_.str();
  EXPECT_EQ(out_.str(), "");
}

TEST_F(KvpPack, ListingIsATableWithTotals) {
  TestEntry gamma;
  gamma.name = "Sounds\\Door.wav";
  gamma.packed = std::vector<std::uint8_t>(250, 1);
  gamma.unpackedSize = 1000;
  gamma.method = 4;
  // An empty entry has no ratio to compute, so its column shows a dash, and the unknown method 9
  // is listed as ?9 without failing the command.
  TestEntry odd = storedEntry("ODD", {});
  odd.method = 9;
  const std::string b = pack({storedEntry("readme.txt", bytesOf("read me"), 1), gamma, odd});
  ASSERT_EQ(run({"list", b}), kvp::kExitOk);
  // Rows are sorted by name. The total ratio comes from the summed sizes, 257 of 1007 or 25.5%,
  // and is not an average of the rows.
  EXPECT_EQ(out_.str(),
            "      Size      Packed   Ratio  Method  Text  Name\n"
            "----------  ----------  ------  ------  ----  ----\n"
            "         0           0       -  ?9            ODD\n"
            "         7           7  100.0%  stored  text  README.TXT\n"
            "      1000         250   25.0%  gamma         SOUNDS\\DOOR.WAV\n"
            "----------  ----------  ------  ------  ----  ----\n"
            "      1007         257   25.5%                3 files\n");
}

TEST_F(KvpPack, ExtractKeepsExistingFilesUnlessToldToOverwrite) {
  const std::string b = pack({storedEntry("A\\ONE.TXT", bytesOf("new one")), storedEntry("TWO.TXT", bytesOf("new two")),
                              storedEntry("B\\THREE.BIN", bytesOf("3"))});
  const std::string out = dir_ / "out";
  fs::create_directories(out + "/A");
  writeFile(out + "/A/ONE.TXT", bytesOf("mine"));
  // The link's target does not exist. A check that followed the link would take TWO.TXT for absent
  // and write through it, creating elsewhere, which is tested for below.
  fs::create_symlink(dir_ / "elsewhere", out + "/TWO.TXT");  // a link is not followed either

  // Keeping existing files is not a failure: the exit code stays kExitOk and the kept names go to
  // the error output.
  EXPECT_EQ(run({"extract", b, out, "*.txt"}), kvp::kExitOk);
  EXPECT_EQ(readFile(out + "/A/ONE.TXT"), bytesOf("mine"));
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
  EXPECT_FALSE(fs::exists(out + "/B"));  // not picked by the pattern
  EXPECT_TRUE(errHas("kvp: A\\ONE.TXT: exists, kept (--overwrite replaces it)")) << err_.str();
  EXPECT_TRUE(errHas("kvp: TWO.TXT: exists, kept")) << err_.str();
  EXPECT_TRUE(errHas("kvp: 2 existing file(s) kept")) << err_.str();

  // Without a pattern all three entries are extracted, and with --overwrite nothing is reported as
  // kept, so the error output must be empty.
  EXPECT_EQ(run({"extract", "--overwrite", b, out}), kvp::kExitOk) << err_.str();
  EXPECT_EQ(readFile(out + "/A/ONE.TXT"), bytesOf("new one"));
  EXPECT_EQ(readFile(out + "/B/THREE.BIN"), bytesOf("3"));
  EXPECT_EQ(err_.str(), "");
}

TEST_F(KvpPack, EveryCommandHasHelpAndVersion) {
  // Both options must work without a package operand, and the version line must be the same for
  // each command.
  for (const char* command : {"list", "extract", "test", "cat", "pack"}) {
    EXPECT_EQ(run({command, "--help"}), kvp::kExitOk) << command;
    EXPECT_NE(out_.str().find(std::string("kvp ") + command), std::string::npos) << out_.str();
    EXPECT_EQ(run({command, "--version"}), kvp::kExitOk) << command;
    EXPECT_EQ(out_.str(), std::string(kvp::kKvpVersion) + "\n");
  }
  EXPECT_EQ(run({"--help"}), kvp::kExitOk);
  for (const char* command : {"list", "extract", "test", "cat", "pack"}) {
    EXPECT_NE(out_.str().find(command), std::string::npos) << command;
  }
}

}  // namespace
}  // namespace varn::kvptest
