// Scratch directories and in-process runs of the front end for the tests.
#include "frontend_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "compiler/driver/compilation.h"
#include "compiler/driver/run_end.h"
#include "compiler/frontend/lexer.h"
#include "compiler/frontend/parser.h"

namespace varn::test {

// Runs the lexer, the parser or a whole compilation inside the test process and hands back what
// they printed and decided. Files are named relative to the working directory, so a
// ScratchDirectory should be alive before any helper writes or compiles. Both lex and parse write
// the source to prog.a and feed it through a Lexer, into a recorder or a Parser; compile leaves
// that wiring to Compilation.
ScratchDirectory::ScratchDirectory() : previous_(std::filesystem::current_path()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "varn-frontend-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable buffer, and the string then
  // holds the real path.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch directory");
  path_ = pattern;
  std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // Leaves the directory before deleting it, so the process does not stay in a removed one. The
  // error_code overloads report failure without throwing, which matters in a destructor.
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void writeFile(const std::string& name, const std::string& content) {
  std::ofstream file(name, std::ios::binary);
  file << content;
}

std::string readFile(const std::string& name) {
  // A file that cannot be opened reads as an empty string, so a test that expects empty content
  // must check for existence separately.
  std::ifstream file(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

LexResult lex(const std::string& source) {
  writeFile("prog.a", source);
  std::ostringstream out;
  Diagnostics diagnostics(out);
  TokenTextTable texts(diagnostics);
  LexResult result;
  TokenRecorder recorder;
  Lexer lexer(diagnostics, out, texts, nullptr, result.positions, nullptr);
  auto input = InputSource::open("prog.a", diagnostics.addFile("prog.a"));
  lexer.run(std::move(input), recorder);
  result.tokens = recorder.tokens;
  // Drops the end-of-input token, code 0, so expected lists hold just the script's own tokens.
  if (!result.tokens.empty() && result.tokens.back().code == 0) result.tokens.pop_back();
  result.output = out.str();
  result.endPosition = diagnostics.position();
  result.errors = diagnostics.count(Severity::Error);
  return result;
}

std::vector<HookRecorder::Call> HookRecorder::of(Hook hook) const {
  std::vector<Call> found;
  for (const Call& call : calls) {
    if (call.hook == hook) found.push_back(call);
  }
  return found;
}

void HookRecorder::note(Hook hook, RuleItems& rule) {
  // Codes are stored before the call is recorded, so the recorded resultCode already shows them.
  for (const auto& [which, code] : setCodes) {
    if (which == hook) rule.result().code = code;
  }
  Call call{hook, {}, rule.result().code};
  // Rule items are numbered from 1 up to and including count().
  for (int i = 1; i <= rule.count(); ++i) call.kinds.push_back(rule.kind(i));
  calls.push_back(std::move(call));
}

ParseResult parse(const std::string& source, GrammarActions& actions) {
  writeFile("prog.a", source);
  std::ostringstream out;
  Diagnostics diagnostics(out);
  TokenTextTable texts(diagnostics);
  RecordedPositions positions;
  ParseResult result;
  // The callback just sets a flag in place of running the later phases.
  Parser parser(diagnostics, actions, [&] { result.phasesRan = true; });
  Lexer lexer(diagnostics, out, texts, nullptr, positions, nullptr);
  lexer.run(InputSource::open("prog.a", diagnostics.addFile("prog.a")), parser);
  result.accepted = parser.accepted();
  result.gaveUp = parser.gaveUp();
  result.output = out.str();
  result.errors = diagnostics.count(Severity::Error);
  result.itemCells = parser.itemCells();
  result.peakItemCells = parser.peakItemCells();
  return result;
}

ParseResult parse(const std::string& source) {
  GrammarActions none;
  return parse(source, none);
}

RunResult compile(std::vector<std::string> args) {
  std::ostringstream out;
  RunResult result;
  {
    // The inner block destroys the Compilation before the output is read, so text printed during
    // destruction would be captured too.
    Compilation compilation(out);
    result.status = compilation.run(std::move(args));
  }
  result.output = out.str();
  return result;
}

RunResult compileSource(const std::string& source, std::vector<std::string> extraArgs) {
  writeFile("prog.a", source);
  // The script name goes first: {"-es"} becomes {"prog.a", "-es"}.
  extraArgs.insert(extraArgs.begin(), "prog.a");
  return compile(std::move(extraArgs));
}

}  // namespace varn::test
