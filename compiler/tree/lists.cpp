// Constructors of the list statements and list queries.
#include "compiler/tree/lists.h"

#include "compiler/tree/tree_context.h"

namespace varn {

// Builds the nodes of the list statements and list queries by storing the list path, the operands
// and the mode integer exactly as the tree builder passes them. No mode is checked against its
// operands here, so the caller must supply a matching pair. Only the two queries that take an
// operand, CListGet and CListGetIndex, call nestOver, and they pass that operand without the list
// path.
CListReplace::CListReplace(TreeContext& ctx, CTreeItem* listPath, CTreeItem* oldElement, CTreeItem* newElement,
                           std::int32_t replaceAll)
    : CNode(ctx, NodeKind::ListReplace), list(listPath), oldItem(oldElement), newItem(newElement), all(replaceAll) {}

CListIter::CListIter(TreeContext& ctx, CTreeItem* listPath, CTreeItem* call, std::int32_t mode)
    : CNode(ctx, NodeKind::ListIter), list(listPath), callee(call), iterMode(mode) {}

CListRewind::CListRewind(TreeContext& ctx, CTreeItem* listPath) : CNode(ctx, NodeKind::ListRewind), list(listPath) {}

CListSet::CListSet(TreeContext& ctx, CTreeItem* listPath, CTreeItem* value, CTreeItem* at)
    : CNode(ctx, NodeKind::ListSet), list(listPath), element(value), position(at) {}

// The value comes before the position, although the AT form is written position first. The
// position is null for modes 0 and 1.
CListAdd::CListAdd(TreeContext& ctx, CTreeItem* listPath, CTreeItem* value, CTreeItem* at, std::int32_t mode)
    : CNode(ctx, NodeKind::ListAdd), list(listPath), element(value), position(at), addMode(mode) {}

// The meaning of the operand follows the mode: null for 0 and 1, a position for 2, an item for 3
// and 4.
CListDelete::CListDelete(TreeContext& ctx, CTreeItem* listPath, CTreeItem* what, std::int32_t mode)
    : CNode(ctx, NodeKind::ListDelete), list(listPath), operand(what), deleteMode(mode) {}

CListEnd::CListEnd(TreeContext& ctx, CTreeItem* listPath) : CNode(ctx, NodeKind::ListEnd), list(listPath) {}

CListGet::CListGet(TreeContext& ctx, CTreeItem* listPath, CTreeItem* at)
    : CNode(ctx, NodeKind::ListGet), list(listPath), position(at) {
  nestOver(ctx, {at});
}

CListGetIndex::CListGetIndex(TreeContext& ctx, CTreeItem* listPath, CTreeItem* value)
    : CNode(ctx, NodeKind::ListGetIndex), list(listPath), element(value) {
  nestOver(ctx, {value});
}

CListGetNext::CListGetNext(TreeContext& ctx, CTreeItem* listPath) : CNode(ctx, NodeKind::ListGetNext), list(listPath) {}

CListCheckNext::CListCheckNext(TreeContext& ctx, CTreeItem* listPath)
    : CNode(ctx, NodeKind::ListCheckNext), list(listPath) {}

CListGetCount::CListGetCount(TreeContext& ctx, CTreeItem* listPath)
    : CNode(ctx, NodeKind::ListGetCount), list(listPath) {}

CListClear::CListClear(TreeContext& ctx, CTreeItem* listPath) : CNode(ctx, NodeKind::ListClear), list(listPath) {}

}  // namespace varn
