// Slot 1, print: every tree item's part of the trace file. Each node writes
// its display name as the heading, its own values on lines of their own at
// the same indentation, and its children eight blanks further in.
#include "compiler/output/text_format.h"
#include "compiler/output/trace_writer.h"
#include "compiler/tree/tree.h"

namespace varn {
namespace {

// Prints the syntax tree as indented text, one print method per node class. A method writes its
// heading and value lines at the indent it was given, then passes its children to the trace writer
// at inner(indent), so depth in the tree shows as indentation. The helpers below keep the line
// formats the same across classes. Nothing here changes the tree; the state that moves along is
// the writer and the indent. The order of the calls in a method is the order of the lines in the
// trace.
constexpr std::uint16_t inner(std::uint16_t indent) { return static_cast<std::uint16_t>(indent + kTraceStep); }

void heading(TraceWriter& trace, const CNode& node, std::uint16_t indent) {
  trace.writeLine(node.displayName(), indent);
}

void nameLine(TraceWriter& trace, std::uint16_t indent, const char* name) {
  trace.writeIndent(indent);
  trace.write(printfText("Name: %s\n", name));
}

void nameIdLine(TraceWriter& trace, std::uint16_t indent, const char* name, int id) {
  trace.writeIndent(indent);
  trace.write(printfText("Name: %s ID: %i\n", name, id));
}

void boundsLine(TraceWriter& trace, std::uint16_t indent, int lowerBound, int upperBound) {
  trace.writeIndent(indent);
  trace.write(printfText("LB: %i UB: %i\n", lowerBound, upperBound));
}

// The format must hold exactly one %i: as it arrives in a variable, the compiler cannot check it
// here against the value.
void numberLine(TraceWriter& trace, std::uint16_t indent, const char* format, int value) {
  trace.writeIndent(indent);
  trace.write(printfText(format, value));
}

// The name of a node that identification has resolved to a declaration (a
// callee, a target); empty for anything without a name.
const char* nameOf(const CTreeItem* item) {
  // The cast gives null both for a null item and for one without a name, so callers can pass an
  // unresolved target.
  const auto* named = dynamic_cast<const CNamedNode*>(item);
  return named ? named->name : "";
}

// A template because the four array classes are reached by member name: any class with name, id,
// lowerBound and upperBound that is also a node will do.
template <class Array>
void printArray(TraceWriter& trace, const Array& array, std::uint16_t indent) {
  heading(trace, array, indent);
  nameIdLine(trace, indent, array.name, array.id);
  boundsLine(trace, indent, array.lowerBound, array.upperBound);
}

}  // namespace

// --- the node record and the sequence ---

void CNode::print(TraceWriter& trace, std::uint16_t indent) {
  // Used by node classes without a print of their own. An empty display name means that the node
  // leaves no line at all.
  if (displayName()[0] != '\0') heading(trace, *this, indent);
}

void CSequence::print(TraceWriter& trace, std::uint16_t indent) {
  // A first cell without an item stands for an empty sequence, which prints nothing, not even its
  // heading.
  if (!item) return;
  trace.writeIndent(indent);
  trace.write("Sequence\n");
  // Following the cells in a loop, not by recursion, puts all items at the same depth however long
  // the sequence is. With the sequence at indent 8, each item starts at 16.
  for (CSequence* cell = this; cell; cell = cell->next) trace.printItem(cell->item, inner(indent));
}

// --- declarations ---

void CConst::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  nameLine(trace, indent, name);
  trace.printChild(value, inner(indent));
}

void CStringConst::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  nameLine(trace, indent, name);
  trace.printChild(value, inner(indent));
}

void CFlag::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  nameIdLine(trace, indent, name, id);
  // The starting value is a subtree, so it goes one level in, while name and id stay level with
  // the heading.
  trace.printChild(initialValue, inner(indent));
}

void CStringFlag::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  nameIdLine(trace, indent, name, id);
  trace.printChild(initialValue, inner(indent));
}

// External flags print no initial value, unlike the script's own flags above.
void CExtFlag::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  nameIdLine(trace, indent, name, id);
}

void CExtStringFlag::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  nameIdLine(trace, indent, name, id);
}

void CObject::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  nameIdLine(trace, indent, name, id);
}

void CObjectRef::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  nameIdLine(trace, indent, name, id);
}

void CFlagArray::print(TraceWriter& trace, std::uint16_t indent) { printArray(trace, *this, indent); }
void CStringFlagArray::print(TraceWriter& trace, std::uint16_t indent) { printArray(trace, *this, indent); }
void CExternFlagArray::print(TraceWriter& trace, std::uint16_t indent) { printArray(trace, *this, indent); }
void CExternStringFlagArray::print(TraceWriter& trace, std::uint16_t indent) { printArray(trace, *this, indent); }

void CUserFunc::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  trace.writeIndent(indent);
  // Written out here because nameIdLine() ends its line after the id, and the parameter count
  // belongs on the same line.
  trace.write(printfText("Name: %s ID: %i Params %i\n", name, id, parameterCount));
}

// The room section a list may point to is not followed here; the trace shows just the list's name
// and id.
void CListDcl::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  nameIdLine(trace, indent, name, id);
}

// --- blocks ---

void CPhrase::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  nameIdLine(trace, indent, name, id);
  trace.printChild(body, inner(indent));
  // The declarations come after the body in the trace, whatever their place in the script.
  trace.printChild(declarations, inner(indent));
}

void CConversation::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  nameIdLine(trace, indent, name, id);
  // The check is printed ahead of the body it belongs to, and the declarations come last, as for a
  // phrase.
  trace.printChild(check, inner(indent));
  trace.printChild(body, inner(indent));
  trace.printChild(declarations, inner(indent));
}

// A section's name, room scope and moved declarations are not printed, so two sections can be told
// apart just by their contents.
void CSection::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  trace.printChild(check, inner(indent));
  trace.printChild(body, inner(indent));
}

void CInitial::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  trace.printChild(body, inner(indent));
}

void CError::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  trace.printChild(body, inner(indent));
}

// --- statements ---

void CIf::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  // The parts carry no labels, so a reader of the trace tells condition, then part and else part
  // by their order. Changing the order would change the meaning of the trace.
  trace.printChild(condition, inner(indent));
  trace.printChild(thenPart, inner(indent));
  trace.printChild(elsePart, inner(indent));
}

void CSwitch::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  trace.printChild(selector, inner(indent));
  // The cases hang below the switch as one child and the else part follows as its sibling, at the
  // same depth.
  trace.printChild(cases, inner(indent));
  trace.printChild(elsePart, inner(indent));
}

void CWhen::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  trace.printChild(values, inner(indent));
  trace.printChild(body, inner(indent));
}

void CFor::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  // The order is that of a loop header: variable, start value, condition and step, with the body
  // last.
  trace.printChild(variable, inner(indent));
  trace.printChild(initialValue, inner(indent));
  trace.printChild(condition, inner(indent));
  trace.printChild(step, inner(indent));
  trace.printChild(body, inner(indent));
}

void CAssing::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  // The target goes before the value, so the trace reads like the assignment from left to right.
  trace.printChild(target, inner(indent));
  trace.printChild(value, inner(indent));
}

void CCopyObject::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  // Destination first, matching the target-then-value order of an assignment.
  trace.printChild(destination, inner(indent));
  trace.printChild(source, inner(indent));
}

void CReturn::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  trace.printChild(value, inner(indent));
}

void CPrintPhrase::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  trace.printChild(text, inner(indent));
}

void CChoiceInfo::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  trace.printChild(text, inner(indent));
}

void CUserCh::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  trace.printChild(text, inner(indent));
  trace.printChild(value, inner(indent));
}

void CThrow::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  trace.printChild(event, inner(indent));
}

void CClearEvent::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  trace.printChild(event, inner(indent));
}

void CDisable::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  trace.printChild(conversation, inner(indent));
}

void CEnable::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  trace.printChild(conversation, inner(indent));
}

void CSolve::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  // The id is a plain number of this node and not a child, so it stays at the heading's indent.
  numberLine(trace, indent, "Id: %i\n", id);
  trace.printChild(first, inner(indent));
  trace.printChild(second, inner(indent));
}

void COnEvent::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  numberLine(trace, indent, "Id: %i\n", id);
  trace.printChild(event, inner(indent));
  trace.printChild(action, inner(indent));
  // The index goes through printItem(), as the items of a sequence do, while event and action go
  // through printChild().
  trace.printItem(index, inner(indent));
}

void CCall::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  // The callee is shown by name alone and its declaration is not entered, so a call adds one line
  // for it plus the arguments. An unresolved callee leaves the name blank.
  nameLine(trace, indent, nameOf(callee));
  trace.printChild(arguments, inner(indent));
}

void CChInt::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  nameLine(trace, indent, nameOf(target));
  trace.printChild(arguments, inner(indent));
}

void CSimpleChInt::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  nameLine(trace, indent, nameOf(target));
  // The target is again just a name; member and value are subtrees and are printed in full, in
  // that order.
  trace.printChild(member, inner(indent));
  trace.printChild(value, inner(indent));
}

void CEnterRoom::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  nameLine(trace, indent, name);
}

void CRoomCheck::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  trace.writeIndent(indent);
  // A null room name is replaced by an empty text, because passing null for %s is undefined.
  trace.write(printfText("Call: %s\n", roomName ? roomName : ""));
  trace.printChild(condition, inner(indent));
}

}  // namespace varn
