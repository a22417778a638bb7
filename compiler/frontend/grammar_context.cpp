// Rule items, hook calls, assists and checkpoint bookkeeping for the grammar's actions.
#include "compiler/frontend/grammar_context.h"

namespace varn {

GrammarContext::GrammarContext(Diagnostics& diagnostics, GrammarActions& actions,
                               std::function<void()> onProgramAccepted)
    : diagnostics_(diagnostics), actions_(actions), onProgramAccepted_(std::move(onProgramAccepted)) {}

ParserValue GrammarContext::start(Hook hook) {
  RuleItems rule(nullptr, nullptr);
  actions_.run(hook, rule);
  return ParserValue{Item{0, rule.result()}, nullptr, EntryRole::Prefix};
}

ParserValue GrammarContext::mid(Hook hook, const ParserValue* first, const ParserValue* top) {
  RuleItems rule(first, top);
  actions_.run(hook, rule);
  return ParserValue{Item{0, rule.result()}, nullptr, EntryRole::Action};
}

ParserValue GrammarContext::end(int kind, Hook hook, const ParserValue* first, const ParserValue* top) {
  RuleItems rule(first, top);
  actions_.run(hook, rule);
  return ParserValue{Item{kind, rule.result()}, nullptr, EntryRole::Symbol};
}

ParserValue GrammarContext::step(Hook hook, const ParserValue* first, const ParserValue* top) {
  RuleItems rule(first, top);
  actions_.run(hook, rule);
  return ParserValue{Item{0, rule.result()}, rule.appendTo(arena_), EntryRole::Prefix};
}

ParserValue GrammarContext::join(const ParserValue* first, const ParserValue* top) {
  const RuleItems rule(first, top);
  return ParserValue{Item{0, Value{}}, rule.appendTo(arena_), EntryRole::Items};
}

ParserValue GrammarContext::none() const { return ParserValue{Item{0, Value{}}, nullptr, EntryRole::Items}; }

ParserValue GrammarContext::mark() const { return ParserValue{Item{0, Value{}}, nullptr, EntryRole::Marker}; }

void GrammarContext::push(int message) { diagnostics_.pushAssist(message, Severity::Error); }

void GrammarContext::pop(int n) { diagnostics_.popAssist(n); }

void GrammarContext::replace(int message) {
  diagnostics_.popAssist(1);
  diagnostics_.pushAssist(message, Severity::Error);
}

void GrammarContext::clearDeclarationError() { diagnostics_.clearDeclarationErrorFlag(); }

ParserValue GrammarContext::endProgram(const ParserValue* first, const ParserValue* top) {
  program_.assign(first, top + 1);  // runs and values live on; the stack entries may not
  const ParserValue& tail = *top;
  programHasBlocks_ = !(tail.role == EntryRole::Items && tail.run == nullptr);
  return ParserValue{Item{kSymbolProgram, Value{}}, nullptr, EntryRole::Symbol};
}

void GrammarContext::acceptProgram() {
  if (program_.empty()) return;
  RuleItems rule(&program_.front(), &program_.back());
  actions_.run(Hook::program, rule);
  // The tree holds all the program needs: the parser's runs and saved stacks
  // go before the passes run on it.
  program_ = {};
  checkpoint_ = {};
  arena_.release();
  if (onProgramAccepted_) onProgramAccepted_();
}

void GrammarContext::checkpointTaken() {
  diagnostics_.markAssist();
  if (!startDepth_) {
    startDepth_ = checkpoint_.depth();
    startState_ = checkpoint_.states.back();
  }
}

void GrammarContext::noteSyntaxError() {
  if (!state_) return;
  errorDepth_ = engine::depth(state_);
  errorState_ = engine::topState(state_);
}

bool GrammarContext::errorInInitialState() const {
  if (!startDepth_ || errorDepth_ != *startDepth_) return false;
  // At that depth the parser stands either where it starts or after the
  // reduced start rule.
  return errorState_ == startState_ || !programHasBlocks_;
}

}  // namespace varn
