// Front-end speed: lexing and parsing generated scripts of 12,500 to 200,000
// lines. The target is a 100,000-line script in well under a second, with
// time growing linearly in the number of lines.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "compiler/driver/diagnostics.h"
#include "compiler/driver/settings.h"
#include "compiler/frontend/front_end.h"
#include "script_generator.h"

namespace {

// Runs in a directory of its own: the front end writes "UserFunc.Inc" and
// source copies to the working directory.
class BenchDirectory {
 public:
  BenchDirectory() : previous_(std::filesystem::current_path()) {
    path_ = std::filesystem::temp_directory_path() / "varn-frontend-bench";
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~BenchDirectory() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

void BM_FrontEnd(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  BenchDirectory directory;
  const std::string script = varn::bench::generateScript(lines);
  std::ofstream("bench.a") << script;

  for (auto _ : state) {
    std::ostringstream out;
    varn::Diagnostics diagnostics(out);
    varn::CompilationSettings settings;
    settings.outputBaseName = "bench";
    varn::GrammarActions actions;
    bool accepted = false;
    varn::RecordedPositions positions;
    varn::FrontEnd frontEnd(diagnostics, out, settings, actions, positions, [&] { accepted = true; });
    auto input = varn::InputSource::open("bench.a", diagnostics.addFile("bench.a"));
    frontEnd.run(std::move(input));
    if (!accepted || diagnostics.errorFlag()) {
      state.SkipWithError(("the generated script did not parse cleanly:\n" + out.str()).c_str());
      break;
    }
    benchmark::DoNotOptimize(frontEnd.recordedPositions().size());
    state.counters["item cells/line"] = static_cast<double>(frontEnd.parser().itemCells()) / static_cast<double>(lines);
    state.counters["peak item cells"] = static_cast<double>(frontEnd.parser().peakItemCells());
  }
  state.SetComplexityN(lines);
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines) * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}

BENCHMARK(BM_FrontEnd)
    ->Arg(12'500)
    ->Arg(25'000)
    ->Arg(50'000)
    ->Arg(100'000)
    ->Arg(200'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
