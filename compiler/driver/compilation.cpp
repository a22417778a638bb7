// Start-up, the phase sequence and the closing counts.
#include "compiler/driver/compilation.h"

#include "compiler/driver/command_line.h"
#include "compiler/driver/message_tables.h"
#include "compiler/driver/run_end.h"
#include "compiler/output/external_glue.h"
#include "compiler/output/trace_writer.h"
#include "compiler/passes/identify_pass.h"
#include "compiler/passes/restructure.h"
#include "compiler/passes/simplify_pass.h"

namespace varn {

Compilation::Compilation(std::ostream& out)
    : out_(out), diagnostics_(out), tree_(diagnostics_, recordedPositions_), treeBuilder_(tree_) {}

Compilation::~Compilation() = default;

void Compilation::openInputFile(const std::string& name) {
  // Opening also creates the source copy (name + "_"), in every mode; only
  // extract-strings mode fills it.
  input_ = InputSource::open(name, diagnostics_.fileCount());
  if (!input_) {
    diagnostics_.issueSystem(kCannotOpenInput, {name});
    return;
  }
  // Reports now point into the input file.
  diagnostics_.position() = {diagnostics_.addFile(name), 1, 1};
}

int Compilation::run(std::vector<std::string> args) {
  try {
    readCommandLine(args, settings_, diagnostics_, [this](const std::string& name) { openInputFile(name); });
    if (settings_.help) {
      out_ << kUsageText;
      out_.flush();
      return 0;
    }
    // The keyword table, the lexer and the parser, then "UserFunc.Inc" with
    // its prologue. The bottom entry of the syntax-assist stack is the
    // diagnostics object's own.
    frontEnd_ = std::make_unique<FrontEnd>(diagnostics_, out_, settings_, treeBuilder_, recordedPositions_,
                                           [this] { runPhases(); });
    treeBuilder_.setUserFunctions(&frontEnd_->userFunctions());
    if (settings_.extractStrings) {
      extraction_ = std::make_unique<StringExtractionWriter>(tree_, diagnostics_);
      frontEnd_->setSourceCopyWriter(*extraction_);
    }
    // The numbering of the previous run, then the predeclared names.
    if (settings_.compatibilityMode) tree_.loadTables(".");
    tree_.predeclareNames();
    // Parsing: the front end scans the input and feeds the parser, whose start
    // rule runs the phase sequence.
    frontEnd_->run(std::move(input_));
    printSummary();
    diagnostics_.finish();
  } catch (const RunEnded& end) {
    out_.flush();
    return end.status;
  }
}

// The phase sequence run by the start rule. Each pass is announced; an error
// stops the sequence before the next pass, and the compilation is closed in
// every case.
void Compilation::runPhases() {
  diagnostics_.popAssist(1);
  if (!diagnostics_.errorFlag()) {
    out_ << "Successfully Parsed.\n";
    // The output file set; opening appends InitialBlock and then ErrorBlock
    // (the default one when the script has none) to ProgramTree.
    output_ = std::make_unique<OutputFileSet>(tree_, settings_.outputBaseName);
    output_->open(settings_.trace);
    // Identification of ProgramTree, ExternReadTree and ExternWriteTree;
    // an error found there skips the later passes.
    identifyProgram(tree_);
    if (!diagnostics_.errorFlag()) {
      out_ << "Identification Passed\n";
      simplifyProgram(tree_);
      out_ << "Simplification Passed\n";
      out_ << "Restructuring Data...\n";
      {
        // The side list of the root is not used afterwards; the definitions
        // go to the definitions header and "DEBUG.INC".
        CSequence* movedDeclarations = nullptr;
        tree_.ProgramTree = restructure(tree_.ProgramTree, movedDeclarations, output_->definitions());
      }
      out_ << "Done.\n";
      if (settings_.trace) {
        out_ << "Printing Trace file...\n";
        TraceWriter trace(&output_->traceFile());
        trace.printRoot(tree_.ProgramTree, 0);
        out_ << "Done.\n";
      }
      out_ << "Generating Code...\n";
      output_->generate();
      out_ << "Done.\n";
    }
  }
  closeCompilation();
}

// The epilogue of "UserFunc.Inc" and the external-flag glue, the string list,
// the tables and debugger lists, the closing of every output file, and last
// the numbering for the next run. An output file that could not be written
// has been reported by name and fails the run.
void Compilation::closeCompilation() {
  if (frontEnd_) {
    UserFuncFile& userFunctions = frontEnd_->userFunctions();
    userFunctions.writeEpilogue();
    // Into "UserFunc.Inc" and, when the output files are open, the
    // definitions header, before both close.
    writeExternalGlue(tree_, userFunctions.stream(), output_ ? &output_->definitionsHeader() : nullptr);
    userFunctions.close();
  }
  bool written = true;
  if (settings_.extractStrings) written = writeStringList(tree_, diagnostics_, settings_.outputBaseName + ".txt");
  if (output_ && !output_->finish()) written = false;
  tree_.saveTables(".");
  if (!written) {
    out_.flush();
    throw RunEnded{5};
  }
}

void Compilation::printSummary() {
  const int warnings = diagnostics_.count(Severity::Warning);
  const int errors = diagnostics_.count(Severity::Error) + diagnostics_.count(Severity::Fatal);
  if (warnings == 1) {
    out_ << "1 warning, ";
  } else {
    out_ << warnings << " warnings, ";
  }
  if (errors == 1) {
    out_ << "1 error.\n";
  } else {
    out_ << errors << " errors.\n";
  }
}

}  // namespace varn
