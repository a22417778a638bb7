// Benchmark: extracting a few megabytes of -lh7- data with the kvp tool
// against lhasa extracting the same streams from the LZH archive jlha made,
// both as separate processes writing files; prints the time ratio.
// The streams are many files below the 26624-byte window, so every match
// lies within the reader's window.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "build_keys.h"
#include "tests/kvpviewer/support/package_builder.h"
#include "tests/kvpviewer/support/test_files.h"

namespace {

using namespace varn::kvptest;
namespace fs = std::filesystem;

// Builds sample files, packs them with lha, and rewraps the same compressed streams as a package
// for the kvp tool. bestSeconds then times each extractor over its own output folder, and main
// compares what both wrote with the samples before it prints speeds. Both programs therefore
// decode identical data, and a fast but wrong extraction ends in an error instead of a ratio. The
// total is 160 * 24000 bytes, or 3.84 MB unpacked.
constexpr int kFiles = 160;
constexpr std::size_t kFileSize = 24000;
constexpr int kRuns = 7;

// Best wall time of kRuns runs, the output folder emptied before each.
double bestSeconds(const std::vector<std::string>& argv, const std::string& cwd, const std::string& out) {
  // Larger than any realistic run, so the first measurement replaces it.
  double best = 1e9;
  for (int i = 0; i < kRuns; ++i) {
    // Clearing the folder comes before the clock starts, so it is not part of the time. It also
    // means that only the last run's files remain for the comparison in main.
    fs::remove_all(out);
    fs::create_directories(out);
    const auto start = std::chrono::steady_clock::now();
    const int status = runProgram(argv, cwd);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (status != 0) {
      std::fprintf(stderr, "%s exited with %d\n", argv[0].c_str(), status);
      // One failed run ends the whole benchmark, since its time would mean nothing.
      std::exit(1);
    }
    best = std::min(best, took.count());
  }
  return best;
}

}  // namespace

int main() {
  ScratchDir dir(KVP_BENCH_WORK_DIR);
  std::vector<SampleFile> files;
  std::size_t total = 0;
  for (int i = 0; i < kFiles; ++i) {
    // Fixed seeds, 1000 to 1159, give each file its own data and repeat the same requests on every
    // run.
    const auto seed = static_cast<std::uint32_t>(1000 + i);
    char name[32];
    // Even numbers are text and odd ones binary: f000.txt, f001.bin, f002.txt.
    std::snprintf(name, sizeof name, "f%03d.%s", i, i % 2 == 0 ? "txt" : "bin");
    files.push_back({name, i % 2 == 0 ? sampleText(kFileSize, seed) : sampleBinary(kFileSize, seed)});
    total += kFileSize;
  }
  std::printf("packing %d files, %.1f MB, with lha -o7 ...\n", kFiles, static_cast<double>(total) / 1e6);
  const std::vector<LzhMember> members = packWithLha(KVP_LHA_PROGRAM, KVP_LHASA_PROGRAM, dir.path(), files, 2);

  std::vector<TestEntry> entries;
  std::size_t packed = 0;
  for (const LzhMember& m : members) {
    TestEntry e;
    e.name = m.name;
    e.packed = m.packed;
    e.unpackedSize = static_cast<std::int32_t>(m.originalSize);
    // The packed bytes are copied as they are, so the entry must say how they were stored: 1 for
    // -lh7- and 0 for any other method.
    e.method = m.method == "-lh7-" ? 1 : 0;
    packed += m.packed.size();
    entries.push_back(std::move(e));
  }
  writePackage(dir / "bench", entries, varn::kPackageIndexKey);
  std::printf("package: %zu entries, %zu packed bytes\n", entries.size(), packed);

  const std::string ours = dir / "out-kvp";
  const std::string theirs = dir / "out-lhasa";
  const double kvpSeconds = bestSeconds({KVP_TOOL, "extract", dir / "bench", ours}, dir.path(), ours);
  // Runs inside the scratch directory, which is why the archive is given by its bare name.
  const double lhasaSeconds = bestSeconds({KVP_LHASA_PROGRAM, "xfqw=" + theirs, "samples.lzh"}, dir.path(), theirs);

  for (const SampleFile& f : files) {
    std::string upper = f.name;
    // The kvp output is looked up under upper-case names, f000.txt as F000.TXT, while lhasa's
    // keeps the original case.
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (readFile(ours + "/" + upper) != f.contents || readFile(theirs + "/" + f.name) != f.contents) {
      std::fprintf(stderr, "%s: extracted bytes differ from the original\n", f.name.c_str());
      return 1;
    }
  }

  // Speeds count unpacked bytes, with a megabyte taken as 1,000,000.
  const double mb = static_cast<double>(total) / 1e6;
  std::printf("kvp extract:   %7.1f ms  %6.1f MB/s\n", kvpSeconds * 1e3, mb / kvpSeconds);
  std::printf("lhasa x:       %7.1f ms  %6.1f MB/s\n", lhasaSeconds * 1e3, mb / lhasaSeconds);
  // Below 1.00 kvp is the faster. The verdict compares the unrounded times, so a ratio of 1.004
  // prints as 1.00 with "NOT met"; the exit status is 0 either way.
  std::printf("ratio kvp/lhasa: %.2f (target: at most 1.00) -> %s\n", kvpSeconds / lhasaSeconds,
              kvpSeconds <= lhasaSeconds ? "met" : "NOT met");
  return 0;
}
