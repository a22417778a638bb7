// Kind codes of the syntax-tree nodes as named constants, and the lookups of
// display name and class name by kind. All of it comes from node_kinds.def.
#pragma once

#include <cstdint>
#include <string_view>

namespace varn {

// NodeKind::Flag, NodeKind::Exit, ...: the `kind` field of a node holds one.
namespace NodeKind {
enum : std::int16_t {
#define VARN_NODE_CLASS(kind, Name, Class, Base, display) Name = (kind),
#define VARN_PLAIN_NODE(kind, Name, display) Name = (kind),
#include "compiler/tree/node_kinds.def"
  // The encoding of a sequence; no node carries it.
  Sequence = 47,
  // The kind of a node built with CNode's default constructor.
  None = -1,
};
}  // namespace NodeKind

// The longest display name a node keeps, terminator included.
inline constexpr std::size_t kDisplayNameSize = 26;

// The display name a node of this kind carries; empty for an unknown kind.
std::string_view displayNameOfKind(int kind);
// The same text, zero-terminated ("" for an unknown kind): the table holds
// string literals, which outlive every node.
const char* displayTextOfKind(int kind);
// The C++ class of this kind ("CNode" for the plain statement nodes); empty
// for an unknown kind.
std::string_view classNameOfKind(int kind);
// True for the kinds whose class derives from CNamedNode.
bool isNamedKind(int kind);

}  // namespace varn
