// Shapes of decoded trees and problem lists for assertions.
#include "dump_test_support.h"

#include "compiler/dump/dump_reader.h"
#include "compiler/dump/node_layouts.h"

namespace varn::dump::testing {

// Builds the text depth first: kind name, then operands in brackets, then children in parentheses;
// an empty list leaves its brackets out, so a bare node is just its name. Text operands are quoted
// but not escaped. It calls itself once per level, so it suits the small fixtures and not very
// deep trees.
std::string shape(const NodeStream& stream, std::uint32_t index) {
  const Node& node = stream.nodes[index];
  std::string text = kindName(node.kind);
  if (!node.operands.empty()) {
    text += "[";
    for (std::size_t i = 0; i < node.operands.size(); ++i) {
      if (i > 0) text += ",";
      const Operand& operand = node.operands[i];
      text += std::string(operandLabel(node.kind, i)) + "=" +
              (operand.isText ? "\"" + operand.text + "\"" : std::to_string(operand.number));
    }
    text += "]";
  }
  if (!node.children.empty()) {
    text += "(";
    for (std::size_t i = 0; i < node.children.size(); ++i) {
      if (i > 0) text += ", ";
      text += shape(stream, node.children[i]);
    }
    text += ")";
  }
  return text;
}

Dump check(const Compilation& c) {
  return checkFiles(c.releaseFiles(), c.debugFiles(), c.sourceListFile(), kStringKey);
}

// Gives an empty string when there are no problems, which is what sound fixtures are compared
// with.
std::string problemText(const Dump& dump) {
  std::string text;
  for (const Problem& p : dump.problems) text += p.file + "@" + std::to_string(p.offset) + ": " + p.message + "\n";
  return text;
}

}  // namespace varn::dump::testing
