// The generated LR automaton, seen from C++: create it, push one token into
// it, and copy its stacks out and back in. Defined at the end of the
// generated grammar, where the automaton's state and tables are visible.
#pragma once

#include <cstddef>
#include <vector>

#include "compiler/frontend/grammar_values.h"

struct varnyypstate;

namespace varn {

class GrammarContext;

// A copy of the parser's position: the state stack and the value stack.
struct ParserSnapshot {
  std::vector<int> states;
  std::vector<ParserValue> values;
  std::size_t depth() const { return states.empty() ? 0 : states.size() - 1; }
};

namespace engine {

// What pushing one token ended with.
enum PushResult {
  kAccepted = 0,  // the start rule is complete
  kSyntaxError = 1,  // the token cannot be used here
  kOutOfStack = 2,  // the stacks are full
  kNeedMore = 4,  // waiting for the next token
};

// The deepest nesting of grammar symbols the stacks hold.
std::size_t stackLimit();

varnyypstate* create();
void destroy(varnyypstate* state);
PushResult push(varnyypstate* state, int token, const ParserValue& value, GrammarContext& context);
std::size_t depth(const varnyypstate* state);
// The automaton state on top of the stack.
int topState(const varnyypstate* state);
// The bottom of the value stack: an entry's place is its distance from here.
const ParserValue* values(const varnyypstate* state);
// Puts the parser back where the snapshot was taken; the next push continues there.
void restore(varnyypstate* state, const ParserSnapshot& snapshot);

}  // namespace engine
}  // namespace varn
