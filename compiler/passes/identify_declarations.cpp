// Slot 2, identify, for sequences, declarations and the blocks that hold
// statements: conversations and phrases set the names in view while their
// bodies are identified; declarations with values identify them once.
#include "compiler/passes/identify_pass.h"
#include "compiler/tree/tree.h"

namespace varn {
namespace {

// The phrase, conversation and declarations in view while one block is
// identified. A block can be reached from inside another (a call that a room
// attribute turns up identifies its callee): the inner block sees none of the
// outer one's names (its locals, its internals, the target of a
// change-internals), and the outer block's names come back when it is done.
class BlockScope {
 public:
  explicit BlockScope(TreeContext& tree)
      : tree_(tree),
        phrase_(tree.CurrentPhrase),
        conversation_(tree.CurrentConversation),
        inView_(tree.declarationsInView),
        target_(tree.targetDeclarations) {
    tree_.CurrentPhrase = nullptr;
    tree_.CurrentConversation = nullptr;
    tree_.declarationsInView = nullptr;
    tree_.targetDeclarations = nullptr;
  }
  ~BlockScope() {
    tree_.CurrentPhrase = phrase_;
    tree_.CurrentConversation = conversation_;
    tree_.declarationsInView = inView_;
    tree_.targetDeclarations = target_;
  }
  BlockScope(const BlockScope&) = delete;
  BlockScope& operator=(const BlockScope&) = delete;

 private:
  TreeContext& tree_;
  CPhrase* phrase_;
  CConversation* conversation_;
  CSequence* inView_;
  CSequence* target_;
};

}  // namespace

// --- items without children ---

CTreeItem* CNode::identify(IdentifyPass&) { return this; }
CTreeItem* CSkip::identify(IdentifyPass&) { return this; }
CTreeItem* CUserFunc::identify(IdentifyPass&) { return this; }
CTreeItem* CObject::identify(IdentifyPass&) { return this; }
CTreeItem* CObjectRef::identify(IdentifyPass&) { return this; }
CTreeItem* CExtFlag::identify(IdentifyPass&) { return this; }
CTreeItem* CExtStringFlag::identify(IdentifyPass&) { return this; }
CTreeItem* CFlagArray::identify(IdentifyPass&) { return this; }
CTreeItem* CStringFlagArray::identify(IdentifyPass&) { return this; }
CTreeItem* CExternFlagArray::identify(IdentifyPass&) { return this; }
CTreeItem* CExternStringFlagArray::identify(IdentifyPass&) { return this; }
CTreeItem* CListDcl::identify(IdentifyPass&) { return this; }

// --- sequences ---

CTreeItem* CSequence::identify(IdentifyPass& pass) {
  for (CSequence* cell = this; cell; cell = cell->next) pass.child(cell->item);
  return this;
}

// --- declarations with values ---
// A declaration is reached from its place in the tree and from every use
// that is not a bare name (the assignment a value gives it, say); a flag
// whose value names the flag itself would otherwise lead back to itself.

CTreeItem* CConst::identify(IdentifyPass& pass) {
  if (pass.firstVisit(*this)) pass.child(value);
  return this;
}

CTreeItem* CStringConst::identify(IdentifyPass& pass) {
  if (pass.firstVisit(*this)) pass.child(value);
  return this;
}

CTreeItem* CFlag::identify(IdentifyPass& pass) {
  if (pass.firstVisit(*this)) pass.child(initialValue);
  return this;
}

CTreeItem* CStringFlag::identify(IdentifyPass& pass) {
  if (pass.firstVisit(*this)) pass.child(initialValue);
  return this;
}

// --- blocks ---

CTreeItem* CPhrase::identify(IdentifyPass& pass) {
  if (visited) return this;
  visited = 1;
  BlockScope scope(pass.tree);
  pass.tree.CurrentPhrase = this;
  pass.tree.declarationsInView = declarations;
  pass.direct(body);
  pass.direct(declarations);
  return this;
}

// A conversation is identified once as well: it too can be reached again
// through a call.
CTreeItem* CConversation::identify(IdentifyPass& pass) {
  if (!pass.firstVisit(*this)) return this;
  BlockScope scope(pass.tree);
  pass.tree.declarationsInView = declarations;
  pass.direct(check);
  pass.tree.CurrentConversation = this;
  pass.direct(body);
  pass.direct(declarations);
  return this;
}

CTreeItem* CSection::identify(IdentifyPass& pass) {
  pass.direct(check);
  pass.direct(body);
  return this;
}

CTreeItem* CInitial::identify(IdentifyPass& pass) {
  pass.direct(body);
  return this;
}

CTreeItem* CError::identify(IdentifyPass& pass) {
  pass.direct(body);
  return this;
}

}  // namespace varn
