// Runs for the identification tests: a script lexed, parsed and built as the
// driver does it, then identified the way the phase sequence does once the
// output files are open (the initial and error blocks end the program tree).
// Each run works in a scratch directory of its own.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/driver/diagnostics.h"
#include "compiler/driver/settings.h"
#include "compiler/frontend/front_end.h"
#include "compiler/tree/tree.h"
#include "compiler/tree/tree_builder.h"

namespace varn::test {

struct IdentifiedScript {
  std::ostringstream out;
  Diagnostics diagnostics{out};
  CompilationSettings settings;
  RecordedPositions positions;
  TreeContext tree{diagnostics, positions};
  TreeBuilder builder{tree};
  std::unique_ptr<FrontEnd> frontEnd;
  bool parsed = false;  // the start rule was reduced without an error

  // The diagnostic lines, in order, without the "Opening:" lines.
  std::vector<std::string> diagnosticLines() const;
  int errors() const { return diagnostics.count(Severity::Error); }
  int warnings() const { return diagnostics.count(Severity::Warning); }

  // The top-level items of the program tree after identification.
  std::vector<CTreeItem*> programItems() const;
  // The statements of the initial block after identification.
  std::vector<CTreeItem*> initialStatements() const;
  // The one top-level phrase or conversation of that name.
  CNode* block(const std::string& name) const;
  // The items of a sequence.
  static std::vector<CTreeItem*> items(const CSequence* sequence);
};

// Builds "prog.a" holding source and identifies it. Run inside a scratch
// directory (the front end writes "UserFunc.Inc" there).
std::unique_ptr<IdentifiedScript> identifyScript(const std::string& source);

// "prog.a: Error! At line column : text", the line a report prints.
std::string errorLine(int line, int column, const std::string& text);
std::string warningLine(int line, int column, const std::string& text);

}  // namespace varn::test
