// The state simplification carries while it folds the tree, and the constant
// evaluation it shares with the tree builder (array bounds are folded while
// the script is parsed). After identification the tree is a graph: the pass
// follows a shared node only when it is not already being simplified further
// up, so a cycle (a phrase that adds itself as a method, a flag whose initial
// value reads the flag) ends instead of recursing without end.
#pragma once

#include <type_traits>

#include "compiler/tree/nodes.h"
#include "compiler/tree/pointer_set.h"

namespace varn {

class CDiv;
class CPhrase;

class SimplifyPass {
 public:
  explicit SimplifyPass(TreeContext& treeContext) : tree(treeContext) {}
  SimplifyPass(const SimplifyPass&) = delete;
  SimplifyPass& operator=(const SimplifyPass&) = delete;

  // What simplify() returns for item; null stays null, and an item that is
  // already being simplified further up (a cycle) stays as it is.
  CTreeItem* simplify(CTreeItem* item);

  // Replaces field by its simplify() result. A typed field (a sequence, a
  // node) keeps its value unless the result has the field's type.
  template <class T>
  void replace(T*& field) {
    CTreeItem* result = simplify(field);
    if constexpr (std::is_same_v<T, CTreeItem>) {
      field = result;
    } else if (auto* typed = dynamic_cast<T*>(result)) {
      field = typed;
    }
  }

  // Marks item as being simplified; false when it already is (a cycle).
  bool enter(CTreeItem* item) { return active_.insert(item); }
  void leave(CTreeItem* item) { active_.erase(item); }

  // True the first time a phrase is met: a phrase is simplified once, also
  // when it is reached from its place in the tree and as an object's method.
  bool firstVisit(CPhrase* phrase) { return simplifiedPhrases_.insert(phrase); }

  // True the first time a division that cannot be folded is met, so that a
  // division shared by several uses of a constant is reported once.
  bool firstReport(CDiv* division) { return reportedDivisions_.insert(division); }

  TreeContext& tree;

 private:
  // Flat sets: every visited item enters and leaves active_ once.
  PointerSet<CTreeItem> active_;
  PointerSet<CPhrase> simplifiedPhrases_;
  PointerSet<CDiv> reportedDivisions_;
};

// The constant evaluation: an integer stays; a constant gives its value; the
// four arithmetic classes are folded (their operands replaced by their own
// evaluation, a new CInteg when both are integers, a CConcat for an addition
// that involves strings); an identifier gives the integer its declaration
// holds. Anything else is returned as it is.
CTreeItem* evaluate(SimplifyPass& pass, CTreeItem* item);

// Simplifies ProgramTree, ExternReadTree and ExternWriteTree, in this order.
void simplifyProgram(TreeContext& tree);

}  // namespace varn
