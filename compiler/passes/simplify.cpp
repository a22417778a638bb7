// Slot 3, simplify: constant folding for every tree item. Folding comes
// with its own pass; until then every item stays in its place.

#include "compiler/tree/tree.h"

namespace varn {

CTreeItem* CNode::simplify(SimplifyPass&) { return this; }
CTreeItem* CSequence::simplify(SimplifyPass&) { return this; }
CTreeItem* CSkip::simplify(SimplifyPass&) { return this; }
CTreeItem* CConst::simplify(SimplifyPass&) { return this; }
CTreeItem* CStringConst::simplify(SimplifyPass&) { return this; }
CTreeItem* CFlag::simplify(SimplifyPass&) { return this; }
CTreeItem* CFlagArray::simplify(SimplifyPass&) { return this; }
CTreeItem* CStringFlag::simplify(SimplifyPass&) { return this; }
CTreeItem* CExtFlag::simplify(SimplifyPass&) { return this; }
CTreeItem* CUserFunc::simplify(SimplifyPass&) { return this; }
CTreeItem* CConversation::simplify(SimplifyPass&) { return this; }
CTreeItem* CPhrase::simplify(SimplifyPass&) { return this; }
CTreeItem* CInitial::simplify(SimplifyPass&) { return this; }
CTreeItem* CError::simplify(SimplifyPass&) { return this; }
CTreeItem* CIf::simplify(SimplifyPass&) { return this; }
CTreeItem* CSwitch::simplify(SimplifyPass&) { return this; }
CTreeItem* CWhen::simplify(SimplifyPass&) { return this; }
CTreeItem* CReturn::simplify(SimplifyPass&) { return this; }
CTreeItem* CChInt::simplify(SimplifyPass&) { return this; }
CTreeItem* CSimpleChInt::simplify(SimplifyPass&) { return this; }
CTreeItem* CIdent::simplify(SimplifyPass&) { return this; }
CTreeItem* CPrintPhrase::simplify(SimplifyPass&) { return this; }
CTreeItem* CUserCh::simplify(SimplifyPass&) { return this; }
CTreeItem* CSolve::simplify(SimplifyPass&) { return this; }
CTreeItem* CAssing::simplify(SimplifyPass&) { return this; }
CTreeItem* CCall::simplify(SimplifyPass&) { return this; }
CTreeItem* CInteg::simplify(SimplifyPass&) { return this; }
CTreeItem* CMul::simplify(SimplifyPass&) { return this; }
CTreeItem* CDiv::simplify(SimplifyPass&) { return this; }
CTreeItem* CAdd::simplify(SimplifyPass&) { return this; }
CTreeItem* CSub::simplify(SimplifyPass&) { return this; }
CTreeItem* CString::simplify(SimplifyPass&) { return this; }
CTreeItem* CConcat::simplify(SimplifyPass&) { return this; }
CTreeItem* CAnd::simplify(SimplifyPass&) { return this; }
CTreeItem* COr::simplify(SimplifyPass&) { return this; }
CTreeItem* CNot::simplify(SimplifyPass&) { return this; }
CTreeItem* CEqual::simplify(SimplifyPass&) { return this; }
CTreeItem* CGreater::simplify(SimplifyPass&) { return this; }
CTreeItem* CLess::simplify(SimplifyPass&) { return this; }
CTreeItem* CIn::simplify(SimplifyPass&) { return this; }
CTreeItem* CRange::simplify(SimplifyPass&) { return this; }
CTreeItem* CSlice::simplify(SimplifyPass&) { return this; }
CTreeItem* CChoiceInfo::simplify(SimplifyPass&) { return this; }
CTreeItem* CFor::simplify(SimplifyPass&) { return this; }
CTreeItem* CStringFlagArray::simplify(SimplifyPass&) { return this; }
CTreeItem* CStringSlice::simplify(SimplifyPass&) { return this; }
CTreeItem* CSection::simplify(SimplifyPass&) { return this; }
CTreeItem* CObject::simplify(SimplifyPass&) { return this; }
CTreeItem* CAddAttribute::simplify(SimplifyPass&) { return this; }
CTreeItem* CSetAttribute::simplify(SimplifyPass&) { return this; }
CTreeItem* CGetAttribute::simplify(SimplifyPass&) { return this; }
CTreeItem* CHasAttribute::simplify(SimplifyPass&) { return this; }
CTreeItem* CDelAttribute::simplify(SimplifyPass&) { return this; }
CTreeItem* CCopyObject::simplify(SimplifyPass&) { return this; }
CTreeItem* CDisable::simplify(SimplifyPass&) { return this; }
CTreeItem* CEnable::simplify(SimplifyPass&) { return this; }
CTreeItem* CThrow::simplify(SimplifyPass&) { return this; }
CTreeItem* CEvent::simplify(SimplifyPass&) { return this; }
CTreeItem* COnEvent::simplify(SimplifyPass&) { return this; }
CTreeItem* CExternFlagArray::simplify(SimplifyPass&) { return this; }
CTreeItem* CListDcl::simplify(SimplifyPass&) { return this; }
CTreeItem* CListReplace::simplify(SimplifyPass&) { return this; }
CTreeItem* CListIter::simplify(SimplifyPass&) { return this; }
CTreeItem* CListRewind::simplify(SimplifyPass&) { return this; }
CTreeItem* CListSet::simplify(SimplifyPass&) { return this; }
CTreeItem* CListAdd::simplify(SimplifyPass&) { return this; }
CTreeItem* CListDelete::simplify(SimplifyPass&) { return this; }
CTreeItem* CRef::simplify(SimplifyPass&) { return this; }
CTreeItem* CListEnd::simplify(SimplifyPass&) { return this; }
CTreeItem* CIs::simplify(SimplifyPass&) { return this; }
CTreeItem* CListGet::simplify(SimplifyPass&) { return this; }
CTreeItem* CListGetIndex::simplify(SimplifyPass&) { return this; }
CTreeItem* CListGetNext::simplify(SimplifyPass&) { return this; }
CTreeItem* CListCheckNext::simplify(SimplifyPass&) { return this; }
CTreeItem* CAddMethod::simplify(SimplifyPass&) { return this; }
CTreeItem* CDelMethod::simplify(SimplifyPass&) { return this; }
CTreeItem* CCallMethod::simplify(SimplifyPass&) { return this; }
CTreeItem* CEnterRoom::simplify(SimplifyPass&) { return this; }
CTreeItem* CRoomCheck::simplify(SimplifyPass&) { return this; }
CTreeItem* CExtStringFlag::simplify(SimplifyPass&) { return this; }
CTreeItem* CExternStringFlagArray::simplify(SimplifyPass&) { return this; }
CTreeItem* CListGetCount::simplify(SimplifyPass&) { return this; }
CTreeItem* CListClear::simplify(SimplifyPass&) { return this; }
CTreeItem* CRoomGetAttribute::simplify(SimplifyPass&) { return this; }
CTreeItem* CRoomSetAttribute::simplify(SimplifyPass&) { return this; }
CTreeItem* CEvaluateRoomName::simplify(SimplifyPass&) { return this; }
CTreeItem* CObjectRef::simplify(SimplifyPass&) { return this; }
CTreeItem* CCopyMethod::simplify(SimplifyPass&) { return this; }
CTreeItem* CClearEvent::simplify(SimplifyPass&) { return this; }

}  // namespace varn
