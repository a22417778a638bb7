// The output file set of one compilation: created after a successful parse,
// filled by the definitions and by code generation, completed and closed when
// the compilation closes. Files named after the script are "%s.h", "%s.prc",
// "%s.gen", "%s.rht", "%s.pht", "%s.cht"; their debug copies and the
// debugger's lists have fixed names in the working directory.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "compiler/output/code_generator.h"
#include "compiler/output/definitions.h"
#include "compiler/output/output_file.h"

namespace varn {

class TreeContext;

class OutputFileSet {
 public:
  // baseName: the output base name, which may hold a directory; directory:
  // where the fixed-name files go (and what a relative base name is under).
  OutputFileSet(TreeContext& tree, std::string baseName, std::filesystem::path directory = ".");
  OutputFileSet(const OutputFileSet&) = delete;
  OutputFileSet& operator=(const OutputFileSet&) = delete;

  // Open output: creates the files, writes the headers of the conversation
  // tables and the general files, makes the default error block when the
  // script has none, and appends InitialBlock and ErrorBlock to ProgramTree.
  // A file that cannot be created is reported and ends the run. With `trace`
  // the trace file "%s." is created first.
  void open(bool trace = false);
  bool isOpen() const { return generator_ != nullptr; }

  // Where restructuring sends the declarations whose definitions are due.
  DefinitionSink& definitions() { return *definitions_; }

  // Code generation: ExternReadTree, ExternWriteTree, then ProgramTree.
  void generate();

  // Finish output: after a compilation without errors, the final entry count,
  // the room table, "debug.files", "debug.rooms", "debug.events" and the
  // phrase tables; then every file is closed. A file that could not be
  // written is reported by name; the result is then false.
  bool finish();

  CodeGenerator& generator() { return *generator_; }
  // The trace file; not open without -trace.
  OutputFile& traceFile() { return trace_; }
  // The definitions header, for the extern declarations of external flags.
  OutputFile& definitionsHeader() { return header_; }

 private:
  std::filesystem::path place(const std::string& name) const;
  std::filesystem::path named(const char* extension) const;
  void create(OutputFile& file, const std::filesystem::path& path);
  void writeRoomTable();
  void writeDebugLists();
  void writePhraseTables();
  bool writeTextFile(const char* name, const std::string& text);

  TreeContext& tree_;
  std::string baseName_;
  std::filesystem::path directory_;

  OutputFile trace_;  // "%s."
  OutputFile header_;  // "%s.h"
  OutputFile phraseList_;  // "%s.prc"
  OutputFile debugDefinitions_;  // "DEBUG.INC"
  FilePair general_;  // "%s.gen", "DEBUG.GEN"
  FilePair rooms_;  // "%s.rht", "DEBUG.RHT"
  FilePair phrases_;  // "%s.pht", "DEBUG.PHT"
  FilePair conversations_;  // "%s.cht", "DEBUG.CHT"
  std::unique_ptr<Definitions> definitions_;
  std::unique_ptr<CodeGenerator> generator_;
  int roomCount_ = 0;
  bool listFailed_ = false;  // a debugger list could not be written
};

}  // namespace varn
