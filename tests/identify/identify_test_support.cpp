// The identification runs of the tests.
#include "identify_test_support.h"

#include <cstring>

#include "compiler/driver/run_end.h"
#include "compiler/passes/identify_pass.h"
#include "frontend_test_support.h"

namespace varn::test {

// Drives one script through the front end and identification, and gives tests short ways to read
// what came out. identifyScript writes the source to prog.a in the working directory, connects the
// settings, builder and front end of one run, and identifies only if the callback found no error
// at the end of the parse. That callback refers to the run itself, so the run lives on the heap
// and is handed over by pointer, never moved. The query methods then walk the finished tree or the
// text collected in out, and errorLine and warningLine build the lines to compare with.
std::unique_ptr<IdentifiedScript> identifyScript(const std::string& source) {
  writeFile("prog.a", source);
  auto script = std::make_unique<IdentifiedScript>();
  IdentifiedScript& run = *script;
  run.settings.outputBaseName = "prog";
  try {
    run.frontEnd = std::make_unique<FrontEnd>(run.diagnostics, run.out, run.settings, run.builder, run.positions,
                                              [&run] { run.parsed = !run.diagnostics.errorFlag(); });
    run.builder.setUserFunctions(&run.frontEnd->userFunctions());
    run.tree.predeclareNames();
    run.frontEnd->run(InputSource::open("prog.a", run.diagnostics.addFile("prog.a")));
    if (run.parsed) {
      // What opening the output files does before identification.
      run.tree.ProgramTree->append(run.tree.arena(), run.tree.InitialBlock);
      if (run.tree.ErrorBlock) run.tree.ProgramTree->append(run.tree.arena(), run.tree.ErrorBlock);
      identifyProgram(run.tree);
    }
  } catch (const RunEnded&) {
    // A limit ended the run; what was reported stays.
  }
  return script;
}

std::vector<std::string> IdentifiedScript::diagnosticLines() const {
  std::vector<std::string> lines;
  std::istringstream text(out.str());
  for (std::string line; std::getline(text, line);) {
    // A report is recognised by the " At " before its position, so a message printed without a
    // position is left out as well.
    if (line.find(" At ") != std::string::npos) lines.push_back(line);
  }
  return lines;
}

std::vector<CTreeItem*> IdentifiedScript::items(const CSequence* sequence) {
  std::vector<CTreeItem*> found;
  for (const CSequence* cell = sequence; cell; cell = cell->next) {
    // Cells without an item are skipped, so an index in the result can differ from the cell's
    // place in the sequence.
    if (cell->item) found.push_back(cell->item);
  }
  return found;
}

std::vector<CTreeItem*> IdentifiedScript::programItems() const { return items(tree.ProgramTree); }

std::vector<CTreeItem*> IdentifiedScript::initialStatements() const { return items(tree.InitialBlock->body); }

CNode* IdentifiedScript::block(const std::string& name) const {
  for (CTreeItem* item : programItems()) {
    auto* node = dynamic_cast<CNamedNode*>(item);
    if (node && (node->kind == NodeKind::Phrase || node->kind == NodeKind::Conversation) && name == node->name) {
      return node;
    }
  }
  return nullptr;
}

std::string errorLine(int line, int column, const std::string& text) {
  return "prog.a: Error! At " + std::to_string(line) + " " + std::to_string(column) + " : " + text;
}

std::string warningLine(int line, int column, const std::string& text) {
  return "prog.a: Warning! At " + std::to_string(line) + " " + std::to_string(column) + " : " + text;
}

}  // namespace varn::test
