// The script front end of one compilation: the token text table with the
// keywords, the lexer, the parser and "UserFunc.Inc", created in that order.
// run() scans the input with its includes and feeds the parser; the start
// rule's action calls back into the driver for the phase sequence.
#pragma once

#include <functional>
#include <memory>
#include <ostream>

#include "compiler/driver/diagnostics.h"
#include "compiler/driver/settings.h"
#include "compiler/driver/source_position.h"
#include "compiler/frontend/grammar_actions.h"
#include "compiler/frontend/input_source.h"
#include "compiler/frontend/lexer.h"
#include "compiler/frontend/parser.h"
#include "compiler/frontend/source_copy.h"
#include "compiler/frontend/token_text_table.h"
#include "compiler/frontend/user_func_file.h"

namespace varn {

class FrontEnd {
 public:
  // Creates "UserFunc.Inc" in the working directory and writes its prologue
  // (a file that cannot be created ends the run).
  // The recorded token positions belong to the compilation: the tree builder
  // pops them while the lexer pushes.
  FrontEnd(Diagnostics& diagnostics, std::ostream& out, const CompilationSettings& settings, GrammarActions& actions,
           RecordedPositions& recordedPositions, std::function<void()> onProgramAccepted);

  // Lexes and parses the main input file and the files it includes.
  void run(std::unique_ptr<InputSource> mainInput);

  // The writer of the source copies in extract-strings mode; the plain
  // writer copies the text unchanged.
  void setSourceCopyWriter(SourceCopyWriter& writer) { copyWriter_ = &writer; }

  TokenTextTable& tokenTexts() { return tokenTexts_; }
  RecordedPositions& recordedPositions() { return recordedPositions_; }
  UserFuncFile& userFunctions() { return userFunctions_; }
  Parser& parser() { return parser_; }

 private:
  Diagnostics& diagnostics_;
  std::ostream& out_;
  bool extractStrings_;
  TokenTextTable tokenTexts_;
  RecordedPositions& recordedPositions_;
  Parser parser_;
  UserFuncFile userFunctions_;
  SourceCopyWriter plainCopyWriter_;
  SourceCopyWriter* copyWriter_ = &plainCopyWriter_;
};

}  // namespace varn
