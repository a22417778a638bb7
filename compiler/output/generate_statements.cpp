// Slot 4, generate, for statements: the plain statements, control flow,
// assignments, calls with their parameter binding, dialogue statements,
// objects, attributes and methods, events and rooms.

#include <string>

#include "compiler/output/code_generator.h"
#include "compiler/tree/tree.h"

namespace varn {

// Plain statements (Exit, Wait, TRUE ...): their kind, nothing else.
void CNode::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.end();
}

void CIf::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.children({condition, thenPart, elsePart});
}

void CSwitch::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.children({selector, cases, elsePart});
}

void CWhen::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.children({values, body});
}

void CFor::generate(CodeGenerator& g) {
  g.head(*this, kind);
  if (variable) {
    g.number(*this, 1);
    g.children({variable, initialValue, condition, step, body});
  } else {
    g.number(*this, 0);
    g.children({condition, step, body});
  }
}

void CReturn::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.children({value});
}

void CAssing::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.children({target, value});
}

namespace {

bool isLeave(const CTreeItem* item) {
  const auto* node = nodeCast(item);
  return node && node->kind == NodeKind::Leave;
}

// The parameters of a conversation or phrase; none for anything else.
CSequence* formalsOf(CTreeItem* callee) {
  if (auto* conversation = dynamic_cast<CConversation*>(callee)) return conversation->declarations;
  if (auto* phrase = dynamic_cast<CPhrase*>(callee)) return phrase->declarations;
  return nullptr;
}

// The parameter binding of a call or CHINT: a sequence (with the statement's
// position) of assignments formal := actual, the two lists walked in step.
// An actual LEAVE keeps the parameter's value: it binds nothing.
void generateBindings(CodeGenerator& g, const CNode& at, CTreeItem* callee, CSequence* actuals) {
  auto binds = [](const CSequence* formal, const CSequence* actual) {
    return formal->item && actual->item && !isLeave(actual->item);
  };
  CSequence* formals = formalsOf(callee);
  std::int32_t count = 0;
  for (CSequence *f = formals, *a = actuals; f && a; f = f->next, a = a->next) {
    if (binds(f, a)) ++count;
  }
  g.word(SerialKind::Sequence);
  g.position(at);
  g.word(count);
  for (CSequence *f = formals, *a = actuals; f && a; f = f->next, a = a->next) {
    if (!binds(f, a)) continue;
    g.word(NodeKind::Assing);
    g.position(at);
    g.word(2);
    f->item->generate(g);
    a->item->generate(g);
  }
}

}  // namespace

// A user function call is kind 49 with its arguments as they stand; a call
// of a conversation or phrase binds the arguments to its parameters.
void CCall::generate(CodeGenerator& g) {
  const bool negate = callMode != 0;
  if (dynamic_cast<CUserFunc*>(callee)) {
    g.head(*this, SerialKind::UserFuncCall);
    g.procedureId(*this, callee, negate);
    g.word(1);
    g.child(arguments);
    return;
  }
  g.head(*this, kind);
  if (callee) g.procedureId(*this, callee, negate);
  g.word(1);
  generateBindings(g, *this, callee, arguments);
}

// Written as the binding alone: no node of its own.
void CChInt::generate(CodeGenerator& g) { generateBindings(g, *this, target, arguments); }

// Written as the assignment member := value.
void CSimpleChInt::generate(CodeGenerator& g) {
  g.head(*this, NodeKind::Assing);
  g.children({member, value});
}

void CPrintPhrase::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.children({text});
}

void CChoiceInfo::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.children({text});
}

void CUserCh::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.children({text, value});
}

void CSolve::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.number(*this, id);
  if (second) {
    g.children({first, second});
  } else {
    g.children({first});
  }
}

void CAddAttribute::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.number(*this, attributeType);
  g.text(*this, attribute);
  if (value) {
    g.children({object, value});
  } else {
    g.children({object});
  }
}

void CSetAttribute::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.text(*this, attribute);
  g.children({object, value});
}

void CDelAttribute::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.text(*this, attribute);
  g.children({object});
}

void CCopyObject::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.children({destination, source});
}

namespace {

// DISABLE and ENABLE: the conversation's number as a long, always into the
// general pair. A target that is no conversation is reported and written as
// 0, which numbers no conversation.
void generateSwitchConversation(CodeGenerator& g, CNode& node, CTreeItem* conversation) {
  g.head(node, node.kind);
  std::int32_t id = 0;
  if (auto* target = dynamic_cast<CConversation*>(conversation)) {
    id = target->id;
  } else {
    g.reportAt(node, Severity::Error, "%s names no conversation", {node.displayName()});
  }
  g.rawLongToGeneral(id);
}

}  // namespace

void CDisable::generate(CodeGenerator& g) { generateSwitchConversation(g, *this, conversation); }
void CEnable::generate(CodeGenerator& g) { generateSwitchConversation(g, *this, conversation); }

void CThrow::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.children({event});
}

void CClearEvent::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.children({event});
}

void COnEvent::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.number(*this, id);
  if (index) {
    g.children({event, action, count, index});
  } else {
    g.children({event, action, count});
  }
}

// ADD METHOD: the function's number, the method name, the object and a
// reference leaf of the function (its kind and position).
void CAddMethod::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.procedureId(*this, function, false);
  g.text(*this, method);
  g.word(2);
  g.child(object);
  if (auto* node = nodeCast(function)) {
    g.head(*node, node->kind);
  } else {
    g.head(*this, NodeKind::Skip);
  }
  g.end();
}

void CDelMethod::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.text(*this, method);
  g.children({object});
}

// A method call is a sequence of three nodes: the object (103), the call
// itself (90) and the end of the call (104).
void CCallMethod::generate(CodeGenerator& g) {
  g.word(SerialKind::Sequence);
  g.zeroPosition();
  g.word(3);
  g.head(*this, SerialKind::MethodObject);
  g.children({object});
  g.head(*this, kind);
  g.number(*this, callMode);
  g.text(*this, method);
  g.children({arguments});
  g.head(*this, SerialKind::MethodEnd);
  g.end();
}

// COPY METHOD: the method name, the object, the source and an identifier
// leaf holding the copy's name.
void CCopyMethod::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.text(*this, method);
  g.word(3);
  g.child(object);
  g.child(source);
  g.head(*this, NodeKind::Ident);
  g.text(*this, copyName);
  g.end();
}

// ENTER: the room's list number and its name in upper case. A name that is
// declared but is no room has no room number: it is reported, and -1 (no
// list) is written in its place.
void CEnterRoom::generate(CodeGenerator& g) {
  g.head(*this, kind);
  auto* room = dynamic_cast<CListDcl*>(g.tree().findDeclaration(name, 0));
  if (room && room->roomSection) {
    g.number(*this, room->id);
  } else {
    g.reportAt(*this, Severity::Error, "Unknown Room: %s", {name});
    g.number(*this, -1);
  }
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  g.text(*this, upper);
  g.end();
}

void CRoomCheck::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.text(*this, roomName);
  g.children({condition});
}

void CRoomSetAttribute::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.text(*this, attribute);
  g.children({room, value});
}

}  // namespace varn
