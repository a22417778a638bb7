// The VARN lexer: a scanner that reads the escape-encoded characters of the
// input files, takes the longest token at each point without ever backing up,
// and pushes every token into its sink the moment it has it. It also handles
// include directives, compile-time messages, user functions (copied into
// "UserFunc.Inc" on the spot), lexical errors, the current source position
// and the positions the tree builder takes for its nodes.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "compiler/driver/diagnostics.h"
#include "compiler/driver/source_position.h"
#include "compiler/frontend/input_source.h"
#include "compiler/frontend/source_copy.h"
#include "compiler/frontend/source_encoding.h"
#include "compiler/frontend/token_sink.h"
#include "compiler/frontend/token_text_table.h"
#include "compiler/frontend/user_func_file.h"

namespace varn {

class Lexer {
 public:
  // `userFunctions` receives each user function (may be null); `copyWriter`
  // is set in extract-strings mode only.
  Lexer(Diagnostics& diagnostics, std::ostream& out, TokenTextTable& texts, UserFuncFile* userFunctions,
        RecordedPositions& positions, SourceCopyWriter* copyWriter);

  // Scans `mainFile` with everything it includes, pushing each token into
  // `sink`, and ends with the end-of-input token; stops early when the sink
  // is finished. The main file's position starts at line 1, column 1.
  void run(std::unique_ptr<InputSource> mainFile, TokenSink& sink);

 private:
  static constexpr int kNoToken = -1;
  // Includes nest at most this deep: each level holds its file and its
  // source copy open, and the process has only so many files.
  static constexpr std::size_t kMaxIncludeDepth = 100;
  // The compiled files name a node's input file in one byte: the main file
  // and its includes together are at most this many.
  static constexpr int kMaxInputFiles = 256;

  struct Token {
    int code;
    const TokenText* value;
  };

  Token next();
  int scanUnit(const TokenText*& value);
  int scanName(const SourcePosition& start, const TokenText*& value);
  int scanNumber(const SourcePosition& start, const TokenText*& value);
  int scanString(const SourcePosition& start, const TokenText*& value);
  int scanLineComment();
  int scanBlockComment();
  int scanBang();
  int scanInclude();
  int scanUserFunction(const SourcePosition& start);
  bool scanParameterType();
  int lexicalError();

  void openIncludedFile(const std::string& path);
  void pushSource(std::unique_ptr<InputSource> source);
  // The include stack from the open file `key` up to the current one, then `path`.
  std::string includeChain(const std::string& key, const std::string& path) const;
  void finishIncludedFile();
  void emitCopy(std::string_view text, bool isString);

  int peek() { return current_->peek(); }
  void consume();
  // Consume the characters of `run`, the start of the current window, as
  // many consume() calls would; takePlain() only for runs without line
  // breaks and tabs, outside strings and messages (the column just moves on).
  void take(std::string_view run);
  void takePlain(std::string_view run);
  // Consumes characters while `keep` holds for them, a window at a time.
  template <bool kPlain, typename Keep>
  void consumeWhile(Keep keep);
  // Moves the position over one consumed character (inline: it runs per character).
  void stepOver(int c, SourcePosition& position) {
    if (c == '\n') {
      ++position.line;
      position.column = 1;
    } else if (c == '\t') {
      position.column += 8 - (position.column - 1) % 8;  // to the next column 8k + 1
    } else if (inEscapePair_) {
      inEscapePair_ = false;
    } else {
      ++position.column;
      inEscapePair_ = escapesCountOne_ && isEscapeLead(c);
    }
  }
  void skipBlanks();
  void record(int kind, const SourcePosition& start) { positions_.push_back({kind, start}); }

  Diagnostics& diagnostics_;
  std::ostream& out_;
  TokenTextTable& texts_;
  UserFuncFile* userFunctions_;
  RecordedPositions& positions_;
  SourceCopyWriter* copyWriter_;

  std::vector<std::unique_ptr<InputSource>> sources_;  // the main file, then the open includes
  std::vector<std::string> sourceKeys_;  // each open source's canonical path
  std::unordered_set<std::string> openKeys_;  // the same keys, for the cycle test
  std::vector<SourcePosition> includerPositions_;  // where each includer resumes
  InputSource* current_ = nullptr;
  std::string lexeme_;  // the characters of the unit being scanned
  bool tooManyFilesReported_ = false;  // the first include past kMaxInputFiles was reported
  bool unitIsString_ = false;  // the unit is a string literal (for the source copy)
  bool escapesCountOne_ = false;  // in a string or message an escape pair takes one column
  bool inEscapePair_ = false;  // the next character ends an escape pair
};

}  // namespace varn
