// Slot 3, simplify, for declarations, blocks, statements and list statements:
// each replaces the fields that may hold foldable expressions by their
// simplified form and returns itself. A conversation is simplified with
// itself as CurrentConversation, so that constant lookups see its locals; a
// phrase is simplified once, however often it is reached.
#include "compiler/passes/simplify_pass.h"
#include "compiler/tree/tree.h"

namespace varn {

// --- declarations ---

CTreeItem* CConst::simplify(SimplifyPass& pass) {
  // With 2 + 3 as its value, the constant ends up holding one CInteg of 5.
  pass.replace(value);
  return this;
}

CTreeItem* CStringConst::simplify(SimplifyPass& pass) {
  pass.replace(value);
  return this;
}

CTreeItem* CFlag::simplify(SimplifyPass& pass) {
  // An initial value that leads back to this flag comes back from the pass unchanged, so the field
  // keeps its expression and the walk ends here.
  pass.replace(initialValue);
  return this;
}

CTreeItem* CStringFlag::simplify(SimplifyPass& pass) {
  pass.replace(initialValue);
  return this;
}

// These declarations have no field to fold here, array bounds having been folded during parsing.
// They must still return this: replace() stores whatever comes back into an untyped field, so a
// null result would drop the node from the tree.
CTreeItem* CFlagArray::simplify(SimplifyPass&) { return this; }
CTreeItem* CStringFlagArray::simplify(SimplifyPass&) { return this; }
CTreeItem* CExternFlagArray::simplify(SimplifyPass&) { return this; }
CTreeItem* CExternStringFlagArray::simplify(SimplifyPass&) { return this; }
CTreeItem* CExtFlag::simplify(SimplifyPass&) { return this; }
CTreeItem* CExtStringFlag::simplify(SimplifyPass&) { return this; }
CTreeItem* CUserFunc::simplify(SimplifyPass&) { return this; }
CTreeItem* CObject::simplify(SimplifyPass&) { return this; }
CTreeItem* CObjectRef::simplify(SimplifyPass&) { return this; }
CTreeItem* CListDcl::simplify(SimplifyPass&) { return this; }

CTreeItem* CConversation::simplify(SimplifyPass& pass) {
  // The check is simplified before the switch below, so its lookups still run with the surrounding
  // conversation as the current one, not with this one's locals.
  pass.replace(check);
  // The previous value is kept and put back at the end, so that whatever is simplified next looks
  // names up where it did before. A return added between the two assignments would leave this
  // conversation current for code outside it.
  CConversation* const outer = pass.tree.CurrentConversation;
  pass.tree.CurrentConversation = this;
  pass.replace(body);
  pass.replace(declarations);
  pass.tree.CurrentConversation = outer;
  return this;
}

CTreeItem* CPhrase::simplify(SimplifyPass& pass) {
  // The mark is set before the body is entered and, unlike the marks of enter() and leave(), is
  // not taken back. A phrase met again inside its own body therefore returns at once, even though
  // its fields may not all be folded yet. The caller gets the same node either way.
  if (!pass.firstVisit(this)) return this;
  pass.replace(body);
  pass.replace(declarations);
  return this;
}

// --- blocks ---

CTreeItem* CSection::simplify(SimplifyPass& pass) {
  // Both fields are CSequence pointers, so replace() stores a result only if it is a CSequence
  // too; with any other result, null included, the old sequence stays in place.
  pass.replace(check);
  pass.replace(body);
  return this;
}

CTreeItem* CInitial::simplify(SimplifyPass& pass) {
  pass.replace(body);
  return this;
}

CTreeItem* CError::simplify(SimplifyPass& pass) {
  pass.replace(body);
  return this;
}

CTreeItem* CIf::simplify(SimplifyPass& pass) {
  // The condition is an untyped CTreeItem field, so it takes whatever node simplification returns,
  // also one of another class.
  pass.replace(condition);
  // The ELSE part goes before the THEN part, so effects on the pass, such as noting a shared
  // division as reported, come from the ELSE part first.
  pass.replace(elsePart);
  pass.replace(thenPart);
  return this;
}

CTreeItem* CSwitch::simplify(SimplifyPass& pass) {
  pass.replace(selector);
  pass.replace(cases);
  pass.replace(elsePart);
  return this;
}

CTreeItem* CWhen::simplify(SimplifyPass& pass) {
  pass.replace(values);
  pass.replace(body);
  return this;
}

CTreeItem* CFor::simplify(SimplifyPass& pass) {
  // An absent initial value needs no test, as replace() leaves a null field null. The loop
  // variable, which may be absent too, is not passed to the pass.
  pass.replace(initialValue);
  pass.replace(condition);
  pass.replace(step);
  pass.replace(body);
  return this;
}

// --- statements ---

CTreeItem* CReturn::simplify(SimplifyPass& pass) {
  pass.replace(value);
  return this;
}

CTreeItem* CAssing::simplify(SimplifyPass& pass) {
  // Evaluation can turn an identifier into the integer its declaration holds, so a target put
  // through replace() could stop being something to assign to.
  pass.replace(value);  // the target is not simplified
  return this;
}

CTreeItem* CPrintPhrase::simplify(SimplifyPass& pass) {
  // An addition that involves strings folds to a CConcat, so the field may point to a different
  // node afterwards.
  pass.replace(text);
  return this;
}

CTreeItem* CChoiceInfo::simplify(SimplifyPass& pass) {
  pass.replace(text);
  return this;
}

CTreeItem* CUserCh::simplify(SimplifyPass& pass) {
  pass.replace(text);
  pass.replace(value);
  return this;
}

CTreeItem* CThrow::simplify(SimplifyPass& pass) {
  pass.replace(event);
  return this;
}

CTreeItem* CClearEvent::simplify(SimplifyPass& pass) {
  pass.replace(event);
  return this;
}

CTreeItem* COnEvent::simplify(SimplifyPass& pass) {
  // The four fields are independent of each other, and each one that is null stays null.
  pass.replace(event);
  pass.replace(action);
  pass.replace(count);
  pass.replace(index);
  return this;
}

CTreeItem* CSolve::simplify(SimplifyPass& pass) {
  pass.replace(first);
  pass.replace(second);
  return this;
}

CTreeItem* CCall::simplify(SimplifyPass& pass) {
  pass.replace(arguments);
  return this;
}

CTreeItem* CCallMethod::simplify(SimplifyPass& pass) {
  pass.replace(arguments);
  return this;
}

CTreeItem* CChInt::simplify(SimplifyPass& pass) {
  pass.replace(arguments);
  return this;
}

CTreeItem* CSimpleChInt::simplify(SimplifyPass& pass) {
  pass.replace(value);
  return this;
}

CTreeItem* CAddAttribute::simplify(SimplifyPass& pass) {
  pass.replace(value);
  return this;
}

CTreeItem* CSetAttribute::simplify(SimplifyPass& pass) {
  pass.replace(value);
  return this;
}

CTreeItem* CAddMethod::simplify(SimplifyPass& pass) {
  // The function can lead to a phrase that is also reached from its place in the tree, even to the
  // phrase this statement belongs to. CPhrase::simplify then returns on the second arrival, which
  // keeps the walk finite.
  pass.replace(function);
  return this;
}

CTreeItem* CRoomCheck::simplify(SimplifyPass& pass) {
  pass.replace(condition);
  return this;
}

CTreeItem* CRoomSetAttribute::simplify(SimplifyPass& pass) {
  pass.replace(room);
  pass.replace(value);
  return this;
}

// Nothing in these statements is handed to the pass. An expression field added to one of them
// would stay unfolded until it gets a replace() call here.
CTreeItem* CDelAttribute::simplify(SimplifyPass&) { return this; }
CTreeItem* CDelMethod::simplify(SimplifyPass&) { return this; }
CTreeItem* CCopyObject::simplify(SimplifyPass&) { return this; }
CTreeItem* CCopyMethod::simplify(SimplifyPass&) { return this; }
CTreeItem* CDisable::simplify(SimplifyPass&) { return this; }
CTreeItem* CEnable::simplify(SimplifyPass&) { return this; }
CTreeItem* CEnterRoom::simplify(SimplifyPass&) { return this; }

// --- list statements ---

CTreeItem* CListAdd::simplify(SimplifyPass& pass) {
  // The element and the position are folded separately, so a constant position is reduced even
  // when the element is not.
  pass.replace(element);
  pass.replace(position);
  return this;
}

CTreeItem* CListReplace::simplify(SimplifyPass& pass) {
  pass.replace(oldItem);
  pass.replace(newItem);
  return this;
}

CTreeItem* CListSet::simplify(SimplifyPass& pass) {
  pass.replace(element);
  pass.replace(position);
  return this;
}

CTreeItem* CListDelete::simplify(SimplifyPass& pass) {
  pass.replace(operand);
  return this;
}

CTreeItem* CListGet::simplify(SimplifyPass& pass) {
  pass.replace(position);
  return this;
}

CTreeItem* CListGetIndex::simplify(SimplifyPass& pass) {
  pass.replace(element);
  return this;
}

// These list operations pass no operand to the pass and return themselves, so their place in the
// enclosing sequence is kept.
CTreeItem* CListIter::simplify(SimplifyPass&) { return this; }
CTreeItem* CListRewind::simplify(SimplifyPass&) { return this; }
CTreeItem* CListClear::simplify(SimplifyPass&) { return this; }
CTreeItem* CListEnd::simplify(SimplifyPass&) { return this; }
CTreeItem* CListGetCount::simplify(SimplifyPass&) { return this; }
CTreeItem* CListGetNext::simplify(SimplifyPass&) { return this; }
CTreeItem* CListCheckNext::simplify(SimplifyPass&) { return this; }

}  // namespace varn
