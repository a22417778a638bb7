// Lookups over the kind table of node_kinds.def.
#include "compiler/tree/node_kind.h"

#include <array>

namespace varn {
namespace {

// Answers questions about a node kind from a table built at compile time out of node_kinds.def.
// The public lookups go through find, which turns an out-of-range or unused code into null, and
// each then gives its own empty or false answer.
struct KindInfo {
  std::string_view display;
  std::string_view className;
  bool named = false;
};

// Compares only the direct base's name, so CIdent must be listed for CSpecialIdent to count as
// named.
constexpr bool derivesFromNamed(std::string_view base) { return base == "CNamedNode" || base == "CIdent"; }

// Indexed by kind code; codes without a node have an empty entry.
constexpr std::array<KindInfo, 106> kKinds = [] {
  std::array<KindInfo, 106> table{};
#define VARN_NODE_CLASS(kind, Name, Class, Base, display) table[kind] = {display, #Class, derivesFromNamed(#Base)};
#define VARN_PLAIN_NODE(kind, Name, display) table[kind] = {display, "CNode", false};
#include "compiler/tree/node_kinds.def"
  return table;
}();

// Every display name fits the node's buffer.
constexpr bool allDisplayNamesFit() {
  for (const KindInfo& info : kKinds) {
    // The terminator needs a place too: 25 characters fit the buffer of 26, 26 do not.
    if (info.display.size() >= kDisplayNameSize) return false;
  }
  return true;
}
static_assert(allDisplayNamesFit(), "a display name is longer than the node's buffer");

const KindInfo* find(int kind) {
  if (kind < 0 || kind >= static_cast<int>(kKinds.size())) return nullptr;
  const KindInfo& info = kKinds[static_cast<std::size_t>(kind)];
  // An empty class name marks a gap.
  return info.className.empty() ? nullptr : &info;
}

}  // namespace

std::string_view displayNameOfKind(int kind) {
  const KindInfo* info = find(kind);
  return info ? info->display : std::string_view();
}

const char* displayTextOfKind(int kind) {
  const KindInfo* info = find(kind);
  // A default string_view has null data, hence the literal "".
  return info && !info->display.empty() ? info->display.data() : "";
}

std::string_view classNameOfKind(int kind) {
  const KindInfo* info = find(kind);
  return info ? info->className : std::string_view();
}

bool isNamedKind(int kind) {
  const KindInfo* info = find(kind);
  return info && info->named;
}

}  // namespace varn
