// Slot 3, simplify, for the expression classes: constant folding of integer
// arithmetic (32 bits, wrapping; division truncates toward zero), additions
// that involve strings turned into concatenations, and literal strings joined
// into one. Also the constant evaluation the tree builder uses for array
// bounds, and the pass's entry point over the three roots.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "compiler/passes/simplify_pass.h"
#include "compiler/tree/tree.h"

namespace varn {
namespace {

CNode* asNode(CTreeItem* item) { return nodeCast(item); }

bool hasKind(CTreeItem* item, std::int16_t kind) {
  const CNode* node = asNode(item);
  return node && node->kind == kind;
}

CInteg* asInteger(CTreeItem* item) { return hasKind(item, NodeKind::Integ) ? static_cast<CInteg*>(item) : nullptr; }

// Integers wrap modulo 2^32, computed unsigned so that nothing overflows.
std::int32_t wrap(std::uint32_t value) { return static_cast<std::int32_t>(value); }
std::uint32_t bits(std::int32_t value) { return static_cast<std::uint32_t>(value); }

// Reports at node's position rather than at the current input position,
// which after parsing is the end of the script.
void warnAt(SimplifyPass& pass, const CNode& node, std::string_view text) {
  pass.tree.diagnostics().reportFormatAt(node.position(), Severity::Warning, text);
}

// Replaces both operands by their evaluation; true when both are integers.
template <class Arithmetic>
bool evaluateOperands(SimplifyPass& pass, Arithmetic& node) {
  node.left = evaluate(pass, node.left);
  node.right = evaluate(pass, node.right);
  return asInteger(node.left) && asInteger(node.right);
}

std::int32_t leftValue(const CTreeItem* left) { return static_cast<const CInteg*>(left)->value; }

CTreeItem* foldMul(SimplifyPass& pass, CMul& node) {
  if (!evaluateOperands(pass, node)) return &node;
  return pass.tree.make<CInteg>(wrap(bits(leftValue(node.left)) * bits(leftValue(node.right))));
}

CTreeItem* foldSub(SimplifyPass& pass, CSub& node) {
  if (!evaluateOperands(pass, node)) return &node;
  return pass.tree.make<CInteg>(wrap(bits(leftValue(node.left)) - bits(leftValue(node.right))));
}

// A quotient without a 32-bit value (a divisor of 0, the smallest integer by
// -1) is left to the game, which meets it at run time; it is reported once.
CTreeItem* foldDiv(SimplifyPass& pass, CDiv& node) {
  if (!evaluateOperands(pass, node)) return &node;
  const std::int32_t dividend = leftValue(node.left);
  const std::int32_t divisor = leftValue(node.right);
  if (divisor == 0) {
    if (pass.firstReport(&node)) warnAt(pass, node, "Division by zero is not folded; it is left to run time.");
    return &node;
  }
  if (dividend == std::numeric_limits<std::int32_t>::min() && divisor == -1) {
    if (pass.firstReport(&node)) {
      warnAt(pass, node, "Division of -2147483648 by -1 overflows 32 bits and is not folded; it is left to run time.");
    }
    return &node;
  }
  return pass.tree.make<CInteg>(dividend / divisor);
}

// An addition of two integers folds; one that involves a literal string, a
// string flag or a concatenation becomes a concatenation.
CTreeItem* foldAdd(SimplifyPass& pass, CAdd& node) {
  if (evaluateOperands(pass, node)) {
    return pass.tree.make<CInteg>(wrap(bits(leftValue(node.left)) + bits(leftValue(node.right))));
  }
  const auto either = [&node](std::int16_t kind) { return hasKind(node.left, kind) || hasKind(node.right, kind); };
  if (either(NodeKind::String)) return pass.tree.make<CConcat>(node.left, node.right)->simplify(pass);
  if (either(NodeKind::StringFlag) || either(NodeKind::StringFlagArray)) {
    return pass.tree.make<CConcat>(node.left, node.right);
  }
  if (either(NodeKind::Concat)) return pass.tree.make<CConcat>(node.left, node.right)->simplify(pass);
  return &node;
}

// The fold of one arithmetic node, which the caller has marked as being simplified.
CTreeItem* foldArithmetic(SimplifyPass& pass, CNode& node) {
  switch (node.kind) {
    case NodeKind::Mul: return foldMul(pass, static_cast<CMul&>(node));
    case NodeKind::Div: return foldDiv(pass, static_cast<CDiv&>(node));
    case NodeKind::Add: return foldAdd(pass, static_cast<CAdd&>(node));
    case NodeKind::Sub: return foldSub(pass, static_cast<CSub&>(node));
    default: return &node;
  }
}

// The text of a literal string, or of a string constant whose value is one;
// null for anything else.
const char* stringText(CTreeItem* item) {
  if (hasKind(item, NodeKind::String)) return static_cast<CString*>(item)->text;
  if (hasKind(item, NodeKind::StringConst)) {
    CTreeItem* value = static_cast<CStringConst*>(item)->value;
    if (hasKind(value, NodeKind::String)) return static_cast<CString*>(value)->text;
  }
  return nullptr;
}

}  // namespace

// --- the pass ---

CTreeItem* SimplifyPass::simplify(CTreeItem* item) {
  if (!item || !enter(item)) return item;
  CTreeItem* result = item->simplify(*this);
  leave(item);
  return result;
}

CTreeItem* evaluate(SimplifyPass& pass, CTreeItem* item) {
  CNode* node = asNode(item);
  if (!node) return item;
  switch (node->kind) {
    case NodeKind::Const: {
      CTreeItem* value = static_cast<CConst*>(node)->value;
      return value ? value : item;
    }
    case NodeKind::Mul:
    case NodeKind::Div:
    case NodeKind::Add:
    case NodeKind::Sub: {
      if (!pass.enter(node)) return item;  // a cycle through shared nodes
      CTreeItem* result = foldArithmetic(pass, *node);
      pass.leave(node);
      return result;
    }
    case NodeKind::Ident: {
      CTreeItem* found = pass.tree.findDeclaration(static_cast<CIdent*>(node)->name, pass.tree.ActiveRoom);
      return asInteger(found) ? found : item;
    }
    default: return item;  // an integer, or nothing to evaluate
  }
}

void simplifyProgram(TreeContext& tree) {
  SimplifyPass pass(tree);
  // A root is a sequence, which returns itself.
  pass.simplify(tree.ProgramTree);
  pass.simplify(tree.ExternReadTree);
  pass.simplify(tree.ExternWriteTree);
}

// --- sequences and the items that have nothing to simplify ---

CTreeItem* CSequence::simplify(SimplifyPass& pass) {
  for (CSequence* cell = this; cell; cell = cell->next) pass.replace(cell->item);
  return this;
}

CTreeItem* CNode::simplify(SimplifyPass&) { return this; }
CTreeItem* CSkip::simplify(SimplifyPass&) { return this; }
CTreeItem* CIdent::simplify(SimplifyPass&) { return this; }
CTreeItem* CInteg::simplify(SimplifyPass&) { return this; }
CTreeItem* CString::simplify(SimplifyPass&) { return this; }
CTreeItem* CGetAttribute::simplify(SimplifyPass&) { return this; }
CTreeItem* CHasAttribute::simplify(SimplifyPass&) { return this; }
CTreeItem* CRef::simplify(SimplifyPass&) { return this; }

// --- arithmetic and strings ---

// The node is being simplified already (SimplifyPass::simplify marked it),
// so the fold runs without a second mark.
CTreeItem* CMul::simplify(SimplifyPass& pass) { return foldArithmetic(pass, *this); }
CTreeItem* CDiv::simplify(SimplifyPass& pass) { return foldArithmetic(pass, *this); }
CTreeItem* CAdd::simplify(SimplifyPass& pass) { return foldArithmetic(pass, *this); }
CTreeItem* CSub::simplify(SimplifyPass& pass) { return foldArithmetic(pass, *this); }

// Two string texts are joined into one new string, numbered for the joined
// text. A joined text too long for a string node leaves the concatenation as
// it is: nothing is cut.
CTreeItem* CConcat::simplify(SimplifyPass& pass) {
  pass.replace(left);
  pass.replace(right);
  const char* leftText = stringText(left);
  const char* rightText = stringText(right);
  if (!leftText || !rightText) return this;
  const std::string_view first(leftText);
  const std::string_view second(rightText);
  if (first.size() + second.size() >= kStringTextSize) return this;
  std::string joined;
  joined.reserve(first.size() + second.size());
  joined.append(first).append(second);
  return pass.tree.make<CString>(joined, false);
}

// --- conditions and other expressions ---

CTreeItem* CAnd::simplify(SimplifyPass& pass) {
  pass.replace(left);
  pass.replace(right);
  return this;
}

CTreeItem* COr::simplify(SimplifyPass& pass) {
  pass.replace(left);
  pass.replace(right);
  return this;
}

CTreeItem* CEqual::simplify(SimplifyPass& pass) {
  pass.replace(left);
  pass.replace(right);
  return this;
}

CTreeItem* CGreater::simplify(SimplifyPass& pass) {
  pass.replace(left);
  pass.replace(right);
  return this;
}

CTreeItem* CLess::simplify(SimplifyPass& pass) {
  pass.replace(left);
  pass.replace(right);
  return this;
}

CTreeItem* CNot::simplify(SimplifyPass& pass) {
  pass.replace(operand);
  return this;
}

CTreeItem* CIs::simplify(SimplifyPass& pass) {
  pass.replace(operand);
  return this;
}

CTreeItem* CEvaluateRoomName::simplify(SimplifyPass& pass) {
  pass.replace(operand);
  return this;
}

CTreeItem* CRange::simplify(SimplifyPass& pass) {
  pass.replace(low);
  pass.replace(high);
  return this;
}

CTreeItem* CIn::simplify(SimplifyPass& pass) {
  pass.replace(value);
  pass.replace(set);
  return this;
}

CTreeItem* CSlice::simplify(SimplifyPass& pass) {
  pass.replace(index);
  return this;
}

CTreeItem* CStringSlice::simplify(SimplifyPass& pass) {
  pass.replace(index);
  return this;
}

CTreeItem* CEvent::simplify(SimplifyPass& pass) {
  pass.replace(expression);
  return this;
}

CTreeItem* CRoomGetAttribute::simplify(SimplifyPass& pass) {
  pass.replace(room);
  return this;
}

}  // namespace varn
