// How each kind code is laid out in the compiled files: its display name, the
// numbers and texts before its children and how many children it may have.
// The decoder reads by these layouts and reports a node that breaks its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varn::dump {

// How a node's operands are read after its kind code and position record.
enum class Encoding {
  Markers,  // -1 number, -2 text, then 0 (end) or n > 0 children
  Array,  // two bare words: id and lower bound
  Integer,  // one bare long
  String,  // word length + 1, then the scrambled bytes
  Long,  // one bare long (Disable, Enable)
  Conversation,  // -1 locals, the flavour word, then body and declarations
  Unwritten,  // a kind that no node writes into the compiled files
};

struct Layout {
  std::string_view operands;  // "N" a number, "S" a text, in order
  std::string_view children;  // allowed child counts: "0", "1,2", "*" any
  std::string_view labels;  // comma-separated label per operand
};

struct KindInfo {
  std::string_view display;  // empty for a code no node or record uses
  Encoding encoding = Encoding::Unwritten;
  std::vector<Layout> layouts;  // the first one names the operands
};

const KindInfo& kindInfo(int kind);

// The display name, or "kind N" for a code nothing uses.
std::string kindName(int kind);

// True when the operands ("N", "S" ...) and the child count fit one of the layouts.
bool fitsLayout(const KindInfo& info, std::string_view operands, std::size_t children);

// The label of operand i of a node of this kind ("ID", "Name" ...).
std::string_view operandLabel(int kind, std::size_t index);

// The layouts as text for a message: "N, 0 children" or "S, 1 or 2 children".
std::string describeLayouts(const KindInfo& info);

// The code of a sequence; the sequence-only codes 49, 103, 104 and 106 name a
// user-function call, the two halves of a method call and a string reference.
inline constexpr int kSequenceKind = 47;

}  // namespace varn::dump
