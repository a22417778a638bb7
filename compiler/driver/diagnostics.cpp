// The script diagnostic line, counters and limits, system message lookup and
// the syntax-assist stack.
#include "compiler/driver/diagnostics.h"

#include <algorithm>
#include <fstream>

#include "compiler/driver/run_end.h"

namespace varn {
namespace {

constexpr std::array<const char*, 4> kSeverityWords = {"Note!", "Warning!", "Error!", "Fatal Error!"};

}  // namespace

Diagnostics::Diagnostics(std::ostream& out) : out_(out) {
  // The bottom entry of the assist stack: "Syntax Error.", an error. Never popped.
  assists_.push_back({{0, Severity::Error}, nextSerial_++});
}

int Diagnostics::addFile(std::string name) {
  files_.push_back(std::move(name));
  return static_cast<int>(files_.size()) - 1;
}

const std::string& Diagnostics::fileName(int index) const {
  static const std::string kNoFile = " ";
  if (index < 0 || index >= static_cast<int>(files_.size())) return kNoFile;
  return files_[static_cast<std::size_t>(index)];
}

// "%s: %s At %i %i : %s\n", then the counts and the limits.
void Diagnostics::printLine(const SourcePosition* where, Severity severity, std::string_view text) {
  const SourcePosition& pos = where ? *where : position_;
  out_ << fileName(pos.fileIndex) << ": " << kSeverityWords[static_cast<std::size_t>(severity)] << " At " << pos.line
       << ' ' << pos.column << " : " << text << '\n';

  ++counts_[static_cast<std::size_t>(severity)];
  if (severity == Severity::Error || severity == Severity::Fatal) {
    errorFlag_ = true;
    declarationErrorFlag_ = true;
  }
  if (counts_[static_cast<std::size_t>(Severity::Warning)] >= maxWarnings_) {
    out_ << "Maximim number of warnings of " << maxWarnings_ << " reached. Aborting...\n";
    out_.flush();
    throw RunEnded{1};
  }
  if (counts_[static_cast<std::size_t>(Severity::Error)] >= maxErrors_) {
    out_ << "Maximim number of errors of " << maxErrors_ << " reached. Aborting...\n";
    out_.flush();
    throw RunEnded{2};
  }
}

void Diagnostics::report(Severity severity, std::string_view format, MessageArgs args) {
  printLine(nullptr, severity, formatMessage(format, args));
}

void Diagnostics::reportMessage(Severity severity, int number, MessageArgs args) {
  printLine(nullptr, severity, formatMessage(scriptMessageText(number), args));
}

void Diagnostics::reportAt(const SourcePosition& where, Severity severity, int number, MessageArgs args) {
  printLine(&where, severity, formatMessage(scriptMessageText(number), args));
}

void Diagnostics::reportFormatAt(const SourcePosition& where, Severity severity, std::string_view format,
                                 MessageArgs args) {
  printLine(&where, severity, formatMessage(format, args));
}

void Diagnostics::issueSystem(int number, MessageArgs args) {
  const CachedMessage message = lookUpSystem(number);
  const int severity = message.severity;
  if (severity >= minDisplay_) {
    highestSeverity_ = std::max(highestSeverity_, severity);
    printLine(nullptr, Severity::Error, message.preformatted ? message.text : formatMessage(message.text, args));
  }
  if (severity < 3 && number != kCompilationAborted) return;
  // A fatal message ends the run, also when -min_display hid it: the run
  // cannot go on without what the message was about. 302 itself always ends
  // it, whatever severity an error file gives it.
  if (severity < 5 && number != kCompilationAborted) issueSystem(kCompilationAborted);
  out_.flush();
  throw RunEnded{5};
}

Diagnostics::CachedMessage Diagnostics::lookUpSystem(int number) {
  if (auto cached = cache_.find(number); cached != cache_.end()) return cached->second;
  std::optional<CachedMessage> found;
  if (errorFile_) found = readFromErrorFile(number);
  if (!found) {
    if (auto builtIn = findBuiltInSystemMessage(number)) {
      found = CachedMessage{builtIn->severity, std::string(builtIn->text)};
    }
  }
  if (!found) {
    // The fallback texts name the missing number (and the error file) themselves.
    const SystemMessage fallback = fallbackSystemMessage(number, errorFile_.has_value());
    return {fallback.severity, formatMessage(fallback.text, {number, errorFile_.value_or("")}), true};
  }
  return cache_.emplace(number, std::move(*found)).first->second;
}

// Reads the error file from its start: the first line is skipped; each other
// line is "number severity text", where the text keeps its leading blank and
// its line break, and \n, \t and \<c> are escapes.
std::optional<Diagnostics::CachedMessage> Diagnostics::readFromErrorFile(int number) {
  std::ifstream file(*errorFile_);
  if (!file) {
    const std::string name = *errorFile_;
    errorFile_.reset();  // from now on the built-in table answers
    issueSystem(kCannotOpenErrorFile, {name});
    return std::nullopt;
  }
  std::string line;
  std::getline(file, line);  // the first line is a heading
  std::string text;
  while (std::getline(file, line)) {
    const bool endedByBreak = !file.eof();
    // Read as a text file: a carriage return before the line feed is dropped.
    if (endedByBreak && !line.empty() && line.back() == '\r') line.pop_back();
    std::size_t i = 0;
    auto readNumber = [&](long long& value) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      bool negative = false;
      if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
      const std::size_t start = i;
      value = 0;
      while (i < line.size() && line[i] >= '0' && line[i] <= '9' && value < 1'000'000'000) {
        value = value * 10 + (line[i++] - '0');
      }
      if (negative) value = -value;
      return i > start;
    };
    long long found = 0;
    if (!readNumber(found) || found != number) continue;
    long long severity = 0;
    readNumber(severity);
    text.clear();
    for (; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        const char escaped = line[++i];
        text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
      } else {
        text += line[i];
      }
    }
    if (endedByBreak) text += '\n';
    return CachedMessage{static_cast<int>(std::clamp<long long>(severity, 0, 5)), std::move(text)};
  }
  return std::nullopt;
}

void Diagnostics::pushAssist(int message, Severity severity) {
  assists_.push_back({{message, severity}, nextSerial_++});
}

void Diagnostics::popAssist(int n) {
  for (int i = 0; i < n && assists_.size() > 1; ++i) assists_.pop_back();
}

void Diagnostics::markAssist() { mark_ = assists_.back().serial; }

void Diagnostics::reportSyntaxError() {
  if (!declarationErrorFlag_) {
    const AssistEntry& top = assists_.back().entry;
    reportMessage(top.severity, top.message);
  }
  if (!mark_) return;
  const auto marked =
      std::find_if(assists_.begin(), assists_.end(), [&](const StackedAssist& a) { return a.serial == *mark_; });
  if (marked != assists_.end()) assists_.erase(marked + 1, assists_.end());
}

int Diagnostics::exitStatus() const { return highestSeverity_ < minFail_ ? 0 : highestSeverity_; }

void Diagnostics::finish() const {
  out_.flush();
  throw RunEnded{exitStatus()};
}

}  // namespace varn
