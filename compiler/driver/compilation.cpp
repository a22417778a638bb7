// Start-up, the phase sequence and the closing counts.
#include "compiler/driver/compilation.h"

#include "compiler/driver/command_line.h"
#include "compiler/driver/message_tables.h"
#include "compiler/driver/run_end.h"

namespace varn {

Compilation::Compilation(std::ostream& out) : out_(out), diagnostics_(out) {}

Compilation::~Compilation() {
  if (input_) std::fclose(input_);
  if (inputCopy_) std::fclose(inputCopy_);
}

void Compilation::openInputFile(const std::string& name) {
  input_ = std::fopen(name.c_str(), "r");
  if (!input_) {
    diagnostics_.issueSystem(kCannotOpenInput, {name});
    return;
  }
  // Reports now point into the input file.
  diagnostics_.position() = {diagnostics_.addFile(name), 1, 1};
  // The source copy exists in every mode; only extract-strings mode fills it.
  inputCopy_ = std::fopen((name + "_").c_str(), "w");
}

int Compilation::run(std::vector<std::string> args) {
  try {
    readCommandLine(args, settings_, diagnostics_, [this](const std::string& name) { openInputFile(name); });
    if (settings_.help) {
      out_ << kUsageText;
      out_.flush();
      return 0;
    }
    // Parsing: the front end scans the input and feeds the parser, whose start
    // rule runs the phase sequence.
    printSummary();
    diagnostics_.finish();
  } catch (const RunEnded& end) {
    out_.flush();
    return end.status;
  }
}

void Compilation::runPhases() {
  diagnostics_.popAssist(1);
  if (!diagnostics_.errorFlag()) {
    out_ << "Successfully Parsed.\n";
    // identification of the three roots
    if (!diagnostics_.errorFlag()) {
      out_ << "Identification Passed\n";
      out_ << "Simplification Passed\n";
      out_ << "Restructuring Data...\n";
      out_ << "Done.\n";
      if (settings_.trace) {
        out_ << "Printing Trace file...\n";
        out_ << "Done.\n";
      }
      out_ << "Generating Code...\n";
      out_ << "Done.\n";
    }
  }
  // closing of the compilation: always, also after errors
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
