// The layout table. Display names come from the node kind list shared with the
// compiler; the layouts are those of the compiled-file format, kind by kind.
#include "compiler/dump/node_layouts.h"

#include <array>
#include <charconv>

namespace varn::dump {
namespace {

// Codes run from 0 to 106. The table is indexed without a bounds test while it is built, so a
// higher code needs a higher count.
constexpr int kKindCount = 107;

using Table = std::array<KindInfo, kKindCount>;

void markers(Table& t, int kind, std::vector<Layout> layouts) {
  // Replaces the kind's layouts instead of adding to them, so a kind with alternatives must pass
  // them all in one call.
  t[kind].encoding = Encoding::Markers;
  t[kind].layouts = std::move(layouts);
}

Table buildTable() {
  Table t;
// The included list expands to one assignment per kind through these two macros. It sets names
// only; a kind that gets no encoding below is refused by the decoder.
#define VARN_NODE_CLASS(code, Name, Class, Base, text) t[code].display = text;
#define VARN_PLAIN_NODE(code, Name, text) t[code].display = text;
#include "compiler/tree/node_kinds.def"
  t[47].display = "Sequence";
  t[49].display = "UserFuncCall";
  t[103].display = "MethodObject";
  t[104].display = "MethodEnd";
  t[106].display = "StringRef";

  // A layout is three strings: the operand pattern, the allowed child counts and the operand
  // labels. {"NS", "1,2", "aType,Name"} means a number labelled aType, a text labelled Name, then
  // one or two children.
  const Layout end{"", "0", ""};
  for (int kind : {0, 15, 17, 18, 24, 28, 29, 37, 38, 54, 55, 57, 58, 59, 60, 104}) markers(t, kind, {end});
  // The identifier that closes a CopyMethod carries the copy's name.
  markers(t, 21, {{"S", "0", "Name"}, end});
  markers(t, 99, {{"S", "0", "Name"}});
  for (int kind : {3, 5, 61, 74, 101}) markers(t, kind, {{"N", "0", "ID"}});
  markers(t, 7, {{"N", "0", "ID"}});
  for (int kind : {10, 11, 16, 22, 41, 50, 70, 77, 81, 82, 86, 87, 95, 96, 100, 103, 105}) {
    markers(t, kind, {{"", "1", ""}});
  }
  for (int kind : {14, 23, 26, 31, 32, 33, 34, 36, 39, 40, 42, 43, 44, 45, 46, 48, 53, 67, 84, 85}) {
    markers(t, kind, {{"", "2", ""}});
  }
  for (int kind : {12, 13, 78}) markers(t, kind, {{"", "3", ""}});
  for (int kind : {64, 65, 66}) markers(t, kind, {{"S", "1", "Name"}});
  markers(t, 89, {{"S", "1", "Method"}});
  markers(t, 97, {{"S", "1", "Name"}});
  markers(t, 63, {{"S", "2", "Name"}});
  markers(t, 98, {{"S", "2", "Name"}});
  markers(t, 62, {{"NS", "1,2", "aType,Name"}});
  markers(t, 92, {{"S", "1", "Call"}});
  markers(t, 25, {{"N", "1,2", "Id"}});
  markers(t, 79, {{"N", "2,3", "lType"}});
  markers(t, 80, {{"N", "1,2", "lType"}});
  markers(t, 75, {{"N", "3", "All"}});
  markers(t, 76, {{"N", "2", "Mode"}});
  markers(t, 83, {{"N", "1", "dType"}});
  markers(t, 72, {{"N", "3,4", "Id"}});
  // The layout accepts either count whatever the operand says; checkLayout in the decoder ties the
  // value to the count.
  markers(t, 51, {{"N", "3,5", "Variable"}});
  markers(t, 9, {{"N", "2", "Locals"}});
  // Two forms are allowed. The one with operands comes first because operandLabel reads labels
  // from the first layout only.
  markers(t, 27, {{"N", "1", "Callee"}, {"", "1", ""}});
  markers(t, 49, {{"N", "1", "Callee"}});
  markers(t, 90, {{"NS", "1", "Mode,Method"}});
  markers(t, 88, {{"NS", "2", "Function,Method"}});
  markers(t, 102, {{"S", "3", "Method"}});
  markers(t, 71, {{"S", "0", "Name"}, {"", "1", ""}});
  markers(t, 91, {{"NS", "0", "List,Name"}});
  markers(t, 106, {{"N", "0", "String"}});
  markers(t, kSequenceKind, {{"", "*", ""}});

  for (int kind : {4, 52}) {
    // The decoder reads this and the encodings below by fixed code and does not hold them against
    // their layouts, which here supply the operand labels.
    t[kind].encoding = Encoding::Array;
    t[kind].layouts = {{"NN", "0", "ID,LB"}};
  }
  t[30].encoding = Encoding::Integer;
  t[30].layouts = {{"N", "0", "Value"}};
  t[35].encoding = Encoding::String;
  t[35].layouts = {{"S", "0", "Value"}};
  for (int kind : {68, 69}) {
    t[kind].encoding = Encoding::Long;
    t[kind].layouts = {{"N", "0", "Conversation"}};
  }
  t[8].encoding = Encoding::Conversation;
  t[8].layouts = {{"N", "2", "Locals"}};
  return t;
}

const Table& table() {
  // Built on first use and kept until the program ends, so references and views into it stay
  // valid.
  static const Table t = buildTable();
  return t;
}

// Tests count against a comma-separated list, where "*" allows any number. For "3,5" and 5, the 3
// fails, the list is cut to "5", and that matches. An empty list allows nothing.
bool childCountAllowed(std::string_view allowed, std::size_t count) {
  if (allowed == "*") return true;
  while (!allowed.empty()) {
    const std::size_t comma = allowed.find(',');
    // For the last item comma is npos, and substr then takes all that is left.
    const std::string_view item = allowed.substr(0, comma);
    std::size_t value = 0;
    std::from_chars(item.data(), item.data() + item.size(), value);
    if (value == count) return true;
    if (comma == std::string_view::npos) break;
    allowed.remove_prefix(comma + 1);
  }
  return false;
}

// Gives "number, 3/5 children" for the pattern N with counts "3,5", and "1 child" for no operands
// with count "1".
std::string describe(const Layout& layout) {
  std::string text;
  for (char c : layout.operands) text += c == 'N' ? "number, " : "text, ";
  if (layout.children == "*") return text + "any number of children";
  std::string counts(layout.children);
  for (char& c : counts) {
    if (c == ',') c = '/';
  }
  return text + counts + (counts == "1" ? " child" : " children");
}

}  // namespace

// Takes any int: a code outside the table gives a shared empty entry, so callers can pass a kind
// straight from a file without a range test.
const KindInfo& kindInfo(int kind) {
  static const KindInfo unknown;
  if (kind < 0 || kind >= kKindCount) return unknown;
  return table()[static_cast<std::size_t>(kind)];
}

// Never empty, so messages can use it for any code: 200 gives "kind 200".
std::string kindName(int kind) {
  const KindInfo& info = kindInfo(kind);
  if (info.display.empty()) return "kind " + std::to_string(kind);
  return std::string(info.display);
}

// The pattern must match in full and in order, and pattern and child count must fit the same
// layout. A kind without layouts fits nothing.
bool fitsLayout(const KindInfo& info, std::string_view operands, std::size_t children) {
  for (const Layout& layout : info.layouts) {
    if (layout.operands == operands && childCountAllowed(layout.children, children)) return true;
  }
  return false;
}

std::string_view operandLabel(int kind, std::size_t index) {
  const KindInfo& info = kindInfo(kind);
  if (info.layouts.empty()) return {};
  std::string_view labels = info.layouts.front().labels;
  // Drops one label per round: from "aType,Name", index 1 leaves "Name", and index 2 finds no
  // comma and gives an empty label. A node with more operands than its layout therefore still
  // prints.
  for (std::size_t i = 0; i < index; ++i) {
    const std::size_t comma = labels.find(',');
    if (comma == std::string_view::npos) return {};
    labels.remove_prefix(comma + 1);
  }
  return labels.substr(0, labels.find(','));
}

// For kind 27 this gives "number, 1 child or 1 child", and for a kind without layouts an empty
// text.
std::string describeLayouts(const KindInfo& info) {
  std::string text;
  for (const Layout& layout : info.layouts) {
    if (!text.empty()) text += " or ";
    text += describe(layout);
  }
  return text;
}

}  // namespace varn::dump
