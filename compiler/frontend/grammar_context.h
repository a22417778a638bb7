// What the grammar's actions work with: building the items of rules, calling
// the tree builder's hooks, the syntax-assist operations, checkpoints, and the
// start rule's callback. One per parser; the generated parser receives it as
// its parameter.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "compiler/driver/diagnostics.h"
#include "compiler/frontend/grammar_actions.h"
#include "compiler/frontend/grammar_values.h"
#include "compiler/frontend/parser_engine.h"

namespace varn {

class GrammarContext {
 public:
  GrammarContext(Diagnostics& diagnostics, GrammarActions& actions, std::function<void()> onProgramAccepted);

  // --- rule items and hooks (see the action helpers in the grammar) ---
  ParserValue start(Hook hook);
  ParserValue mid(Hook hook, const ParserValue* first, const ParserValue* top);
  ParserValue end(int kind, Hook hook, const ParserValue* first, const ParserValue* top);
  // `checkpointFollows`: a checkpoint is taken right after, so the last
  // one no longer counts once the hook has run.
  ParserValue step(Hook hook, const ParserValue* first, const ParserValue* top, bool checkpointFollows = false);
  ParserValue join(const ParserValue* first, const ParserValue* top);
  ParserValue none() const;
  ParserValue mark() const;

  // --- syntax assists; every entry has severity 2 ---
  void push(int message);
  void pop(int n = 1);
  void replace(int message);
  void clearDeclarationError();

  // The start rule has been reduced. Its action waits for the end of input:
  // the automaton may reduce the start rule before it has read the next
  // token, or on a token it then finds wrong.
  ParserValue endProgram(const ParserValue* first, const ParserValue* top);
  // The end of input has completed the program: runs the start rule's
  // action, which runs the phase sequence.
  void acceptProgram();

  // --- checkpoints and errors, used by the engine ---
  ParserSnapshot& checkpointSlot() { return checkpoint_; }
  // The engine has written a checkpoint: the assist stack's mark follows it.
  void checkpointTaken();
  const ParserSnapshot& lastCheckpoint() const { return checkpoint_; }
  // Puts the parser back at the last checkpoint.
  void restoreCheckpoint();

  // Called by the engine when a token cannot be used, before the automaton
  // unwinds: remembers where the parser stood.
  void noteSyntaxError();
  // True when the error came while the parser stood where it starts: between
  // top-level declarations, nothing of a declaration read yet. The automaton
  // may have reduced the start rule on the bad token; that still counts as
  // the start unless the rule had read an INITIAL or ERROR block.
  bool errorInInitialState() const;

  void setEngineState(varnyypstate* state) {
    state_ = state;
    stackBottom_ = engine::values(state);
  }
  ItemArena& arena() { return arena_; }
  const ItemArena& arena() const { return arena_; }
  Diagnostics& diagnostics() { return diagnostics_; }

 private:
  // A stack entry holding a run: its place on the stack and the slot of the
  // run's newest cell. Kept for the entries that may still be on the stack,
  // lowest first; entries gone from it only make fewer cells free.
  struct RunEntry {
    std::size_t place;
    std::size_t newest;
  };

  std::size_t placeOf(const ParserValue* entry) const { return static_cast<std::size_t>(entry - stackBottom_); }
  void noteRun(const ParserValue* first, const ItemCell* run);
  void freeCellsAbove(const ParserValue* first);
  void freeCheckpointCells();

  Diagnostics& diagnostics_;
  GrammarActions& actions_;
  std::function<void()> onProgramAccepted_;
  ItemArena arena_;
  varnyypstate* state_ = nullptr;
  const ParserValue* stackBottom_ = nullptr;  // the value stack never moves (see the grammar)
  ParserSnapshot checkpoint_;
  std::size_t checkpointCells_ = 0;  // arena cells in use when the checkpoint was taken
  std::vector<RunEntry> runs_;
  std::size_t errorDepth_ = 0;
  int errorState_ = -1;
  bool programHasBlocks_ = false;  // the last reduced start rule read an INITIAL or ERROR block
  std::vector<ParserValue> program_;  // the start rule's entries, kept for its action
  std::optional<std::size_t> startDepth_;  // depth of the first checkpoint, taken at the program's start
  int startState_ = -1;  // and its top state
};

}  // namespace varn
