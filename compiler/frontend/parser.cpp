// Token pushing and syntax-error recovery.
#include "compiler/frontend/parser.h"

#include "compiler/driver/message_tables.h"

namespace varn {

Parser::Parser(Diagnostics& diagnostics, GrammarActions& actions, std::function<void()> onProgramAccepted)
    : diagnostics_(diagnostics),
      context_(diagnostics, actions, std::move(onProgramAccepted)),
      state_(engine::create()) {
  context_.setEngineState(state_);
}

Parser::~Parser() { engine::destroy(state_); }

void Parser::pushToken(int code, const TokenText* value) {
  if (finished_) return;
  if (dropNext_) {
    // This token replaced the offending one and goes too; parsing resumes
    // at the last checkpoint with the token after it.
    dropNext_ = false;
    context_.restoreCheckpoint();
    return;
  }
  const ParserValue token{Item{code, Value{value, nullptr, 0}}, nullptr, EntryRole::Token};
  switch (engine::push(state_, code, token, context_)) {
    case engine::kNeedMore: errorSteps_ = 0; return;
    case engine::kAccepted:
      finished_ = accepted_ = true;
      context_.acceptProgram();
      return;
    case engine::kOutOfStack:
      finished_ = true;
      diagnostics_.issueSystem(kOutOfMemory);  // severity 4: ends the run
      return;
    case engine::kSyntaxError: recover(); return;
  }
}

void Parser::recover() {
  diagnostics_.reportSyntaxError();
  if (++errorSteps_ > kMaxErrorSteps) {
    finished_ = gaveUp_ = true;
    return;
  }
  if (context_.errorInInitialState()) {
    // Nothing of a declaration was read: the next token is tried from here,
    // which is where the last checkpoint stands.
    context_.restoreCheckpoint();
  } else {
    dropNext_ = true;
  }
}

}  // namespace varn
