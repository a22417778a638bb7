// Whole-compiler speed and memory: generated scripts at four sizes, each four
// times the last, up to about 200,000 lines, compiled by the real varnc
// executable as a process of its own. Times are the child's CPU time (user and
// system: one core, whatever else the machine runs), the best of a few runs;
// wall time is shown beside them. Goals: at least 30 MB/s on the largest
// script, time(16N)/time(N) at most 17, peak RSS at most 10 times the input.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "script_generator.h"

extern char** environ;

namespace {

constexpr double kMinMegabytesPerSecond = 30.0;
constexpr double kMaxGrowth = 17.0;
constexpr double kMaxMemoryRatio = 10.0;
constexpr int kSizes[] = {3'125, 12'500, 50'000, 200'000};

// The front end's generator with three changes: its 11-element arrays become
// plain flags (200,000 lines of arrays would need more flag numbers than the
// 16 bits they are written in), the unit's global flag and string flag take no
// initial value (the initial block of 200,000 lines would hold more than the
// 32767 statements a sequence can count), and the loop variables it uses are
// declared.
std::string scriptOf(int lines) {
  std::istringstream in(varn::bench::generateScript(lines));
  std::string script = "DEF FLAG j\nDEF FLAG x\n";
  std::string line;
  while (std::getline(in, line)) {
    if (const auto at = line.find(" ARRAY [0 .. 10]"); at != std::string::npos) line.erase(at);
    if (const auto at = line.find("[1]"); at != std::string::npos) line.erase(at, 3);
    if (line.starts_with("DEF FLAG f") || line.starts_with("DEF STRING FLAG s")) {
      if (const auto at = line.find(" = "); at != std::string::npos) line.erase(at);
    }
    script += line;
    script += '\n';
  }
  return script;
}

// Whether varnc's summary line (in varnc.out) reports no errors.
bool compiledCleanly() {
  std::ifstream out("varnc.out");
  std::stringstream text;
  text << out.rdbuf();
  return text.str().find(" 0 errors.") != std::string::npos;
}

struct RunResult {
  int status = -1;
  double cpuSeconds = 0;
  double wallSeconds = 0;
  long long peakBytes = 0;
};

// Runs program (a varnc) on script.a in the current directory, its output
// into varnc.out.
RunResult runCompiler(std::string program) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "varnc.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::string input = "script.a";
  char* argv[] = {program.data(), input.data(), nullptr};
  RunResult result;
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::fprintf(stderr, "cannot start %s\n", program.c_str());
    return result;
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return result;
  result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  result.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  result.peakBytes = static_cast<long long>(usage.ru_maxrss) * 1024;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

class WorkDirectory {
 public:
  WorkDirectory() : previous_(std::filesystem::current_path()) {
    path_ = std::filesystem::temp_directory_path() / ("varn-compiler-bench-" + std::to_string(::getpid()));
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

struct Measurement {
  long long lines = 0;
  long long bytes = 0;
  RunResult best;
};

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

// compiler_bench [runs [varnc]]: another varnc (an older build) can be measured
// the same way.
int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::string program = argc > 2 ? std::filesystem::absolute(argv[2]).string() : std::string(VARNC_PATH);
  WorkDirectory directory;
  std::vector<Measurement> measurements;
  std::printf("Whole compiler: %s on generated scripts (best CPU time of %d runs)\n", program.c_str(), repeats);
  std::printf("%9s %10s %9s %9s %9s %12s %10s %9s\n", "lines", "bytes", "cpu s", "wall s", "MB/s", "lines/s",
              "peak RSS", "x input");
  for (const int size : kSizes) {
    const std::string script = scriptOf(size);
    std::ofstream("script.a", std::ios::binary) << script;
    Measurement m;
    m.bytes = static_cast<long long>(script.size());
    m.lines = std::count(script.begin(), script.end(), '\n');
    for (int i = 0; i < repeats; ++i) {
      const RunResult run = runCompiler(program);
      // A script the compiler reports errors in is not compiled through to the
      // end (the output stage stops at the first error), so it measures nothing.
      if (run.status != 0 || !compiledCleanly()) {
        std::ifstream out("varnc.out");
        std::stringstream text;
        text << out.rdbuf();
        std::printf("varnc exited with status %d or reported errors on the %lld-line script:\n%s\n", run.status,
                    m.lines, text.str().substr(0, 2000).c_str());
        return 1;
      }
      if (i == 0 || run.cpuSeconds < m.best.cpuSeconds) m.best = run;
    }
    const double cpu = std::max(m.best.cpuSeconds, 1e-6);
    std::printf("%9lld %10lld %9.3f %9.3f %9.1f %12.0f %8.1fMB %9.1f\n", m.lines, m.bytes, m.best.cpuSeconds,
                m.best.wallSeconds, static_cast<double>(m.bytes) / cpu / 1e6, static_cast<double>(m.lines) / cpu,
                static_cast<double>(m.best.peakBytes) / 1e6,
                static_cast<double>(m.best.peakBytes) / static_cast<double>(m.bytes));
    measurements.push_back(m);
  }

  const Measurement& largest = measurements.back();
  const double speed = static_cast<double>(largest.bytes) / std::max(largest.best.cpuSeconds, 1e-6) / 1e6;
  const double growth = largest.best.cpuSeconds / std::max(measurements[1].best.cpuSeconds, 1e-6);
  const double smallGrowth = measurements[2].best.cpuSeconds / std::max(measurements[0].best.cpuSeconds, 1e-6);
  const double memory = static_cast<double>(largest.best.peakBytes) / static_cast<double>(largest.bytes);
  std::printf("throughput on %lld lines: %.1f MB/s (goal at least %.0f: %s)\n", largest.lines, speed,
              kMinMegabytesPerSecond, verdict(speed >= kMinMegabytesPerSecond));
  std::printf("growth time(16N)/time(N): %.2f for %lld/%lld lines, %.2f for %lld/%lld lines (goal at most %.0f: %s)\n",
              growth, largest.lines, measurements[1].lines, smallGrowth, measurements[2].lines, measurements[0].lines,
              kMaxGrowth, verdict(growth <= kMaxGrowth));
  std::printf("peak RSS on %lld lines: %.1f x the input (goal at most %.0f x: %s)\n", largest.lines, memory,
              kMaxMemoryRatio, verdict(memory <= kMaxMemoryRatio));
  return 0;
}
