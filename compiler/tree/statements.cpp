// Constructors of the statement nodes; event handlers and SOLVE statements
// take running numbers here.
#include "compiler/tree/statements.h"

#include "compiler/tree/expressions.h"
#include "compiler/tree/tree_context.h"

namespace varn {

// Turns the operands collected by the grammar hooks into statement nodes. The constructors pass a
// NodeKind to the base class and keep operand nodes as plain pointers, so a node may be shared
// with another part of the tree. Names go through storeText or an arena copy, and where storeText
// is used only the resulting pointer is kept. A node that takes a running number starts with id -1
// and keeps it when no number is granted, so construction itself still completes.
CReturn::CReturn(TreeContext& ctx, CTreeItem* result) : CNode(ctx, NodeKind::Return), value(result) {}

CChInt::CChInt(TreeContext& ctx, CNode* block, CSequence* values)
    : CNode(ctx, NodeKind::ChInt), target(block), arguments(values) {}

CSimpleChInt::CSimpleChInt(TreeContext& ctx, CNode* block, CTreeItem* parameter, CTreeItem* newValue)
    : CNode(ctx, NodeKind::SimpleChInt), target(block), member(parameter), value(newValue) {}

CPrintPhrase::CPrintPhrase(TreeContext& ctx, CTreeItem* phraseText)
    : CNode(ctx, NodeKind::PrintPhrase), text(phraseText) {}

CUserCh::CUserCh(TreeContext& ctx, CTreeItem* choiceText, CTreeItem* choiceValue)
    : CNode(ctx, NodeKind::UserCh), text(choiceText), value(choiceValue) {}

CSolve::CSolve(TreeContext& ctx, CTreeItem* firstPart, CTreeItem* secondPart)
    : CNode(ctx, NodeKind::Solve), first(firstPart), second(secondPart), id(-1) {
  nestOver(ctx, {firstPart, secondPart});
  if (const auto number = ctx.giveNumbers(Counter::NextSolve, 1)) id = static_cast<std::int16_t>(*number);
}

// For a compound assignment to an element, such as a[i] += 2, destination is also the left operand
// inside newValue: one node reached by two paths. A plain name gets two separate identifier nodes.
CAssing::CAssing(TreeContext& ctx, CTreeItem* destination, CTreeItem* newValue)
    : CNode(ctx, NodeKind::Assing), target(destination), value(newValue) {}

// The call hook passes mode 1 for CALL ONCE and 0 otherwise.
CCall::CCall(TreeContext& ctx, CNode* function, CSequence* values, std::int32_t mode)
    : CNode(ctx, NodeKind::Call), callee(function), arguments(values), callMode(mode) {
  nestOver(ctx, {values});
}

CChoiceInfo::CChoiceInfo(TreeContext& ctx, CTreeItem* infoText) : CNode(ctx, NodeKind::ChoiceInfo), text(infoText) {}

// The addAttribute hook passes type 0 for a plain attribute, 1 for STRING and 2 for REF. It also
// supplies a default when no value is written, an empty string literal for STRING and 0 for a
// plain one.
CAddAttribute::CAddAttribute(TreeContext& ctx, CTreeItem* target, CTreeItem* initial, std::string_view name,
                             std::int16_t type)
    : CNode(ctx, NodeKind::AddAttribute), object(target), value(initial), attributeType(type) {
  attribute = storeText(ctx, name, kShortAttributeSize, "Attribute name").data();
}

CSetAttribute::CSetAttribute(TreeContext& ctx, CTreeItem* target, CTreeItem* newValue, std::string_view name)
    : CNode(ctx, NodeKind::SetAttribute), object(target), value(newValue) {
  attribute = storeText(ctx, name, kNameSize, "Attribute name").data();
}

CDelAttribute::CDelAttribute(TreeContext& ctx, CTreeItem* target, std::string_view name)
    : CNode(ctx, NodeKind::DelAttribute), object(target) {
  attribute = storeText(ctx, name, kNameSize, "Attribute name").data();
}

CCopyObject::CCopyObject(TreeContext& ctx, CTreeItem* to, CTreeItem* from)
    : CNode(ctx, NodeKind::CopyObject), destination(to), source(from) {}

CDisable::CDisable(TreeContext& ctx, CTreeItem* target) : CNode(ctx, NodeKind::Disable), conversation(target) {}

CEnable::CEnable(TreeContext& ctx, CTreeItem* target) : CNode(ctx, NodeKind::Enable), conversation(target) {}

CThrow::CThrow(TreeContext& ctx, CTreeItem* thrown) : CNode(ctx, NodeKind::Throw), event(thrown) {}

COnEvent::COnEvent(TreeContext& ctx, CTreeItem* awaited, CTreeItem* statement, bool once, bool always, bool lazy,
                   std::int32_t repeatCount, CTreeItem* indexValue)
    : CNode(ctx, NodeKind::OnEvent), event(awaited), action(statement), id(-1), index(indexValue) {
  // Without a TILL clause the hook passes 0, so count is a node even then.
  count = ctx.make<CInteg>(repeatCount);
  const auto handler = ctx.giveNumbers(Counter::NextEvent, 1);
  if (!handler) return;
  // Bit 0 holds always, bit 1 lazy, and the handler number sits above them. The sum is formed as
  // long long so that the range test sees the true value: handler 8191 with both flags gives 32767
  // and fits, 8192 does not.
  const long long code = (always ? 1 : 0) + 2 * (lazy ? 1 : 0) + 4LL * *handler;
  if (code > INT16_MAX) {
    ctx.reportNumberOverflow("Event handler", code);
    return;
  }
  // The sign carries once: handler 5 with lazy alone has code 22 and is stored as -22, with once
  // as 22.
  id = static_cast<std::int16_t>(once ? code : -code);
}

CAddMethod::CAddMethod(TreeContext& ctx, CTreeItem* target, CTreeItem* phrase, std::string_view name)
    : CNode(ctx, NodeKind::AddMethod), object(target), function(phrase) {
  method = storeText(ctx, name, kNameSize, "Method name").data();
}

CDelMethod::CDelMethod(TreeContext& ctx, CTreeItem* target, std::string_view name)
    : CNode(ctx, NodeKind::DelMethod), object(target) {
  method = storeText(ctx, name, kNameSize, "Method name").data();
}

CCallMethod::CCallMethod(TreeContext& ctx, CTreeItem* target, CSequence* values, std::int32_t mode,
                         std::string_view name)
    : CNode(ctx, NodeKind::CallMethod), object(target), arguments(values), callMode(mode) {
  nestOver(ctx, {target, values});
  method = storeText(ctx, name, kNameSize, "Method name").data();
}

// name is the method's name on the target, copied its name on the source; both are string views,
// so swapping them would still compile.
CCopyMethod::CCopyMethod(TreeContext& ctx, CTreeItem* target, CTreeItem* from, std::string_view name,
                         std::string_view copied)
    : CNode(ctx, NodeKind::CopyMethod), object(target), source(from) {
  method = storeText(ctx, name, kShortAttributeSize, "Method name").data();
  copyName = storeText(ctx, copied, kShortAttributeSize, "Method name").data();
}

CEnterRoom::CEnterRoom(TreeContext& ctx, std::string_view room) : CNamedNode(ctx, NodeKind::EnterRoom, room) {}

// The roomCheck hook passes the identifier after CALL as room, and a sequence as test, empty when
// the parentheses are.
CRoomCheck::CRoomCheck(TreeContext& ctx, CTreeItem* test, std::string_view room)
    : CNode(ctx, NodeKind::RoomCheck), roomName(ctx.arena().copyText(room)), condition(test) {}

CRoomSetAttribute::CRoomSetAttribute(TreeContext& ctx, CTreeItem* selector, std::string_view name, CTreeItem* newValue)
    : CNode(ctx, NodeKind::RoomSetAttribute), room(selector), value(newValue) {
  attribute = storeText(ctx, name, kNameSize, "Attribute name").data();
}

CClearEvent::CClearEvent(TreeContext& ctx, CTreeItem* cleared) : CNode(ctx, NodeKind::ClearEvent), event(cleared) {}

}  // namespace varn
