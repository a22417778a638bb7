// varndump: shows and checks compiled script files (the general file, the
// conversation, phrase and room tables, release and debug). Exit status: 0
// when every file is sound, 1 when a problem was found, 2 when the command
// line is wrong or no compiled file was found.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "build_keys.h"
#include "compiler/dump/dump_reader.h"
#include "compiler/dump/json_printer.h"
#include "compiler/dump/text_printer.h"

namespace {

// Enough to find the first fault; the rest is usually its echo.
constexpr std::size_t kProblemsShown = 100;

// Writes to standard error, so the dump on standard output can be piped on its own. With 250
// problems it prints the first 100 and then "... and 150 more problems".
void reportProblems(const varn::dump::Dump& dump) {
  const std::size_t shown = std::min(dump.problems.size(), kProblemsShown);
  for (std::size_t i = 0; i < shown; ++i) {
    const varn::dump::Problem& p = dump.problems[i];
    std::cerr << "varndump: " << p.file << ": offset " << p.offset << ": " << p.message << '\n';
  }
  if (dump.problems.size() > shown) {
    std::cerr << "varndump: ... and " << dump.problems.size() - shown << " more problems\n";
  }
}

bool parseKey(const std::string& text, std::uint32_t& key) {
  std::string digits = text;
  if (digits.rfind("0x", 0) == 0 || digits.rfind("0X", 0) == 0) digits.erase(0, 2);
  // These tests are what keep stoul from throwing: eight digits at most fit 32 bits, and the
  // character test refuses the signs and blanks that stoul would accept. "0x" alone is empty by
  // now and refused; "0x1F" leaves "1F", which is 31. On refusal key is left unchanged.
  if (digits.empty() || digits.size() > 8 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    return false;
  }
  key = static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
  return true;
}

int run(int argc, char** argv) {
  CLI::App app{"Shows and checks compiled VARN script files (.gen, .cht, .pht, .rht and their DEBUG. copies)."};
  app.set_version_flag("--version", "varndump 1.0");
  std::vector<std::string> inputs;
  bool check = false;
  bool json = false;
  bool releaseOnly = false;
  bool debugOnly = false;
  bool offsets = false;
  std::string keyText;
  app.add_option("files", inputs, "a base name, one of the compiled files, or a directory of them")->required();
  app.add_flag("-c,--check", check, "check only: print one line per compilation instead of the dump");
  app.add_flag("--json", json, "print the dump and the problems as JSON");
  auto* release = app.add_flag("--release", releaseOnly, "read the release files only");
  app.add_flag("--debug", debugOnly, "read the DEBUG. files only")->excludes(release);
  app.add_flag("--offsets", offsets, "show each node's byte offset");
  app.add_option("--key", keyText, "string key in hexadecimal (default: the build's VARN_STRING_KEY)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);
    // --help and --version also arrive here as exceptions, with status 0. The library's various
    // error codes are all folded into 2.
    return status == 0 ? 0 : 2;
  }

  std::uint32_t key = varn::kStringKey;
  // An empty text counts as no option given and keeps the build's key.
  if (!keyText.empty() && !parseKey(keyText, key)) {
    std::cerr << "varndump: --key takes up to eight hexadecimal digits, not \"" << keyText << "\"\n";
    return 2;
  }
  // Each option switches the other flavour off: --release gives {true, false}, --debug {false,
  // true}, neither gives both. Both together cannot get here because of excludes().
  const varn::dump::FlavourChoice choice{!debugOnly, !releaseOnly};

  std::vector<varn::dump::Location> locations;
  for (const std::string& input : inputs) {
    std::string error;
    std::vector<varn::dump::Location> found = varn::dump::locate(input, choice, error);
    // All inputs are located before any is read, so one wrong name ends the run with 2 before any
    // dump is printed.
    if (found.empty()) {
      std::cerr << "varndump: " << error << '\n';
      return 2;
    }
    locations.insert(locations.end(), found.begin(), found.end());
  }

  int status = 0;
  nlohmann::ordered_json all = nlohmann::ordered_json::array();
  for (const varn::dump::Location& location : locations) {
    const varn::dump::Dump dump = varn::dump::readDump(location, key);
    // One faulty compilation sets the status for the whole run, but the remaining ones are still
    // read and shown.
    if (!dump.problems.empty()) status = 1;
    // In JSON form the problems travel inside the object and nothing goes to standard error. This
    // branch comes before the check test, so --check has no effect together with --json.
    if (json) {
      nlohmann::ordered_json one = varn::dump::toJson(dump);
      // Uses one of the spare places that toJson reserves, so the trees are not copied.
      one["compilation"] = location.label;
      all.push_back(std::move(one));
      continue;
    }
    reportProblems(dump);
    if (check) {
      std::cout << location.label << ": "
                << (dump.problems.empty()       ? std::string("ok")
                    : dump.problems.size() == 1 ? std::string("1 problem")
                                                : std::to_string(dump.problems.size()) + " problems")
                << '\n';
    } else {
      if (locations.size() > 1) std::cout << "== " << location.label << '\n';
      varn::dump::printText(std::cout, dump, {offsets});
    }
  }
  if (json) {
    // A single compilation is written as a bare object, several as an array. Both arms are lvalues
    // of one type, so the reference binds without copying the trees.
    const nlohmann::ordered_json& result = all.size() == 1 ? all[0] : all;
    varn::dump::writeJson(std::cout, result, 2);
    std::cout << '\n';
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Out of memory, or a stream that failed: a clear message, never an abort.
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    // The message is put out in pieces through C stdio, so no string has to be allocated after a
    // failed allocation.
    std::fputs("varndump: ", stderr);
    std::fputs(e.what(), stderr);
    std::fputs("\n", stderr);
  } catch (...) {
    std::fputs("varndump: unexpected failure\n", stderr);
  }
  return 2;
}
