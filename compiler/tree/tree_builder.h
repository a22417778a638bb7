// The tree builder: the grammar's action hooks, filled in. Each hook reads the
// items of its rule, builds nodes in the tree context, registers and numbers
// declarations, and sets the rule's result. Hooks for program structure and
// declarations live in declaration_actions.cpp, those for statements,
// conditions and expressions in statement_actions.cpp.
#pragma once

#include "compiler/frontend/grammar_actions.h"
#include "compiler/tree/tree_context.h"

namespace varn {

class TreeBuilder final : public GrammarActions {
 public:
  explicit TreeBuilder(TreeContext& tree) : tree_(tree) {}

  // ------------------------------------------------------------------
  // Program structure and declarations (declaration_actions.cpp)
  // ------------------------------------------------------------------




  // ------------------------------------------------------------------
  // Statements, conditions and expressions (statement_actions.cpp)
  // ------------------------------------------------------------------




  // ------------------------------------------------------------------

 private:
  TreeContext& tree_;
};

}  // namespace varn
