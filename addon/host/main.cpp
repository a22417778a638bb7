// addon-host: loads an add-on library, initialises it with a screen size and
// calls its main-menu function for a run of times, printing every draw call,
// so an add-on can be tried without the game.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "addon/host/addon_library.h"
#include "addon/host/draw_printer.h"
#include "addon/mod_api.h"

namespace {

// Turns the command line into a HostRun and drives one add-on through its whole life in a single
// thread. main checks the argument count, parseArguments converts the values, and hostAddon loads
// the library, finds both exports, initialises the add-on once and then runs the frames. Draw
// calls and the initialisation result go to stdout, while error messages go to stderr. The exit
// status is 0 after a full run or a help request.
constexpr int kExitFailure = 1;  // the add-on could not be loaded or refused to start
constexpr int kExitUsage = 2;  // the command line is wrong

const char* const kUsage =
    "usage: addon-host LIBRARY WIDTH HEIGHT START STEP COUNT\n"
    "Loads the add-on LIBRARY (a path), calls its MOD_Initialize with a WIDTH x HEIGHT\n"
    "screen, then its MOD_OnMainMenu(t) COUNT times, for t = START, START + STEP, ...\n"
    "Every draw call is printed as one line: the time, the call and its arguments.\n"
    "Example: addon-host build/bin/Tessavo.so 640 480 0 0.1 10\n";

// Times stay double here and are narrowed to float only once per frame, after the multiplication
// by the step.
struct HostRun {
  std::string library;
  int32_t width = 0;
  int32_t height = 0;
  double start = 0;
  double step = 0;
  uint32_t count = 0;
};

// Reads the whole of text as a number of type T.
template <class T>
std::optional<T> parseNumber(std::string_view text) {
  T value{};
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "12px" is refused because result.ptr
  // is left at the "p". It skips no leading blanks and takes no plus sign; a minus is refused for
  // the unsigned COUNT, and a value too large for T sets ec.
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

template <class T>
bool readArgument(const char* name, const char* what, const char* text, T& value) {
  const auto parsed = parseNumber<T>(text);
  if (!parsed) {
    std::fprintf(stderr, "addon-host: %s must be %s, not '%s'\n", name, what, text);
    return false;
  }
  // value is written only after a successful parse, so a refused argument leaves it as it was.
  value = *parsed;
  return true;
}

// Reads argv[1] to argv[6] unchecked, so the caller must have made sure that argc is 7.
std::optional<HostRun> parseArguments(char** argv) {
  HostRun run;
  run.library = argv[1];
  const char* const integer = "a 32-bit integer";
  const char* const number = "a number";
  // The && chain stops at the first bad argument, so one message is printed per run.
  if (readArgument("WIDTH", integer, argv[2], run.width) && readArgument("HEIGHT", integer, argv[3], run.height) &&
      readArgument("START", number, argv[4], run.start) && readArgument("STEP", number, argv[5], run.step) &&
      readArgument("COUNT", "a count from 0 to 4294967295", argv[6], run.count)) {
    return run;
  }
  return std::nullopt;
}

int hostAddon(const HostRun& run) {
  std::string error;
  // Declared before the printer, so it is destroyed after it: when the library unloads,
  // activePrinter is already null and late draw calls are dropped.
  const auto library = varn::AddonLibrary::open(run.library, error);
  if (!library) {
    std::fprintf(stderr, "addon-host: cannot load add-on '%s': %s\n", run.library.c_str(), error.c_str());
    return kExitFailure;
  }
  const auto initialize = library->function<ModInitializeFn>(MOD_INITIALIZE_NAME);
  const auto onMainMenu = library->function<ModOnMainMenuFn>(MOD_ON_MAIN_MENU_NAME);
  // Both exports are checked before either is called, so an add-on lacking one is never
  // initialised.
  for (const auto& [name, found] : {std::pair{MOD_INITIALIZE_NAME, initialize != nullptr},
                                    std::pair{MOD_ON_MAIN_MENU_NAME, onMainMenu != nullptr}}) {
    if (!found) {
      std::fprintf(stderr, "addon-host: add-on '%s' does not export %s\n", run.library.c_str(), name);
      return kExitFailure;
    }
  }

  varn::DrawPrinter printer(stdout);
  // The record lives until hostAddon returns, so an add-on that kept the pointer can still read it
  // in every frame.
  const ModHostRecord record = varn::DrawPrinter::hostRecord(run.width, run.height);
  // Anything drawn in this call is printed under the label "init", ahead of the result line below.
  const bool ready = initialize(&record);
  std::printf("MOD_Initialize(width=%d, height=%d) returned %s\n", static_cast<int>(run.width),
              static_cast<int>(run.height), ready ? "true" : "false");
  std::fflush(stdout);
  if (!ready) {
    std::fprintf(stderr, "addon-host: MOD_Initialize reported failure\n");
    return kExitFailure;
  }
  // With START 0 and STEP 0.1, i = 3 gives 0.30000000000000004 as a double, which narrows to the
  // float printed as "t=0.3". A COUNT of 0 runs no frames, and i cannot wrap because it stops at
  // count.
  for (uint32_t i = 0; i < run.count; ++i) {
    // Each time from the start, so steps do not pile up rounding errors.
    const auto t = static_cast<float>(run.start + static_cast<double>(i) * run.step);
    printer.beginFrame(t);
    onMainMenu(t);
    printer.endFrame();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // The program name plus the six arguments.
  if (argc != 7) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  const auto run = parseArguments(argv);
  if (!run) return kExitUsage;
  return hostAddon(*run);
}
