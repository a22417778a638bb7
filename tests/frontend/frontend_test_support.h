// Helpers for the front-end tests: a scratch working directory (the compiler
// writes "UserFunc.Inc" and source copies next to its inputs), files, a token
// recorder, and runs of the lexer alone, the lexer with the parser, or a
// whole compilation, all in-process with captured output.
#pragma once

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "compiler/driver/diagnostics.h"
#include "compiler/driver/source_position.h"
#include "compiler/frontend/grammar_actions.h"
#include "compiler/frontend/token_sink.h"
#include "compiler/frontend/token_text_table.h"

namespace varn::test {

// Creates a fresh directory, makes it the working directory, and removes it
// (returning to the previous one) at the end of the test.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

void writeFile(const std::string& name, const std::string& content);
std::string readFile(const std::string& name);

struct RecordedToken {
  int code;
  std::string text;  // the text entry of IDENT, NUMBER and STRLIT tokens, else empty
  bool operator==(const RecordedToken&) const = default;
};

class TokenRecorder : public TokenSink {
 public:
  void pushToken(int code, const TokenText* value) override {
    tokens.push_back({code, value ? std::string(value->text) : std::string()});
  }
  bool finished() const override { return false; }
  std::vector<RecordedToken> tokens;
};

// The lexer alone over `source` (written to "prog.a").
struct LexResult {
  std::vector<RecordedToken> tokens;  // without the final end of input
  std::string output;  // messages, "Opening:" lines, diagnostics
  RecordedPositions positions;
  SourcePosition endPosition;
  int errors = 0;
};
LexResult lex(const std::string& source);

// Records every hook call: its name, the rule's item kinds at that point,
// and the result slot's code. A hook may be told to set a result code.
class HookRecorder : public GrammarActions {
 public:
  struct Call {
    Hook hook;
    std::vector<int> kinds;
    int resultCode;
  };
  std::vector<Call> calls;
  std::vector<std::pair<Hook, int>> setCodes;  // hook -> code to store in the result

#define VARN_GRAMMAR_HOOK(name, where) \
  void name(RuleItems& rule) override { note(Hook::name, rule); }
#include "compiler/frontend/grammar_hooks.def"
#undef VARN_GRAMMAR_HOOK

  // The calls of one hook, in order.
  std::vector<Call> of(Hook hook) const;

 private:
  void note(Hook hook, RuleItems& rule);
};

// The lexer and the parser over `source`, with `actions` as the hooks.
struct ParseResult {
  bool accepted = false;
  bool gaveUp = false;
  bool phasesRan = false;
  std::string output;
  int errors = 0;
  std::size_t itemCells = 0;  // rule item cells made, and the most in use at once
  std::size_t peakItemCells = 0;
};
ParseResult parse(const std::string& source, GrammarActions& actions);
ParseResult parse(const std::string& source);

// A whole compilation of the given arguments.
struct RunResult {
  int status = 0;
  std::string output;
};
RunResult compile(std::vector<std::string> args);
// Writes `source` to "prog.a" and compiles it.
RunResult compileSource(const std::string& source, std::vector<std::string> extraArgs = {});

}  // namespace varn::test
