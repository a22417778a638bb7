// Slot 2, identify, for the statements: control flow, assignments and calls,
// change-internals, dialogue, objects and their attributes and methods,
// events and rooms.
#include <cstring>

#include "compiler/passes/identify_pass.h"
#include "compiler/tree/tree.h"

namespace varn {
namespace {

constexpr int kUnknownRoom = 35;

// The parameters and internals of a conversation or phrase; null for any
// other node.
CSequence* blockDeclarations(CNode& target) {
  if (target.kind == NodeKind::Conversation) return static_cast<CConversation&>(target).declarations;
  if (target.kind == NodeKind::Phrase) return static_cast<CPhrase&>(target).declarations;
  return nullptr;
}

int kindOf(const CTreeItem* item) {
  const auto* node = nodeCast(item);
  return node ? node->kind : static_cast<int>(NodeKind::None);
}

bool isBlock(const CNode& target) { return target.kind == NodeKind::Conversation || target.kind == NodeKind::Phrase; }

// The declaration of declarations named like the identifier member, or null.
CNode* findMember(CSequence* declarations, CTreeItem* member) {
  const auto* identifier = dynamic_cast<const CIdent*>(member);
  if (!identifier || identifier->kind != NodeKind::Ident) return nullptr;
  for (CSequence* cell = declarations; cell; cell = cell->next) {
    auto* node = nodeCast(cell->item);
    if (!node) continue;
    const char* name = declarationNameOf(*node);
    if (name && std::strcmp(name, identifier->name) == 0) return node;
  }
  return nullptr;
}

// DISABLE and ENABLE name a conversation; one that is not declared is made.
// The name is seen from the room the statement stands in, like every other
// name: a room's conversation is found there, not only a global one.
void findConversationOf(IdentifyPass& pass, CTreeItem*& conversation) {
  const auto* identifier = dynamic_cast<const CIdent*>(conversation);
  if (!identifier || identifier->kind != NodeKind::Ident) return;
  if (identifier->room != 0) {
    CTreeItem* found = pass.tree.findDeclaration(identifier->name, identifier->room);
    if (kindOf(found) == NodeKind::Conversation) {
      conversation = found;
      return;
    }
  }
  conversation = pass.tree.findConversation(identifier->name);
}

}  // namespace

// --- control flow ---

CTreeItem* CIf::identify(IdentifyPass& pass) {
  pass.direct(condition);
  pass.direct(elsePart);
  pass.direct(thenPart);
  return this;
}

CTreeItem* CSwitch::identify(IdentifyPass& pass) {
  pass.child(selector);
  pass.direct(cases);
  pass.direct(elsePart);
  return this;
}

CTreeItem* CWhen::identify(IdentifyPass& pass) {
  pass.direct(values);
  pass.direct(body);
  return this;
}

CTreeItem* CFor::identify(IdentifyPass& pass) {
  if (variable) {
    CTreeItem* item = variable;
    pass.resolveOrIdentify(item);
    variable = nodeCast(item);
  }
  pass.child(initialValue);
  pass.direct(condition);
  pass.direct(step);
  pass.direct(body);
  return this;
}

CTreeItem* CReturn::identify(IdentifyPass& pass) {
  pass.child(value);
  return this;
}

CTreeItem* CSolve::identify(IdentifyPass& pass) {
  pass.direct(first);
  pass.direct(second);
  return this;
}

// --- assignments and calls ---

CTreeItem* CAssing::identify(IdentifyPass& pass) {
  pass.child(value);
  pass.child(target);
  pass.checkAssignment(*this, target, value);
  return this;
}

CTreeItem* CCall::identify(IdentifyPass& pass) {
  pass.child(callee);
  pass.direct(arguments);
  pass.checkCall(*this, callee, arguments);
  return this;
}

// --- change-internals ---
// An undeclared target has become an implicit flag (reported already); a
// target of any other kind than conversation or phrase is reported here.

namespace {

// Identifies the target of a change-internals statement; false when there is
// nothing to change (no target, or a flag: an undeclared name became one).
bool identifyChangeTarget(IdentifyPass& pass, const CNode& statement, CNode*& target) {
  pass.child(target);
  if (!target) return false;
  if (target->kind == NodeKind::Flag) {
    pass.reportNotABlock(statement, *target);
    return false;
  }
  if (!isBlock(*target)) pass.reportNotABlock(statement, *target);
  return true;
}

}  // namespace

CTreeItem* CChInt::identify(IdentifyPass& pass) {
  if (!identifyChangeTarget(pass, *this, target)) return this;
  TargetDeclarationsScope scope(pass.tree, blockDeclarations(*target));
  pass.direct(arguments);
  return this;
}

// The member is one of the target's parameters or internals first, ahead of
// any flag of the same name in view where the statement stands.
CTreeItem* CSimpleChInt::identify(IdentifyPass& pass) {
  if (!identifyChangeTarget(pass, *this, target)) return this;
  CSequence* declarations = blockDeclarations(*target);
  TargetDeclarationsScope scope(pass.tree, declarations);
  if (CNode* parameter = findMember(declarations, member)) {
    member = parameter;
  } else {
    pass.child(member);
  }
  pass.child(value);
  return this;
}

// --- dialogue ---

CTreeItem* CPrintPhrase::identify(IdentifyPass& pass) {
  pass.child(text);
  return this;
}

CTreeItem* CChoiceInfo::identify(IdentifyPass& pass) {
  pass.child(text);
  return this;
}

// The text of a user choice is a value like any other: a name there is
// resolved too, or the compiled choice would show an unresolved name.
CTreeItem* CUserCh::identify(IdentifyPass& pass) {
  pass.child(text);
  pass.child(value);
  return this;
}

// --- objects, attributes and methods ---

CTreeItem* CSetAttribute::identify(IdentifyPass& pass) {
  pass.child(value);
  if (CTreeItem* declaration = pass.roomMember(object, attribute)) {
    // The room's own declaration is set by a plain assignment, unchecked.
    auto* assignment = pass.tree.make<CAssing>(declaration, value);
    takePosition(*assignment, *this);
    return assignment;
  }
  return this;
}

CTreeItem* CCallMethod::identify(IdentifyPass& pass) {
  if (CTreeItem* declaration = pass.roomMember(object, method)) {
    auto* call = pass.tree.make<CCall>(nodeCast(declaration), arguments, 0);
    takePosition(*call, *this);
    return call->identify(pass);
  }
  pass.direct(arguments);
  return this;
}

CTreeItem* CAddAttribute::identify(IdentifyPass& pass) {
  pass.child(value);
  pass.child(object);
  return this;
}

CTreeItem* CDelAttribute::identify(IdentifyPass& pass) {
  pass.child(object);
  return this;
}

CTreeItem* CDelMethod::identify(IdentifyPass& pass) {
  pass.child(object);
  return this;
}

CTreeItem* CAddMethod::identify(IdentifyPass& pass) {
  pass.child(function);
  pass.resolveOrIdentify(object);
  pass.checkMethod(*this, function);
  return this;
}

CTreeItem* CCopyMethod::identify(IdentifyPass& pass) {
  pass.child(source);
  pass.resolveOrIdentify(object);
  return this;
}

CTreeItem* CCopyObject::identify(IdentifyPass& pass) {
  pass.child(source);
  pass.child(destination);
  return this;
}

// --- events ---

CTreeItem* CDisable::identify(IdentifyPass& pass) {
  findConversationOf(pass, conversation);
  return this;
}

CTreeItem* CEnable::identify(IdentifyPass& pass) {
  findConversationOf(pass, conversation);
  return this;
}

CTreeItem* CThrow::identify(IdentifyPass& pass) {
  pass.child(event);
  return this;
}

CTreeItem* CClearEvent::identify(IdentifyPass& pass) {
  pass.child(event);
  return this;
}

CTreeItem* COnEvent::identify(IdentifyPass& pass) {
  pass.child(event);
  pass.direct(action);
  if (count) count = nodeCast(count->identify(pass));
  pass.child(index);
  return this;
}

// --- rooms ---

// Any declaration of the name in the global scope satisfies ENTER.
CTreeItem* CEnterRoom::identify(IdentifyPass& pass) {
  if (!pass.tree.findDeclaration(name, 0)) {
    pass.tree.diagnostics().reportAt(position(), Severity::Error, kUnknownRoom, {name});
  }
  return this;
}

// The condition's items were identified in attribute mode when the node was
// built; this identifies what that made of them.
CTreeItem* CRoomCheck::identify(IdentifyPass& pass) {
  pass.direct(condition);
  return this;
}

CTreeItem* CRoomSetAttribute::identify(IdentifyPass& pass) {
  pass.direct(room);
  pass.child(value);
  return this;
}

}  // namespace varn
