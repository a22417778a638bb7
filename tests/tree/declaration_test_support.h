// Runs for the declaration-action tests: a whole compilation through the
// driver, kept alive so its tree can be inspected, and a build of the tree
// alone in which a few simple expressions and statements are made by a stand-in
// where the statement and expression hooks leave no node. Both run in the
// scratch directory of the test, where the compiler writes its files.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/driver/compilation.h"
#include "compiler/driver/settings.h"
#include "compiler/frontend/front_end.h"
#include "compiler/tree/tree.h"
#include "compiler/tree/tree_builder.h"

namespace varn::test {

// A whole compilation of "prog.a" holding `source`, run by the driver.
struct CompiledScript {
  std::ostringstream out;
  Compilation compilation{out};
  int status = 0;

  TreeContext& tree() { return compilation.tree(); }
  std::string output() const { return out.str(); }
};
std::unique_ptr<CompiledScript> compileScript(const std::string& source, std::vector<std::string> extraArgs = {});

// Every hook goes to the tree builder first. Where the builder leaves an
// expression, value, condition or assignment with the value of its first item
// (and no error has been reported), this builds the forms the tests use:
// NUMBER, IDENT, the four arithmetic operators, parentheses, a string literal,
// value == value, and name = value. So
// the declaration actions meet real values whether or not the statement hooks
// are part of the build; where those hooks build the node, they win.
class StandInActions final : public GrammarActions {
 public:
  StandInActions(TreeBuilder& builder, TreeContext& tree) : builder_(builder), tree_(tree) {}

#define VARN_GRAMMAR_HOOK(name, where)  \
  void name(RuleItems& rule) override { \
    builder_.name(rule);                \
    standIn(Hook::name, rule);          \
  }
#include "compiler/frontend/grammar_hooks.def"
#undef VARN_GRAMMAR_HOOK

 private:
  void standIn(Hook hook, RuleItems& rule);

  TreeBuilder& builder_;
  TreeContext& tree_;
};

// Lexing, parsing and tree building of "prog.a" holding `source`, set up as
// the driver does (predeclared names, the "UserFunc.Inc" writer), without the
// command line and the phase sequence.
struct BuiltTree {
  std::ostringstream out;
  Diagnostics diagnostics{out};
  CompilationSettings settings;
  RecordedPositions positions;
  TreeContext tree{diagnostics, positions};
  TreeBuilder builder{tree};
  StandInActions actions{builder, tree};
  std::unique_ptr<FrontEnd> frontEnd;
  bool accepted = false;

  std::string output() const { return out.str(); }
  int warnings() const { return diagnostics.count(Severity::Warning); }
};
std::unique_ptr<BuiltTree> buildTree(const std::string& source);

}  // namespace varn::test
