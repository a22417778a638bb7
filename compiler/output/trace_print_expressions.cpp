// Slot 1, print, for the values and conditions, the object and room
// attribute statements and the list operations.
#include "compiler/output/text_format.h"
#include "compiler/output/trace_writer.h"
#include "compiler/tree/tree.h"

namespace varn {
namespace {

// Prints values, conditions, attribute statements and list operations into the trace. Each print
// starts with the node's display name, adds any fields of its own at the same indent, and passes
// its children to printChild one step further in. During a walk printChild only queues them, so a
// parent's lines come out before its children's, and the order of the calls is the order in the
// trace. Nodes of the same shape share the templates below, which read the members by name.
constexpr std::uint16_t inner(std::uint16_t indent) { return static_cast<std::uint16_t>(indent + kTraceStep); }

void heading(TraceWriter& trace, const CNode& node, std::uint16_t indent) {
  trace.writeLine(node.displayName(), indent);
}

// I "<label>: %s\n".
void textLine(TraceWriter& trace, std::uint16_t indent, const char* format, const char* text) {
  trace.writeIndent(indent);
  trace.write(printfText(format, text));
}

// The format has to hold one %i and its own line break: write adds none, while the writeLine
// behind heading does.
void numberLine(TraceWriter& trace, std::uint16_t indent, const char* format, int value) {
  trace.writeIndent(indent);
  trace.write(printfText(format, value));
}

// Works for a class with members called left and right. The callers pass *this, so Binary is the
// concrete class and the members are reached without a common base for operators.
template <class Binary>
void printBinary(TraceWriter& trace, const Binary& node, std::uint16_t indent) {
  heading(trace, node, indent);
  // With a node at 0 its operands stand at 8 and theirs at 16. The indent has 16 bits, so after
  // 65528 it starts again at 0.
  trace.printChild(node.left, inner(indent));
  trace.printChild(node.right, inner(indent));
}

// H; P(list): the list operations with no operand besides the list.
template <class ListOperation>
void printListOnly(TraceWriter& trace, const ListOperation& node, std::uint16_t indent) {
  heading(trace, node, indent);
  trace.printChild(node.list, inner(indent));
}

// The kind picks the class whose id is read. The casts are unchecked, so kind must agree with the
// real class of the node. A null array or another kind gives 0.
int arrayId(const CNode* array) {
  if (!array) return 0;
  switch (array->kind) {
    case NodeKind::FlagArray: return static_cast<const CFlagArray*>(array)->id;
    case NodeKind::StringFlagArray: return static_cast<const CStringFlagArray*>(array)->id;
    case NodeKind::ExternFlagArray: return static_cast<const CExternFlagArray*>(array)->id;
    case NodeKind::ExternStringFlagArray: return static_cast<const CExternStringFlagArray*>(array)->id;
    default: return 0;
  }
}

// Shared by the two slice classes. The array appears only as a name and an id on one line, and its
// declaration is not passed on as a child, so the index is all that is printed below.
template <class Slice>
void printSlice(TraceWriter& trace, const Slice& slice, std::uint16_t indent) {
  heading(trace, slice, indent);
  // A dynamic_cast of null is null again, so a slice without an array takes the same path as one
  // whose array has no name: both parts fall back and the line ends in "ID: 0".
  const auto* array = dynamic_cast<const CNamedNode*>(slice.array);
  trace.writeIndent(indent);
  trace.write(printfText("Name: %s ID: %i\n", array ? array->name : "", arrayId(slice.array)));
  trace.printChild(slice.index, inner(indent));
}

}  // namespace

// --- values ---

void CSkip::print(TraceWriter& trace, std::uint16_t indent) { heading(trace, *this, indent); }

void CInteg::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  numberLine(trace, indent, "Value: %i\n", value);
}

void CString::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  // The text goes in as an argument and not as the format, so a percent sign inside it is not
  // taken for a conversion.
  textLine(trace, indent, "Value: %s\n", text);
}

void CIdent::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  textLine(trace, indent, "Name: %s\n", name);
}

// The test reads the first character, so a missing name is the empty string and not a null
// pointer. The event's expression is not passed to printChild.
void CEvent::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  // An event made from an expression has no name and shows only its heading.
  if (name[0] != '\0') textLine(trace, indent, "Name: %s\n", name);
}

void CSlice::print(TraceWriter& trace, std::uint16_t indent) { printSlice(trace, *this, indent); }
void CStringSlice::print(TraceWriter& trace, std::uint16_t indent) { printSlice(trace, *this, indent); }

// --- operators and conditions ---

void CAdd::print(TraceWriter& trace, std::uint16_t indent) { printBinary(trace, *this, indent); }
// Children carry no label, so their order is the only sign of which side is which: 7 - 2 shows 7
// first, then 2.
void CSub::print(TraceWriter& trace, std::uint16_t indent) { printBinary(trace, *this, indent); }
void CMul::print(TraceWriter& trace, std::uint16_t indent) { printBinary(trace, *this, indent); }
void CDiv::print(TraceWriter& trace, std::uint16_t indent) { printBinary(trace, *this, indent); }
void CConcat::print(TraceWriter& trace, std::uint16_t indent) { printBinary(trace, *this, indent); }
void CAnd::print(TraceWriter& trace, std::uint16_t indent) { printBinary(trace, *this, indent); }
void COr::print(TraceWriter& trace, std::uint16_t indent) { printBinary(trace, *this, indent); }
void CEqual::print(TraceWriter& trace, std::uint16_t indent) { printBinary(trace, *this, indent); }
void CGreater::print(TraceWriter& trace, std::uint16_t indent) { printBinary(trace, *this, indent); }
void CLess::print(TraceWriter& trace, std::uint16_t indent) { printBinary(trace, *this, indent); }

// The bounds are called low and high, so printBinary, which reads left and right, does not fit
// here.
void CRange::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  trace.printChild(low, inner(indent));
  trace.printChild(high, inner(indent));
}

void CIn::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  trace.printChild(value, inner(indent));
  trace.printChild(set, inner(indent));
}

void CNot::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  trace.printChild(operand, inner(indent));
}

void CEvaluateRoomName::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  trace.printChild(operand, inner(indent));
}

void CIs::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  // The test is shown as its bare number, under a label that differs from the member's name.
  numberLine(trace, indent, "dType: %i\n", testType);
  trace.printChild(operand, inner(indent));
}

void CRef::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  // The target is printed below the reference like an ordinary child. If it leads back to this
  // node, the walk prints the node's own lines once more and stops there.
  trace.printChild(target, inner(indent));
}

// --- objects, attributes and methods ---

void CGetAttribute::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  textLine(trace, indent, "Name: %s\n", attribute);
  trace.printChild(object, inner(indent));
}

// Has, get and delete have the same layout, a name line and the object, so only the heading can
// tell them apart.
void CHasAttribute::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  textLine(trace, indent, "Name: %s\n", attribute);
  trace.printChild(object, inner(indent));
}

void CDelAttribute::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  textLine(trace, indent, "Name: %s\n", attribute);
  trace.printChild(object, inner(indent));
}

void CSetAttribute::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  textLine(trace, indent, "Name: %s\n", attribute);
  trace.printChild(object, inner(indent));
  // The value comes after the object here and in CAddAttribute; a swap would make the unlabelled
  // entries misleading.
  trace.printChild(value, inner(indent));
}

void CAddAttribute::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  // Two fields share this line, and textLine takes only one, so the indent and the text are
  // written separately. An attribute x of type 2 gives "Name: x aType: 2".
  trace.writeIndent(indent);
  trace.write(printfText("Name: %s aType: %i\n", attribute, attributeType));
  trace.printChild(object, inner(indent));
  trace.printChild(value, inner(indent));
}

void CDelMethod::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  textLine(trace, indent, "Name: %s\n", method);
  trace.printChild(object, inner(indent));
}

void CAddMethod::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  textLine(trace, indent, "Name: %s\n", method);
  trace.printChild(object, inner(indent));
  trace.printChild(function, inner(indent));
}

void CCopyMethod::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  textLine(trace, indent, "Name: %s\n", method);
  // Own lines have to stay above the printChild calls. Outside a walk printChild prints at once,
  // and a line written after it would land below the child.
  textLine(trace, indent, "CopyName: %s\n", copyName);
  trace.printChild(object, inner(indent));
  trace.printChild(source, inner(indent));
}

void CCallMethod::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  textLine(trace, indent, "Name: %s\n", method);
  // The arguments are the only child printed; a null pointer here shows as "Empty Node".
  trace.printChild(arguments, inner(indent));
}

void CRoomGetAttribute::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  textLine(trace, indent, "Name: %s\n", attribute);
  trace.printChild(room, inner(indent));
}

void CRoomSetAttribute::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  textLine(trace, indent, "Name: %s\n", attribute);
  trace.printChild(room, inner(indent));
  trace.printChild(value, inner(indent));
}

// --- lists ---

void CListAdd::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  // The mode does not decide which children are printed. All three follow, a null one as "Empty
  // Node", so the third entry is the position in every mode.
  numberLine(trace, indent, "lType: %i\n", addMode);
  trace.printChild(list, inner(indent));
  trace.printChild(element, inner(indent));
  trace.printChild(position, inner(indent));
}

void CListDelete::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  // The label is the same as in CListAdd but the member is a different one, so the number has to
  // be read together with the heading.
  numberLine(trace, indent, "lType: %i\n", deleteMode);
  trace.printChild(list, inner(indent));
  trace.printChild(operand, inner(indent));
}

void CListReplace::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  numberLine(trace, indent, "All: %i\n", all);
  trace.printChild(list, inner(indent));
  // Old before new: replacing 3 by 8 shows the list, then 3, then 8.
  trace.printChild(oldItem, inner(indent));
  trace.printChild(newItem, inner(indent));
}

void CListSet::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  trace.printChild(list, inner(indent));
  trace.printChild(element, inner(indent));
  trace.printChild(position, inner(indent));
}

void CListIter::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  trace.printChild(list, inner(indent));
  trace.printChild(callee, inner(indent));
}

void CListGet::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  trace.printChild(list, inner(indent));
  trace.printChild(position, inner(indent));
}

// The second child is an element, where CListGet has a position; only the heading shows which is
// meant.
void CListGetIndex::print(TraceWriter& trace, std::uint16_t indent) {
  heading(trace, *this, indent);
  trace.printChild(list, inner(indent));
  trace.printChild(element, inner(indent));
}

// These last six print the list and nothing else. If one of them gains another operand it needs
// its own print, because printListOnly would leave the operand out without a sign.
void CListRewind::print(TraceWriter& trace, std::uint16_t indent) { printListOnly(trace, *this, indent); }
void CListClear::print(TraceWriter& trace, std::uint16_t indent) { printListOnly(trace, *this, indent); }
void CListEnd::print(TraceWriter& trace, std::uint16_t indent) { printListOnly(trace, *this, indent); }
void CListGetCount::print(TraceWriter& trace, std::uint16_t indent) { printListOnly(trace, *this, indent); }
void CListGetNext::print(TraceWriter& trace, std::uint16_t indent) { printListOnly(trace, *this, indent); }
void CListCheckNext::print(TraceWriter& trace, std::uint16_t indent) { printListOnly(trace, *this, indent); }

}  // namespace varn
