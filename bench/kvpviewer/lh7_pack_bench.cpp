// Benchmark: packing the same files with `kvp pack` (lh7) and with jlha's
// `lha -o7`, both as separate processes; prints the packed sizes, the ratio
// of kvp's packed bytes to lha's and the time ratio. Goal: packed bytes
// within 5% of lha's and time no more than lha's. Every package is tested
// and extracted again before its figures count.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "build_keys.h"
#include "kvpviewer/package_reader.h"
#include "tests/kvpviewer/support/lzh_archive.h"
#include "tests/kvpviewer/support/package_builder.h"
#include "tests/kvpviewer/support/test_files.h"

namespace {

using namespace varn::kvptest;
namespace fs = std::filesystem;

constexpr int kRuns = 5;

// Best wall time of kRuns runs; prepare runs before each.
template <typename Prepare>
double bestSeconds(const std::vector<std::string>& argv, const std::string& cwd, Prepare&& prepare) {
  double best = 1e9;
  for (int i = 0; i < kRuns; ++i) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    const int status = runProgram(argv, cwd);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (status != 0) {
      std::fprintf(stderr, "%s exited with %d\n", argv[0].c_str(), status);
      std::exit(1);
    }
    best = std::min(best, took.count());
  }
  return best;
}

}  // namespace

int main() {
  ScratchDir dir(KVP_BENCH_WORK_DIR);
  const std::string src = dir / "src";
  fs::create_directories(src);
  // Game data of the kinds a package holds: dialogue text and binary tables,
  // small and large, some larger than the 26624-byte window.
  const std::size_t sizes[] = {3000, 12000, 24000, 60000, 150000, 400000};
  std::vector<SampleFile> files;
  std::size_t total = 0;
  for (int i = 0; i < 24; ++i) {
    const std::size_t size = sizes[i % std::size(sizes)];
    const auto seed = static_cast<std::uint32_t>(500 + i);
    char name[32];
    std::snprintf(name, sizeof name, "f%02d.%s", i, i % 2 == 0 ? "txt" : "bin");
    files.push_back({name, i % 2 == 0 ? sampleText(size, seed) : sampleBinary(size, seed)});
    writeFile(src + "/" + name, files.back().contents);
    total += size;
  }
  std::vector<std::string> names;
  names.reserve(files.size());
  for (const SampleFile& f : files) names.push_back(f.name);
  std::printf("%zu files, %.2f MB\n", files.size(), static_cast<double>(total) / 1e6);

  const std::string base = dir / "bench";
  const double kvpSeconds = bestSeconds({KVP_TOOL, "pack", base, src}, dir.path(),
                                        [&] { fs::remove(base + ".kvp"), fs::remove(base + ".kvi"); });
  std::vector<std::string> lhaArgs = {KVP_LHA_PROGRAM, "-c2o7q", "../samples.lzh"};
  lhaArgs.insert(lhaArgs.end(), names.begin(), names.end());
  const double lhaSeconds = bestSeconds(lhaArgs, src, [&] { fs::remove(dir / "samples.lzh"); });

  // Both results must be whole before their sizes count.
  if (runProgram({KVP_TOOL, "test", base}, dir.path()) != 0 ||
      runProgram({KVP_LHASA_PROGRAM, "tq", "samples.lzh"}, dir.path()) != 0) {
    std::fprintf(stderr, "a package or the archive does not test whole\n");
    return 1;
  }
  varn::kvp::PackageReader reader(base, varn::kPackageIndexKey);
  std::size_t ours = 0;
  for (const SampleFile& f : files) {
    const varn::kvp::PackageEntry* e = reader.find(f.name);
    if (e == nullptr) {
      std::fprintf(stderr, "%s: missing from the package\n", f.name.c_str());
      return 1;
    }
    ours += static_cast<std::size_t>(e->packedSize);
  }
  std::size_t theirs = 0;
  for (const LzhMember& m : readLzhArchive(readFile(dir / "samples.lzh"))) theirs += m.packed.size();

  const double mb = static_cast<double>(total) / 1e6;
  const double sizeRatio = static_cast<double>(ours) / static_cast<double>(theirs);
  std::printf("kvp pack (lh7): %9zu bytes (%5.1f%%)  %7.1f ms  %6.1f MB/s\n", ours,
              100.0 * static_cast<double>(ours) / static_cast<double>(total), kvpSeconds * 1e3, mb / kvpSeconds);
  std::printf("lha -o7:        %9zu bytes (%5.1f%%)  %7.1f ms  %6.1f MB/s\n", theirs,
              100.0 * static_cast<double>(theirs) / static_cast<double>(total), lhaSeconds * 1e3, mb / lhaSeconds);
  std::printf("packed bytes kvp/lha: %.3f (goal: at most 1.05) -> %s\n", sizeRatio,
              sizeRatio <= 1.05 ? "met" : "NOT met");
  std::printf("time kvp/lha: %.2f (goal: at most 1.00) -> %s\n", kvpSeconds / lhaSeconds,
              kvpSeconds <= lhaSeconds ? "met" : "NOT met");
  return 0;
}
