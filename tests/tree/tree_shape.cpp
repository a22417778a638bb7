// The test printer of subtrees: one case per node class, fields in the order
// the classes declare them.
#include "tests/tree/tree_shape.h"

#include <initializer_list>
#include <string_view>

#include "compiler/tree/tree.h"

namespace varn {
namespace {

// Deeper than any test tree; stops a walk that has met a cycle.
constexpr int kMaxDepth = 200;

// Turns a subtree into one line of text by a recursive walk that appends to a single string.
// Control starts in item(), which handles null and the depth limit and then splits between
// sequences and nodes. The node branch picks the fields by kind and hands them to call() or
// named(), and call() goes back into item() for child fields, so nested output lands in place. The
// string and the depth counter are shared by the whole walk. treeShape() makes a new printer for
// each tree, runs item() once and then takes the result.
class ShapePrinter {
 public:
  // Moves the text out instead of copying it, so this is the last call on a printer, after the
  // walk is done.
  std::string take() { return std::move(out_); }

  // Prints a null item as a dash, so an absent child still holds its place among the fields.
  void item(const CTreeItem* item) {
    if (!item) {
      out_ += '-';
      return;
    }
    // Tested before the increment: items at depths 0 to 199 are printed, and one nested inside 200
    // open items becomes "..." without being looked into. The early returns leave the counter
    // untouched, so it stays balanced.
    if (depth_ >= kMaxDepth) {
      out_ += "...";
      return;
    }
    ++depth_;
    // A sequence is recognised by its dynamic type, since it has no node kind to switch on here.
    // Whatever is not a CSequence is cast to CNode unchecked, so an item has to be one or the
    // other.
    if (const auto* sequence = dynamic_cast<const CSequence*>(item)) {
      printSequence(*sequence);
    } else {
      printNode(static_cast<const CNode&>(*item));
    }
    --depth_;
  }

 private:
  // A field of a node's list: a child, a text or a number.
  struct Field {
    // Says which of the three members below is meaningful; the makers leave the other two at null,
    // empty or 0.
    enum class Type { Item, Text, Number } type;
    const CTreeItem* child = nullptr;
    // A view that owns nothing. call() reads it before returning, so the characters need to last
    // only until the end of the call expression.
    std::string_view text;
    long long number = 0;
  };
  static Field child(const CTreeItem* item) { return {Field::Type::Item, item, {}, 0}; }
  static Field text(std::string_view value) { return {Field::Type::Text, nullptr, value, 0}; }
  static Field number(long long value) { return {Field::Type::Number, nullptr, {}, value}; }

  // Walks the cells directly instead of passing them to item(), which would print each rest of the
  // list as a nested sequence. The elements of one list therefore share a depth, and a long list
  // uses up no more of the limit than a short one.
  void printSequence(const CSequence& head) {
    out_ += '[';
    // A head cell without an item is the empty sequence.
    if (head.item || head.next) {
      // A null item in a longer list prints as a dash: a null head item followed by a cell holding
      // CInteg 1 gives [-, CInteg 1], while a lone cell with a null item gives [].
      for (const CSequence* cell = &head; cell; cell = cell->next) {
        if (cell != &head) out_ += ", ";
        item(cell->item);
      }
    }
    out_ += ']';
  }

  // The fields only record what to print; output happens in the loop, in list order. The list
  // order is therefore the printed order, and changing it changes the strings that tests compare
  // against.
  void call(const CNode& node, std::initializer_list<Field> fields) {
    out_ += classNameOfKind(node.kind);
    out_ += '(';
    // A local flag, because the output string already holds the text of the enclosing nodes and
    // cannot tell whether this node has printed a field yet.
    bool first = true;
    for (const Field& field : fields) {
      if (!first) out_ += ", ";
      first = false;
      switch (field.type) {
        case Field::Type::Item: item(field.child); break;
        // Texts go in without quotes or labels, so only their position tells them from other
        // fields.
        case Field::Type::Text: out_ += field.text; break;
        case Field::Type::Number: out_ += std::to_string(field.number); break;
      }
    }
    out_ += ')';
  }

  // The form without parentheses, for nodes shown by a single value, such as CIdent x or CInteg 2.
  void named(const CNode& node, std::string_view name) {
    out_ += classNameOfKind(node.kind);
    out_ += ' ';
    out_ += name;
  }

  void printNode(const CNode& node);

  std::string out_;
  // Number of item() calls now open past the limit check; it is back at 0 when the outermost call
  // returns.
  int depth_ = 0;
};

// An unchecked downcast: the caller must already know from the kind that the node is a T. Pairing
// a kind with the wrong class can still compile, and reading the fields is then undefined
// behaviour.
template <class T>
const T& as(const CNode& node) {
  return static_cast<const T&>(node);
}

void ShapePrinter::printNode(const CNode& node) {
  // Kinds that have no class of their own have no further fields to cast to, so the display name
  // is what tells them apart, as in <Leave>. This comes before the switch so that they never reach
  // a cast.
  if (classNameOfKind(node.kind) == "CNode") {
    out_ += '<';
    out_ += node.displayName();
    out_ += '>';
    return;
  }
  switch (node.kind) {
    case NodeKind::Ident:
    case NodeKind::SpecialIdent:
    case NodeKind::EnterRoom: return named(node, as<CNamedNode>(node).name);
    // The temporary string lives until the end of the return statement, so the view that named()
    // receives stays valid while it is copied.
    case NodeKind::Integ: return named(node, std::to_string(as<CInteg>(node).value));
    // The stored text is not escaped, so a quote inside it appears as it is.
    case NodeKind::String: return named(node, "\"" + std::string(as<CString>(node).textView()) + "\"");
    // Has two shapes: without an expression the name is printed after the class name, and with one
    // the expression is printed in parentheses and the name is left out.
    case NodeKind::Event: {
      const auto& event = as<CEvent>(node);
      if (!event.expression) return named(node, event.name);
      return call(node, {child(event.expression)});
    }
    case NodeKind::ListDcl: return named(node, as<CListDcl>(node).name);
    // Written out directly because call() with no fields would add an empty pair of parentheses.
    case NodeKind::Skip: out_ += "CSkip"; return;
    case NodeKind::Initial: return call(node, {child(as<CInitial>(node).body)});
    case NodeKind::Error: return call(node, {child(as<CError>(node).body)});
    case NodeKind::If: {
      const auto& n = as<CIf>(node);
      // A null else part and an empty one stay distinct: the first ends in "-)", the second in
      // "[])".
      return call(node, {child(n.condition), child(n.thenPart), child(n.elsePart)});
    }
    case NodeKind::Switch: {
      const auto& n = as<CSwitch>(node);
      return call(node, {child(n.selector), child(n.cases), child(n.elsePart)});
    }
    case NodeKind::When: {
      const auto& n = as<CWhen>(node);
      return call(node, {child(n.values), child(n.body)});
    }
    case NodeKind::Return: return call(node, {child(as<CReturn>(node).value)});
    case NodeKind::ChInt: {
      const auto& n = as<CChInt>(node);
      return call(node, {child(n.target), child(n.arguments)});
    }
    case NodeKind::SimpleChInt: {
      const auto& n = as<CSimpleChInt>(node);
      return call(node, {child(n.target), child(n.member), child(n.value)});
    }
    case NodeKind::PrintPhrase: return call(node, {child(as<CPrintPhrase>(node).text)});
    case NodeKind::UserCh: {
      const auto& n = as<CUserCh>(node);
      return call(node, {child(n.text), child(n.value)});
    }
    case NodeKind::Solve: {
      const auto& n = as<CSolve>(node);
      return call(node, {child(n.first), child(n.second)});
    }
    case NodeKind::Assing: {
      const auto& n = as<CAssing>(node);
      return call(node, {child(n.target), child(n.value)});
    }
    case NodeKind::Call: {
      const auto& n = as<CCall>(node);
      // For callee f, a list holding 1 and Leave, and mode 1, the fields print as CIdent f,
      // [CInteg 1, <Leave>] and 1.
      return call(node, {child(n.callee), child(n.arguments), number(n.callMode)});
    }
    // Operands print left before right, and nesting alone shows the grouping: x - (5 - 2) gives
    // CSub(CIdent x, CSub(CInteg 5, CInteg 2)), with no need for precedence rules.
    case NodeKind::Mul: return call(node, {child(as<CMul>(node).left), child(as<CMul>(node).right)});
    case NodeKind::Div: return call(node, {child(as<CDiv>(node).left), child(as<CDiv>(node).right)});
    case NodeKind::Add: return call(node, {child(as<CAdd>(node).left), child(as<CAdd>(node).right)});
    case NodeKind::Sub: return call(node, {child(as<CSub>(node).left), child(as<CSub>(node).right)});
    case NodeKind::Concat: return call(node, {child(as<CConcat>(node).left), child(as<CConcat>(node).right)});
    case NodeKind::And: return call(node, {child(as<CAnd>(node).left), child(as<CAnd>(node).right)});
    case NodeKind::Or: return call(node, {child(as<COr>(node).left), child(as<COr>(node).right)});
    case NodeKind::Not: return call(node, {child(as<CNot>(node).operand)});
    case NodeKind::Equal: return call(node, {child(as<CEqual>(node).left), child(as<CEqual>(node).right)});
    case NodeKind::Greater: return call(node, {child(as<CGreater>(node).left), child(as<CGreater>(node).right)});
    case NodeKind::Less: return call(node, {child(as<CLess>(node).left), child(as<CLess>(node).right)});
    case NodeKind::In: return call(node, {child(as<CIn>(node).value), child(as<CIn>(node).set)});
    case NodeKind::Range: return call(node, {child(as<CRange>(node).low), child(as<CRange>(node).high)});
    case NodeKind::Slice: return call(node, {child(as<CSlice>(node).array), child(as<CSlice>(node).index)});
    case NodeKind::StringSlice:
      return call(node, {child(as<CStringSlice>(node).array), child(as<CStringSlice>(node).index)});
    case NodeKind::ChoiceInfo: return call(node, {child(as<CChoiceInfo>(node).text)});
    case NodeKind::For: {
      const auto& n = as<CFor>(node);
      // Five fields are printed whatever is absent, so a loop without a step shows a dash in
      // fourth place.
      return call(node, {child(n.variable), child(n.initialValue), child(n.condition), child(n.step), child(n.body)});
    }
    case NodeKind::Section: {
      const auto& n = as<CSection>(node);
      return call(node, {text(n.name), child(n.check), child(n.body)});
    }
    case NodeKind::AddAttribute: {
      const auto& n = as<CAddAttribute>(node);
      return call(node, {child(n.object), child(n.value), text(n.attribute), number(n.attributeType)});
    }
    case NodeKind::SetAttribute: {
      const auto& n = as<CSetAttribute>(node);
      return call(node, {child(n.object), child(n.value), text(n.attribute)});
    }
    case NodeKind::GetAttribute:
      return call(node, {child(as<CGetAttribute>(node).object), text(as<CGetAttribute>(node).attribute)});
    case NodeKind::HasAttribute:
      return call(node, {child(as<CHasAttribute>(node).object), text(as<CHasAttribute>(node).attribute)});
    case NodeKind::DelAttribute:
      return call(node, {child(as<CDelAttribute>(node).object), text(as<CDelAttribute>(node).attribute)});
    case NodeKind::CopyObject:
      return call(node, {child(as<CCopyObject>(node).destination), child(as<CCopyObject>(node).source)});
    case NodeKind::Disable: return call(node, {child(as<CDisable>(node).conversation)});
    case NodeKind::Enable: return call(node, {child(as<CEnable>(node).conversation)});
    case NodeKind::Throw: return call(node, {child(as<CThrow>(node).event)});
    case NodeKind::OnEvent: {
      const auto& n = as<COnEvent>(node);
      // The id stands between two children, so a null count or index has to keep its dash for the
      // number to be read correctly.
      return call(node, {child(n.event), child(n.action), child(n.count), number(n.id), child(n.index)});
    }
    case NodeKind::ListReplace: {
      const auto& n = as<CListReplace>(node);
      return call(node, {child(n.list), child(n.oldItem), child(n.newItem), number(n.all)});
    }
    case NodeKind::ListIter: {
      const auto& n = as<CListIter>(node);
      return call(node, {child(n.list), child(n.callee), number(n.iterMode)});
    }
    case NodeKind::ListRewind: return call(node, {child(as<CListRewind>(node).list)});
    case NodeKind::ListSet: {
      const auto& n = as<CListSet>(node);
      return call(node, {child(n.list), child(n.element), child(n.position)});
    }
    case NodeKind::ListAdd: {
      const auto& n = as<CListAdd>(node);
      return call(node, {child(n.list), child(n.element), child(n.position), number(n.addMode)});
    }
    case NodeKind::ListDelete: {
      const auto& n = as<CListDelete>(node);
      return call(node, {child(n.list), child(n.operand), number(n.deleteMode)});
    }
    case NodeKind::Ref: return call(node, {child(as<CRef>(node).target)});
    case NodeKind::ListEnd: return call(node, {child(as<CListEnd>(node).list)});
    case NodeKind::Is: return call(node, {child(as<CIs>(node).operand), number(as<CIs>(node).testType)});
    case NodeKind::ListGet: return call(node, {child(as<CListGet>(node).list), child(as<CListGet>(node).position)});
    case NodeKind::ListGetIndex:
      return call(node, {child(as<CListGetIndex>(node).list), child(as<CListGetIndex>(node).element)});
    case NodeKind::ListGetNext: return call(node, {child(as<CListGetNext>(node).list)});
    case NodeKind::ListCheckNext: return call(node, {child(as<CListCheckNext>(node).list)});
    case NodeKind::ListGetCount: return call(node, {child(as<CListGetCount>(node).list)});
    case NodeKind::ListClear: return call(node, {child(as<CListClear>(node).list)});
    case NodeKind::AddMethod: {
      const auto& n = as<CAddMethod>(node);
      return call(node, {child(n.object), child(n.function), text(n.method)});
    }
    case NodeKind::DelMethod:
      return call(node, {child(as<CDelMethod>(node).object), text(as<CDelMethod>(node).method)});
    case NodeKind::CallMethod: {
      const auto& n = as<CCallMethod>(node);
      // Here the mode comes before the method name, whereas the plain call ends with its mode.
      return call(node, {child(n.object), child(n.arguments), number(n.callMode), text(n.method)});
    }
    case NodeKind::RoomCheck: {
      const auto& n = as<CRoomCheck>(node);
      return call(node, {text(n.roomName), child(n.condition)});
    }
    case NodeKind::RoomGetAttribute: {
      const auto& n = as<CRoomGetAttribute>(node);
      return call(node, {child(n.room), text(n.attribute)});
    }
    case NodeKind::RoomSetAttribute: {
      const auto& n = as<CRoomSetAttribute>(node);
      // The attribute comes before the value here, but after it in SetAttribute; the two cases
      // cannot share a field list.
      return call(node, {child(n.room), text(n.attribute), child(n.value)});
    }
    case NodeKind::EvaluateRoomName: return call(node, {child(as<CEvaluateRoomName>(node).operand)});
    case NodeKind::CopyMethod: {
      const auto& n = as<CCopyMethod>(node);
      // Two bare texts side by side: the method comes first, then the name of the copy.
      return call(node, {child(n.object), child(n.source), text(n.method), text(n.copyName)});
    }
    case NodeKind::ClearEvent: return call(node, {child(as<CClearEvent>(node).event)});
    // A kind without a case compiles and falls through to the lines below, which show no fields. A
    // new node class with children needs its own case for them to appear in the picture.
    default: break;
  }
  // The declarations: class and name.
  if (isNamedKind(node.kind)) return named(node, as<CNamedNode>(node).name);
  // Last resort for a kind with neither a case nor a name: the bare class name, without
  // parentheses.
  out_ += classNameOfKind(node.kind);
}

}  // namespace

// Only reads the tree. A null item gives "-", and a sequence passed directly gives its bracketed
// list.
std::string treeShape(const CTreeItem* item) {
  ShapePrinter printer;
  printer.item(item);
  return printer.take();
}

}  // namespace varn
