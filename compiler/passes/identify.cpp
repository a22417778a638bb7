// Slot 2, identify: name resolution and type checks for every tree item.
// Identification comes with its own pass; until then every item stays in
// its place.

#include "compiler/tree/tree.h"

namespace varn {

// Gives every class listed here an identify that returns the item itself and does nothing else.
// The pass argument has no name and is not used, so no name is looked up, no check is made and no
// state changes. No call goes on to a child, so the tree keeps its shape, and calls can be
// repeated or made in any order.
CTreeItem* CNode::identify(IdentifyPass&) { return this; }
// Neither the cell's item nor the next cell is visited: for a sequence of three items, one call on
// the first cell returns that cell and touches none of the three.
CTreeItem* CSequence::identify(IdentifyPass&) { return this; }
CTreeItem* CSkip::identify(IdentifyPass&) { return this; }
CTreeItem* CConst::identify(IdentifyPass&) { return this; }
CTreeItem* CStringConst::identify(IdentifyPass&) { return this; }
// The initial value is not followed, so a flag whose value reads the flag itself cannot lead back
// here, and no record of earlier visits is needed.
CTreeItem* CFlag::identify(IdentifyPass&) { return this; }
CTreeItem* CFlagArray::identify(IdentifyPass&) { return this; }
CTreeItem* CStringFlag::identify(IdentifyPass&) { return this; }
CTreeItem* CExtFlag::identify(IdentifyPass&) { return this; }
CTreeItem* CUserFunc::identify(IdentifyPass&) { return this; }
CTreeItem* CConversation::identify(IdentifyPass&) { return this; }
// The visited mark is not set, and the current phrase and the declarations in view stay as they
// were.
CTreeItem* CPhrase::identify(IdentifyPass&) { return this; }
CTreeItem* CInitial::identify(IdentifyPass&) { return this; }
CTreeItem* CError::identify(IdentifyPass&) { return this; }
CTreeItem* CIf::identify(IdentifyPass&) { return this; }
CTreeItem* CSwitch::identify(IdentifyPass&) { return this; }
CTreeItem* CWhen::identify(IdentifyPass&) { return this; }
CTreeItem* CReturn::identify(IdentifyPass&) { return this; }
CTreeItem* CChInt::identify(IdentifyPass&) { return this; }
CTreeItem* CSimpleChInt::identify(IdentifyPass&) { return this; }
// The result is the identifier, not the declaration it names, so a parent that stores the result
// still holds a bare name.
CTreeItem* CIdent::identify(IdentifyPass&) { return this; }
CTreeItem* CPrintPhrase::identify(IdentifyPass&) { return this; }
CTreeItem* CUserCh::identify(IdentifyPass&) { return this; }
CTreeItem* CSolve::identify(IdentifyPass&) { return this; }
CTreeItem* CAssing::identify(IdentifyPass&) { return this; }
CTreeItem* CCall::identify(IdentifyPass&) { return this; }
// A number has no children, so returning the node is all there is to do.
CTreeItem* CInteg::identify(IdentifyPass&) { return this; }
// Neither operand is visited here or in the other operators, so an identifier on either side stays
// an identifier.
CTreeItem* CMul::identify(IdentifyPass&) { return this; }
CTreeItem* CDiv::identify(IdentifyPass&) { return this; }
CTreeItem* CAdd::identify(IdentifyPass&) { return this; }
CTreeItem* CSub::identify(IdentifyPass&) { return this; }
CTreeItem* CString::identify(IdentifyPass&) { return this; }
CTreeItem* CConcat::identify(IdentifyPass&) { return this; }
CTreeItem* CAnd::identify(IdentifyPass&) { return this; }
CTreeItem* COr::identify(IdentifyPass&) { return this; }
CTreeItem* CNot::identify(IdentifyPass&) { return this; }
CTreeItem* CEqual::identify(IdentifyPass&) { return this; }
CTreeItem* CGreater::identify(IdentifyPass&) { return this; }
CTreeItem* CLess::identify(IdentifyPass&) { return this; }
CTreeItem* CIn::identify(IdentifyPass&) { return this; }
CTreeItem* CRange::identify(IdentifyPass&) { return this; }
// The index expression is left as it is.
CTreeItem* CSlice::identify(IdentifyPass&) { return this; }
CTreeItem* CChoiceInfo::identify(IdentifyPass&) { return this; }
CTreeItem* CFor::identify(IdentifyPass&) { return this; }
CTreeItem* CStringFlagArray::identify(IdentifyPass&) { return this; }
CTreeItem* CStringSlice::identify(IdentifyPass&) { return this; }
CTreeItem* CSection::identify(IdentifyPass&) { return this; }
CTreeItem* CObject::identify(IdentifyPass&) { return this; }
CTreeItem* CAddAttribute::identify(IdentifyPass&) { return this; }
CTreeItem* CSetAttribute::identify(IdentifyPass&) { return this; }
// Returns the attribute node even when the object is a room that declares the attribute.
CTreeItem* CGetAttribute::identify(IdentifyPass&) { return this; }
CTreeItem* CHasAttribute::identify(IdentifyPass&) { return this; }
CTreeItem* CDelAttribute::identify(IdentifyPass&) { return this; }
CTreeItem* CCopyObject::identify(IdentifyPass&) { return this; }
CTreeItem* CDisable::identify(IdentifyPass&) { return this; }
CTreeItem* CEnable::identify(IdentifyPass&) { return this; }
CTreeItem* CThrow::identify(IdentifyPass&) { return this; }
CTreeItem* CEvent::identify(IdentifyPass&) { return this; }
CTreeItem* COnEvent::identify(IdentifyPass&) { return this; }
CTreeItem* CExternFlagArray::identify(IdentifyPass&) { return this; }
CTreeItem* CListDcl::identify(IdentifyPass&) { return this; }
// The old and new items are not compared with the kind of list, and the same goes for the other
// list statements.
CTreeItem* CListReplace::identify(IdentifyPass&) { return this; }
CTreeItem* CListIter::identify(IdentifyPass&) { return this; }
CTreeItem* CListRewind::identify(IdentifyPass&) { return this; }
CTreeItem* CListSet::identify(IdentifyPass&) { return this; }
CTreeItem* CListAdd::identify(IdentifyPass&) { return this; }
CTreeItem* CListDelete::identify(IdentifyPass&) { return this; }
// The target is neither visited nor checked for being something that can be referred to.
CTreeItem* CRef::identify(IdentifyPass&) { return this; }
CTreeItem* CListEnd::identify(IdentifyPass&) { return this; }
CTreeItem* CIs::identify(IdentifyPass&) { return this; }
CTreeItem* CListGet::identify(IdentifyPass&) { return this; }
CTreeItem* CListGetIndex::identify(IdentifyPass&) { return this; }
CTreeItem* CListGetNext::identify(IdentifyPass&) { return this; }
CTreeItem* CListCheckNext::identify(IdentifyPass&) { return this; }
CTreeItem* CAddMethod::identify(IdentifyPass&) { return this; }
CTreeItem* CDelMethod::identify(IdentifyPass&) { return this; }
// The arguments are not visited, so names used in them stay unresolved.
CTreeItem* CCallMethod::identify(IdentifyPass&) { return this; }
CTreeItem* CEnterRoom::identify(IdentifyPass&) { return this; }
CTreeItem* CRoomCheck::identify(IdentifyPass&) { return this; }
CTreeItem* CExtStringFlag::identify(IdentifyPass&) { return this; }
CTreeItem* CExternStringFlagArray::identify(IdentifyPass&) { return this; }
CTreeItem* CListGetCount::identify(IdentifyPass&) { return this; }
CTreeItem* CListClear::identify(IdentifyPass&) { return this; }
CTreeItem* CRoomGetAttribute::identify(IdentifyPass&) { return this; }
CTreeItem* CRoomSetAttribute::identify(IdentifyPass&) { return this; }
// The operand stays in place and no room is looked up from it.
CTreeItem* CEvaluateRoomName::identify(IdentifyPass&) { return this; }
CTreeItem* CObjectRef::identify(IdentifyPass&) { return this; }
CTreeItem* CCopyMethod::identify(IdentifyPass&) { return this; }
CTreeItem* CClearEvent::identify(IdentifyPass&) { return this; }

}  // namespace varn
