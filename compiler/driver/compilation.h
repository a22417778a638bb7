// One compilation: the settings, the diagnostics and the state of every stage,
// created in start-up order and owned for the whole run. Tests create several
// in one process; varnc creates one.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "compiler/driver/diagnostics.h"
#include "compiler/driver/settings.h"
#include "compiler/frontend/front_end.h"
#include "compiler/frontend/grammar_actions.h"
#include "compiler/frontend/input_source.h"
#include "compiler/output/output_files.h"
#include "compiler/output/string_extraction.h"
#include "compiler/tree/tree_builder.h"
#include "compiler/tree/tree_context.h"

namespace varn {

class Compilation {
 public:
  explicit Compilation(std::ostream& out);
  ~Compilation();
  Compilation(const Compilation&) = delete;
  Compilation& operator=(const Compilation&) = delete;

  CompilationSettings& settings() { return settings_; }
  Diagnostics& diagnostics() { return diagnostics_; }
  std::ostream& out() { return out_; }
  // Null until the command line has been read.
  FrontEnd* frontEnd() { return frontEnd_.get(); }
  TreeContext& tree() { return tree_; }

  // Runs the whole compilation for the arguments (without the program name)
  // and returns the exit status.
  int run(std::vector<std::string> args);

  // The phase sequence that follows a complete parse of the script.
  void runPhases();

 private:
  void openInputFile(const std::string& name);
  // The closing of the compilation: always, also after errors.
  void closeCompilation();
  void printSummary();

  std::ostream& out_;
  CompilationSettings settings_;
  Diagnostics diagnostics_;
  std::unique_ptr<InputSource> input_;  // until the lexer takes it
  RecordedPositions recordedPositions_;  // pushed by the lexer, popped by the tree builder
  // The roots and the initial block exist before the command line is read.
  TreeContext tree_;
  TreeBuilder treeBuilder_;  // the grammar's hooks
  std::unique_ptr<FrontEnd> frontEnd_;
  // With -extract_strings: the writer of the source copies.
  std::unique_ptr<StringExtractionWriter> extraction_;
  // Created after a successful parse.
  std::unique_ptr<OutputFileSet> output_;
};

}  // namespace varn
