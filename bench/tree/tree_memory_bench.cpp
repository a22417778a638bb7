// Memory of tree construction: a generated script of 100,000 lines (or the
// count given as the first argument) goes through a whole compilation, and
// the peak resident memory it adds is compared with the bytes its nodes need
// (every node, sequence cell, registry cell and node-owned text, as counted by
// the tree's arena). The target is a small multiple: at most 3 times.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "compiler/driver/compilation.h"
#include "script_generator.h"

namespace {

constexpr double kTargetRatio = 3.0;
constexpr double kMiB = 1024.0 * 1024.0;

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when absent.
long long statusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atoll(line.c_str() + field.size() + 1) * 1024;
  }
  return 0;
}

// Starts the peak (VmHWM) again from the current resident size; false where
// the kernel does not allow it.
bool resetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

// The front end's generator declares an 11-element flag array in every 33
// lines; 100,000 lines of them would need more flag numbers than the 16 bits
// they are written in. Here the arrays become plain flags and their elements
// plain uses of those flags.
std::string scriptOf(int lines) {
  std::string script = varn::bench::generateScript(lines);
  std::string adapted;
  adapted.reserve(script.size());
  std::istringstream in(script);
  std::string line;
  while (std::getline(in, line)) {
    if (const auto at = line.find(" ARRAY [0 .. 10]"); at != std::string::npos) line.erase(at);
    if (const auto at = line.find("[1]"); at != std::string::npos) line.erase(at, 3);
    adapted += line;
    adapted += '\n';
  }
  return adapted;
}

class WorkDirectory {
 public:
  WorkDirectory() : previous_(std::filesystem::current_path()) {
    path_ = std::filesystem::temp_directory_path() / ("varn-tree-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~WorkDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

double mib(long long bytes) { return static_cast<double>(bytes) / kMiB; }

}  // namespace

int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 100'000;
  WorkDirectory directory;
  { std::ofstream("bench.a") << scriptOf(lines); }

  const bool peakReset = resetPeak();
  const long long before = statusBytes("VmRSS");
  std::ostringstream out;
  varn::Compilation compilation(out);
  const int status = compilation.run({"bench.a"});
  const long long peak = statusBytes("VmHWM");

  varn::TreeContext& tree = compilation.tree();
  const auto nodeBytes = static_cast<long long>(tree.arena().bytesUsed());
  const auto reserved = static_cast<long long>(tree.arena().bytesReserved());
  const long long growth = peak - before;
  const double ratio = nodeBytes > 0 ? static_cast<double>(growth) / static_cast<double>(nodeBytes) : 0.0;

  const std::string output = out.str();
  const std::string summary = output.substr(output.rfind('\n', output.size() - 2) + 1);
  std::printf("Tree memory: %d-line generated script through a whole compilation\n", lines);
  std::printf("  compilation:         exit status %d, %s", status, summary.c_str());
  std::printf("  node bytes:          %10.1f MiB  (%.0f bytes/line; nodes, sequence and registry cells, texts)\n",
              mib(nodeBytes), static_cast<double>(nodeBytes) / lines);
  std::printf("  arena blocks:        %10.1f MiB  (%.2f x node bytes)\n", mib(reserved),
              static_cast<double>(reserved) / static_cast<double>(nodeBytes));
  if (varn::FrontEnd* frontEnd = compilation.frontEnd()) {
    std::printf("  front end retained:  %10.1f MiB  (rule item cells at their peak; and %zu token texts)\n",
                mib(static_cast<long long>(frontEnd->parser().peakItemCells()) *
                    static_cast<long long>(sizeof(varn::ItemCell))),
                frontEnd->tokenTexts().size());
  }
  std::printf("  identifier table:    %zu entries\n", tree.IdentHash.size());
  std::printf("  peak RSS growth:     %10.1f MiB  (%.2f x node bytes; target at most %.0f x: %s)%s\n", mib(growth),
              ratio, kTargetRatio, ratio <= kTargetRatio ? "met" : "MISSED",
              peakReset ? "" : "  [peak could not be reset: includes start-up]");
  // Only an error-free parse builds the whole tree; what later phases report
  // does not change it.
  if (output.find("Successfully Parsed.") == std::string::npos) {
    std::printf("The script did not parse cleanly, so its tree is incomplete:\n%s", output.substr(0, 2000).c_str());
    return 1;
  }
  return 0;
}
