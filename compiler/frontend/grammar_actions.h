// The tree builder's side of the grammar: one hook per action point (listed in
// grammar_hooks.def). The parser calls the hook with the items of the rule
// read so far and the rule's result slot; this default does nothing, so each
// rule's value stays the value of its first item. The syntax assists, the
// checkpoints and the clearing of the declaration-error flag are the parser's
// and happen whatever a hook does.
#pragma once

#include <string_view>

#include "compiler/frontend/rule_items.h"

namespace varn {

enum class Hook : int {
  none = 0,  // a grammar step without a hook
#define VARN_GRAMMAR_HOOK(name, where) name,
#include "compiler/frontend/grammar_hooks.def"
#undef VARN_GRAMMAR_HOOK
  count
};

// The hook's name and where it runs, for tests and traces.
std::string_view hookName(Hook hook);
std::string_view hookPlace(Hook hook);

class GrammarActions {
 public:
  virtual ~GrammarActions() = default;

  // Calls the hook's function.
  void run(Hook hook, RuleItems& rule);

#define VARN_GRAMMAR_HOOK(name, where) virtual void name(RuleItems& rule);
#include "compiler/frontend/grammar_hooks.def"
#undef VARN_GRAMMAR_HOOK
};

}  // namespace varn
