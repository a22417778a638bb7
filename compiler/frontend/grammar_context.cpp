// Rule items, hook calls, assists and checkpoint bookkeeping for the grammar's actions.
#include "compiler/frontend/grammar_context.h"

#include <algorithm>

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
  const ParserValue symbol{Item{kind, rule.result()}, nullptr, EntryRole::Symbol};
  freeCellsAbove(first);
  return symbol;
}

ParserValue GrammarContext::step(Hook hook, const ParserValue* first, const ParserValue* top, bool checkpointFollows) {
  RuleItems rule(first, top);
  actions_.run(hook, rule);
  if (checkpointFollows) freeCheckpointCells();
  const ItemCell* run = rule.appendTo(arena_);
  noteRun(first, run);
  return ParserValue{Item{0, rule.result()}, run, EntryRole::Prefix};
}

ParserValue GrammarContext::join(const ParserValue* first, const ParserValue* top) {
  const RuleItems rule(first, top);
  const ItemCell* run = rule.appendTo(arena_);
  noteRun(first, run);
  return ParserValue{Item{0, Value{}}, run, EntryRole::Items};
}

// Cells are only ever appended, and a run made later stands higher on the
// stack than every run made before it: a run's newest cell is newer than
// those of all runs below it. So once a rule is reduced to a symbol, every
// cell made after the newest cell of the highest run below the rule is
// garbage (the rule's own runs, those of the rules it consumed), unless the
// checkpoint or the reduced start rule still reaches it. Giving those back
// keeps the arena at the size of the runs still open, not of the program.
void GrammarContext::noteRun(const ParserValue* first, const ItemCell* run) {
  const std::size_t place = placeOf(first);
  while (!runs_.empty() && runs_.back().place >= place) runs_.pop_back();
  if (run) runs_.push_back({place, run->slot});
}

void GrammarContext::freeCellsAbove(const ParserValue* first) {
  const std::size_t place = placeOf(first);
  while (!runs_.empty() && runs_.back().place >= place) runs_.pop_back();
  if (!program_.empty()) return;  // the reduced start rule's runs are read when the input ends
  std::size_t keep = checkpointCells_;
  if (!runs_.empty()) keep = std::max(keep, runs_.back().newest + 1);
  arena_.shrinkTo(keep);
}

// Cells the last checkpoint held on to for the rules it would go back into
// (inner runs of the declaration just read) are free once a new checkpoint
// replaces it: only the runs on the stack stay, the newest of them on top.
void GrammarContext::freeCheckpointCells() {
  if (!program_.empty()) return;
  arena_.shrinkTo(runs_.empty() ? 0 : runs_.back().newest + 1);
}

void GrammarContext::restoreCheckpoint() {
  engine::restore(state_, checkpoint_);
  if (checkpoint_.states.empty()) return;  // none taken yet: the stacks stay as they are
  runs_.clear();
  for (std::size_t place = 0; place < checkpoint_.values.size(); ++place) {
    const ParserValue& entry = checkpoint_.values[place];
    const bool hasRun = entry.role == EntryRole::Items || entry.role == EntryRole::Prefix;
    if (hasRun && entry.run) runs_.push_back({place, entry.run->slot});
  }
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
  runs_ = {};
  arena_.release();
  if (onProgramAccepted_) onProgramAccepted_();
}

void GrammarContext::checkpointTaken() {
  checkpointCells_ = arena_.size();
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
