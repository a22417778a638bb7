// Slot 2, identify, for values, expressions, conditions and the list
// statements and queries, with the reference and list element checks.
#include "compiler/passes/identify_pass.h"
#include "compiler/tree/tree.h"

namespace varn {

// --- leaves ---
// An identifier returns itself: its parent replaces it through the child rule
// (CSpecialIdent shares this).

CTreeItem* CIdent::identify(IdentifyPass&) { return this; }
CTreeItem* CInteg::identify(IdentifyPass&) { return this; }
CTreeItem* CString::identify(IdentifyPass&) { return this; }

// --- two operands ---

#define VARN_IDENTIFY_BOTH_SIDES(Class, first, second) \
  CTreeItem* Class::identify(IdentifyPass& pass) {     \
    pass.child(first);                                 \
    pass.child(second);                                \
    return this;                                       \
  }

VARN_IDENTIFY_BOTH_SIDES(CAdd, left, right)
VARN_IDENTIFY_BOTH_SIDES(CSub, left, right)
VARN_IDENTIFY_BOTH_SIDES(CMul, left, right)
VARN_IDENTIFY_BOTH_SIDES(CDiv, left, right)
VARN_IDENTIFY_BOTH_SIDES(CConcat, left, right)
VARN_IDENTIFY_BOTH_SIDES(CAnd, left, right)
VARN_IDENTIFY_BOTH_SIDES(COr, left, right)
VARN_IDENTIFY_BOTH_SIDES(CEqual, left, right)
VARN_IDENTIFY_BOTH_SIDES(CGreater, left, right)
VARN_IDENTIFY_BOTH_SIDES(CLess, left, right)
VARN_IDENTIFY_BOTH_SIDES(CRange, low, high)

#undef VARN_IDENTIFY_BOTH_SIDES

// --- one operand ---

CTreeItem* CNot::identify(IdentifyPass& pass) {
  pass.child(operand);
  return this;
}

CTreeItem* CIs::identify(IdentifyPass& pass) {
  pass.child(operand);
  return this;
}

CTreeItem* CEvaluateRoomName::identify(IdentifyPass& pass) {
  pass.child(operand);
  return this;
}

CTreeItem* CIn::identify(IdentifyPass& pass) {
  pass.child(value);
  pass.direct(set);
  return this;
}

// The array is the declaration already: the tree builder found it.
CTreeItem* CSlice::identify(IdentifyPass& pass) {
  pass.child(index);
  return this;
}

CTreeItem* CStringSlice::identify(IdentifyPass& pass) {
  pass.child(index);
  return this;
}

CTreeItem* CEvent::identify(IdentifyPass& pass) {
  pass.child(expression);
  return this;
}

CTreeItem* CRef::identify(IdentifyPass& pass) {
  pass.child(target);
  pass.checkReference(*this, target);
  return this;
}

// --- attributes ---

// An attribute of a room that the room declares is that declaration.
CTreeItem* CGetAttribute::identify(IdentifyPass& pass) {
  if (CTreeItem* declaration = pass.roomMember(object, attribute)) return declaration;
  return this;
}

CTreeItem* CHasAttribute::identify(IdentifyPass& pass) {
  pass.child(object);
  return this;
}

CTreeItem* CRoomGetAttribute::identify(IdentifyPass& pass) {
  pass.direct(room);
  return this;
}

// --- list statements ---
// An object or a list goes into a list only by reference.

CTreeItem* CListAdd::identify(IdentifyPass& pass) {
  pass.child(element);
  pass.child(position);
  pass.child(list);
  pass.checkListElement(*this, list, element);
  return this;
}

CTreeItem* CListReplace::identify(IdentifyPass& pass) {
  pass.child(oldItem);
  pass.child(newItem);
  pass.child(list);
  pass.checkListElement(*this, list, oldItem);
  // The new item enters the list: it is held to the same rule.
  pass.checkListElement(*this, list, newItem);
  return this;
}

CTreeItem* CListSet::identify(IdentifyPass& pass) {
  pass.child(element);
  pass.child(position);
  pass.child(list);
  pass.checkListElement(*this, list, element);
  return this;
}

CTreeItem* CListDelete::identify(IdentifyPass& pass) {
  pass.child(operand);
  pass.child(list);
  return this;
}

CTreeItem* CListGet::identify(IdentifyPass& pass) {
  pass.child(position);
  pass.child(list);
  return this;
}

CTreeItem* CListGetIndex::identify(IdentifyPass& pass) {
  pass.child(element);
  pass.child(list);
  return this;
}

CTreeItem* CListIter::identify(IdentifyPass& pass) {
  pass.child(list);
  pass.child(callee);
  return this;
}

#define VARN_IDENTIFY_LIST_ONLY(Class)             \
  CTreeItem* Class::identify(IdentifyPass& pass) { \
    pass.child(list);                              \
    return this;                                   \
  }

VARN_IDENTIFY_LIST_ONLY(CListRewind)
VARN_IDENTIFY_LIST_ONLY(CListClear)
VARN_IDENTIFY_LIST_ONLY(CListEnd)
VARN_IDENTIFY_LIST_ONLY(CListGetCount)
VARN_IDENTIFY_LIST_ONLY(CListGetNext)
VARN_IDENTIFY_LIST_ONLY(CListCheckNext)

#undef VARN_IDENTIFY_LIST_ONLY

}  // namespace varn
