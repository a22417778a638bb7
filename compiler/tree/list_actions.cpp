// The tree builder's hooks for the list statements and list queries. The list
// is named by the dotted names before the operation keyword (its fullPath);
// the keyword form chosen becomes the node's mode.
#include "compiler/frontend/token_codes.h"
#include "compiler/tree/builder_support.h"
#include "compiler/tree/tree_builder.h"

namespace varn {
namespace {

// The list a rule acts on, and the item of its operation keyword.
struct NamedList {
  CTreeItem* list;
  int keyword;
};

NamedList readList(TreeContext& ctx, const RuleItems& rule) {
  const DottedNames names = readDottedNames(rule, 1);
  return {fullPath(ctx, names.names), names.next};
}

}  // namespace

// list-add -> list-name ADD HEAD list-item / list-name ADD NEXT list-item / list-name AT expression ADD list-item
void TreeBuilder::listAdd(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  const NamedList target = readList(tree_, rule);
  const int k = target.keyword;
  if (rule.kind(k) == kTokenAt) {
    return setResult(rule, tree_.make<CListAdd>(target.list, itemNode(rule, k + 3), itemNode(rule, k + 1), 2));
  }
  const std::int32_t addMode = itemIs(rule, k + 1, kTokenNext) ? 1 : 0;
  setResult(rule, tree_.make<CListAdd>(target.list, itemNode(rule, k + 2), nullptr, addMode));
}

// list-set -> list-name SET list-item AT expression
void TreeBuilder::listSet(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  const NamedList target = readList(tree_, rule);
  const int k = target.keyword;
  CNode* node = tree_.make<CListSet>(target.list, itemNode(rule, k + 1), itemNode(rule, k + 3));
  setResult(rule, openedAt(tree_, node, kTokenSet));
}

// list-replace -> list-name REPLACE [ ALL ] list-item BY list-item
void TreeBuilder::listReplace(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  const NamedList target = readList(tree_, rule);
  const bool all = itemIs(rule, target.keyword + 1, kTokenAll);
  CTreeItem* oldItem = itemNode(rule, target.keyword + (all ? 2 : 1));
  CNode* node = tree_.make<CListReplace>(target.list, oldItem, itemNode(rule, rule.count()), all ? 1 : 0);
  setResult(rule, openedAt(tree_, node, kTokenReplace));
}

// list-delete -> list-name DELETE ( HEAD / LAST / AT expression / ALL list-item / ONE list-item )
void TreeBuilder::listDelete(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  const NamedList target = readList(tree_, rule);
  const int form = target.keyword + 1;
  std::int32_t deleteMode = 0;
  switch (rule.kind(form)) {
    case kTokenLast: deleteMode = 1; break;
    case kTokenAt: deleteMode = 2; break;
    case kTokenAll: deleteMode = 3; break;
    case kTokenOne: deleteMode = 4; break;
    default:  // HEAD
      break;
  }
  CTreeItem* operand = deleteMode >= 2 ? itemNode(rule, form + 1) : nullptr;
  setResult(rule, tree_.make<CListDelete>(target.list, operand, deleteMode));
}

// list-query -> list-name GET ( expression ) / list-name GET INDEX ( list-item ) / list-name SIZE
//             / list-name GET NEXT / list-name CHECK NEXT
void TreeBuilder::listQuery(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  const NamedList target = readList(tree_, rule);
  const int k = target.keyword;
  if (rule.kind(k) == kTokenSize) return setResult(rule, tree_.make<CListGetCount>(target.list));
  if (rule.kind(k) == kTokenCheck) return setResult(rule, tree_.make<CListCheckNext>(target.list));
  if (itemIs(rule, k + 1, kTokenNext)) return setResult(rule, tree_.make<CListGetNext>(target.list));
  CNode* node = itemIs(rule, k + 1, kTokenIndex)
                    ? static_cast<CNode*>(tree_.make<CListGetIndex>(target.list, itemNode(rule, k + 3)))
                    : tree_.make<CListGet>(target.list, itemNode(rule, k + 2));
  node->setOpenPosition(tree_, kTokenGet);
  node->setOpenPosition(tree_, kTokenIdent);
  setResult(rule, node);
}

// list-iterate -> list-name ITER [ INT / STRING ] CALL IDENT
void TreeBuilder::listIterate(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  const NamedList target = readList(tree_, rule);
  const int typed = rule.kind(target.keyword + 1);
  const std::int32_t iterMode = typed == kTokenInt || typed == kTokenString ? 1 : 0;
  CNode* callee = tree_.make<CCall>(tree_.make<CIdent>(itemText(rule, rule.count())), tree_.make<CSequence>(), 0);
  setResult(rule, openedAt(tree_, tree_.make<CListIter>(target.list, callee, iterMode), kTokenIter));
}

// list-item -> value / REF IDENT
void TreeBuilder::listItem(RuleItems& rule) {
  // The REF form is built whatever the error flag; a value is taken as it is.
  if (rule.kind(1) != kTokenRef) return;
  setResult(rule, tree_.make<CRef>(tree_.make<CIdent>(itemText(rule, 2))));
}

}  // namespace varn
