// The parser: takes one token at a time from the lexer, runs the generated LR
// automaton with the grammar's actions, and recovers from syntax errors by
// going back to the last checkpoint. It gives up after more than 30 error
// steps in a row; the start rule's action runs the phase sequence.
#pragma once

#include <functional>

#include "compiler/driver/diagnostics.h"
#include "compiler/frontend/grammar_context.h"
#include "compiler/frontend/token_sink.h"

namespace varn {

class Parser final : public TokenSink {
 public:
  // More error steps in a row than this make the parser give up.
  static constexpr int kMaxErrorSteps = 30;

  Parser(Diagnostics& diagnostics, GrammarActions& actions, std::function<void()> onProgramAccepted);
  ~Parser() override;
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  void pushToken(int code, const TokenText* value) override;
  bool finished() const override { return finished_; }

  bool accepted() const { return accepted_; }
  bool gaveUp() const { return gaveUp_; }
  // Cells of rule items made so far (they live until the compilation ends).
  std::size_t itemCells() const { return context_.arena().cellCount(); }
  // The most cells in use at once: cells no run reaches any more are reused.
  std::size_t peakItemCells() const { return context_.arena().peakCells(); }

 private:
  void recover();

  Diagnostics& diagnostics_;
  GrammarContext context_;
  varnyypstate* state_;
  int errorSteps_ = 0;
  bool dropNext_ = false;  // the token after an error is dropped, then the checkpoint restored
  bool finished_ = false;
  bool accepted_ = false;
  bool gaveUp_ = false;
};

}  // namespace varn
