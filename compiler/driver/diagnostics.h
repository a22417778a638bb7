// Diagnostics: the one-line report format, the counts by severity, the error
// flags, the limits, the system message lookup (built-in table, error file,
// cache) and the syntax-assist stack. One object per compilation.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/driver/message_format.h"
#include "compiler/driver/message_tables.h"
#include "compiler/driver/source_position.h"

namespace varn {

// Severity index of the script diagnostic line.
enum class Severity { Note = 0, Warning = 1, Error = 2, Fatal = 3 };

struct AssistEntry {
  int message;  // script message number
  Severity severity;
};

class Diagnostics {
 public:
  static constexpr int kDefaultMaxErrors = 25;
  static constexpr int kDefaultMaxWarnings = 100;
  static constexpr int kDefaultMinDisplay = 1;
  static constexpr int kDefaultMinFail = 2;

  explicit Diagnostics(std::ostream& out);

  std::ostream& out() { return out_; }

  // --- settings (command line) ---
  void setErrorFile(std::optional<std::string> path) { errorFile_ = std::move(path); }
  const std::optional<std::string>& errorFile() const { return errorFile_; }
  void setMaxErrors(int n) { maxErrors_ = n; }
  void setMaxWarnings(int n) { maxWarnings_ = n; }
  void setMinDisplay(int n) { minDisplay_ = n; }
  void setMinFail(int n) { minFail_ = n; }
  int maxErrors() const { return maxErrors_; }
  int maxWarnings() const { return maxWarnings_; }
  int minDisplay() const { return minDisplay_; }
  int minFail() const { return minFail_; }

  // --- source files and the current position ---
  // Adds a file to the list of input files (opening order); returns its index.
  int addFile(std::string name);
  const std::string& fileName(int index) const;
  int fileCount() const { return static_cast<int>(files_.size()); }
  // The position reports refer to; the lexer keeps it up to date.
  SourcePosition& position() { return position_; }
  const SourcePosition& position() const { return position_; }

  // --- script messages ---
  void report(Severity severity, std::string_view format, MessageArgs args = {});
  void reportMessage(Severity severity, int number, MessageArgs args = {});
  void reportAt(const SourcePosition& where, Severity severity, int number, MessageArgs args = {});
  // A text of the passes' own (no script message number) at a given position.
  void reportFormatAt(const SourcePosition& where, Severity severity, std::string_view format, MessageArgs args = {});

  // --- system messages ---
  void issueSystem(int number, MessageArgs args = {});

  // --- counts and flags ---
  int count(Severity severity) const { return counts_[static_cast<std::size_t>(severity)]; }
  bool errorFlag() const { return errorFlag_; }
  bool declarationErrorFlag() const { return declarationErrorFlag_; }
  void clearDeclarationErrorFlag() { declarationErrorFlag_ = false; }
  int highestSeverity() const { return highestSeverity_; }

  // --- syntax-assist stack ---
  void pushAssist(int message, Severity severity);
  void popAssist(int n = 1);  // never pops the bottom entry
  void markAssist();  // remembers the current top (taken at a parser checkpoint)
  void reportSyntaxError();
  const AssistEntry& topAssist() const { return assists_.back().entry; }
  std::size_t assistDepth() const { return assists_.size(); }

  // --- end of run ---
  // Exit status at the normal end: 0 unless a system message at or above the
  // minimum failing severity was issued, else the highest such severity.
  int exitStatus() const;
  [[noreturn]] void finish() const;

 private:
  struct StackedAssist {
    AssistEntry entry;
    std::uint64_t serial;  // identifies the entry for the mark
  };

  struct CachedMessage {
    int severity;  // 0..5; an error file's value is held to that range
    std::string text;
    bool preformatted = false;  // the fallback texts carry their own arguments
  };

  void printLine(const SourcePosition* where, Severity severity, std::string_view text);
  CachedMessage lookUpSystem(int number);
  std::optional<CachedMessage> readFromErrorFile(int number);

  std::ostream& out_;
  std::optional<std::string> errorFile_;
  int maxErrors_ = kDefaultMaxErrors;
  int maxWarnings_ = kDefaultMaxWarnings;
  int minDisplay_ = kDefaultMinDisplay;
  int minFail_ = kDefaultMinFail;

  std::vector<std::string> files_;
  SourcePosition position_;

  std::array<int, 4> counts_{};
  bool errorFlag_ = false;
  bool declarationErrorFlag_ = false;
  int highestSeverity_ = 0;

  std::map<int, CachedMessage> cache_;  // only grows

  std::vector<StackedAssist> assists_;
  std::uint64_t nextSerial_ = 0;
  std::optional<std::uint64_t> mark_;
};

}  // namespace varn
