// The node model: the interface every tree item implements (four operations,
// one per pass, always in this slot order), the node record every node class
// starts with, the base of named nodes, and the sequence (a linked list of
// cells). The node classes themselves live in declarations.h, blocks.h,
// statements.h, expressions.h and lists.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "compiler/driver/source_position.h"
#include "compiler/tree/node_kind.h"

namespace varn {

class NodeArena;
class TreeContext;

// The state of each pass; every pass hands its own to the items it visits.
class TraceWriter;  // the trace file
class IdentifyPass;  // name resolution and type checks
class SimplifyPass;  // constant folding
class CodeGenerator;  // the compiled files

// A node or a sequence. Items are owned by the compilation's arena and never
// deleted through this interface, hence no virtual destructor.
class CTreeItem {
 public:
  CTreeItem(const CTreeItem&) = delete;
  CTreeItem& operator=(const CTreeItem&) = delete;

  // Slot 1: writes this item's part of the trace file, indented by indent blanks.
  virtual void print(TraceWriter& trace, std::uint16_t indent) = 0;
  // Slot 2: the item that takes this one's place after name resolution.
  virtual CTreeItem* identify(IdentifyPass& pass) = 0;
  // Slot 3: the item that takes this one's place after constant folding.
  virtual CTreeItem* simplify(SimplifyPass& pass) = 0;
  // Slot 4: writes this item's encoding to the compiled files.
  virtual void generate(CodeGenerator& generator) = 0;
  // Whether this item is a CNode (the other kind is CSequence): the passes
  // ask for every node, and dynamic_cast costs a walk of the type tree.
  virtual bool isNode() const { return false; }

 protected:
  CTreeItem() = default;
  ~CTreeItem() = default;
};

// The four operations, declared in every class that overrides them.
#define VARN_TREE_OPERATIONS                                     \
  void print(TraceWriter& trace, std::uint16_t indent) override; \
  CTreeItem* identify(IdentifyPass& pass) override;              \
  CTreeItem* simplify(SimplifyPass& pass) override;              \
  void generate(CodeGenerator& generator) override;

// Limits of the node texts, terminator included. A node keeps each text in
// the compilation's arena at its own length; these are the most it keeps.
inline constexpr std::size_t kNameSize = 52;
inline constexpr std::size_t kDefinitionNameSize = 128;
inline constexpr std::size_t kStringTextSize = 1024;
inline constexpr std::size_t kLongNameSize = 256;  // event names, list names
inline constexpr std::size_t kShortAttributeSize = 50;

// The deepest expression a script may hold: far beyond anything written by
// hand, and shallow enough for the recursion of every pass over it.
inline constexpr std::uint16_t kMaxExpressionDepth = 1000;

// A zero-terminated copy of text in the arena of ctx, for a node to own. A
// text of size bytes or more is cut to size - 1 and reported as a warning
// naming what was cut. Returns the stored bytes (without the terminator).
std::span<char> storeText(TreeContext& ctx, std::string_view text, std::size_t size, std::string_view what);

// The common node record. A CNode built with a kind is itself a complete
// statement node for the statements without operands ("Exit", "Leave",
// "TRUE" ...). The display name is not stored: it is the kind table's text,
// except for a CCustomDisplayNode.
class CNode : public CTreeItem {
 public:
  // Empty display name, kind -1.
  explicit CNode(TreeContext& ctx);
  // The display name is the kind table's.
  CNode(TreeContext& ctx, std::int16_t kind);

  VARN_TREE_OPERATIONS
  bool isNode() const final { return true; }

  // Pops the recorded token positions down to the one recorded under key and
  // makes it this node's opening position; with no such entry, the current
  // input position is used.
  void setOpenPosition(TreeContext& ctx, int key);

  // Makes this node one deeper than the deepest of its operands (nodes, or
  // sequences whose items count). Every pass recurses over expressions, so a
  // tree deeper than kMaxExpressionDepth is refused where it is built: the
  // first such node reports an error, which stops the tree's construction.
  void nestOver(TreeContext& ctx, std::initializer_list<const CTreeItem*> operands);

  SourcePosition position() const { return {fileIndex, line, column}; }
  SourcePosition openPosition() const { return {openFileIndex, openLine, openColumn}; }

  // The heading the trace writes and the messages name the node by; "" for
  // none. Zero-terminated, and lives as long as the node.
  const char* displayName() const;

  // Ordered for size rather than as the trace lists them: the small fields
  // share the last word.
  std::int32_t line;
  std::int32_t column;
  std::int32_t openLine;
  std::int32_t openColumn;
  std::int16_t kind;
  std::uint8_t fileIndex;
  std::uint8_t openFileIndex;
  std::uint8_t visited : 1 = 0;  // set by the first identification of a phrase
  std::uint8_t listed : 1 = 0;  // set once the node is on a declaration list
  std::uint8_t hasCustomDisplayName : 1 = 0;  // set by CCustomDisplayNode only
  // Expression nesting: 1, or one more than the deepest operand for the
  // nodes built over operands (see nestOver). Fits in the record's padding.
  std::uint16_t depth = 1;

 private:
  // Both positions become the current input position.
  void capturePosition(TreeContext& ctx);
};

// A node of some kind shown under a display name of its own rather than the
// kind table's; it behaves as a plain CNode of that kind otherwise. Rare, so
// the text is kept here rather than in every node.
class CCustomDisplayNode : public CNode {
 public:
  // A text of kDisplayNameSize bytes or more is cut and reported as a warning.
  CCustomDisplayNode(TreeContext& ctx, std::string_view displayName, std::int16_t kind);

  const char* customDisplayName;  // arena-owned
};

// Base of the classes that carry a name from the script. Overrides none of
// the four operations.
class CNamedNode : public CNode {
 public:
  // The display name is the kind table's.
  CNamedNode(TreeContext& ctx, std::int16_t kind, std::string_view name);

  // Replaces the name (a phrase's qualified name replaces its plain name).
  void setName(TreeContext& ctx, std::string_view newName);

  const char* name;  // arena-owned, at most kNameSize - 1 characters
};

// A sequence is its head cell; each cell holds one item (or none) and links to
// the next. Cells keep no link to the last cell: the tree has far more cells
// than sequences, so whoever appends many items keeps the end (SequenceTail).
class CSequence : public CTreeItem {
 public:
  // The empty sequence.
  CSequence() = default;
  // A one-element cell.
  explicit CSequence(CTreeItem* element) : item(element) {}

  VARN_TREE_OPERATIONS

  // On a head cell: the first item goes into the head itself, every later one
  // into a new cell after the last. Appending null to an empty sequence leaves
  // it empty; appending null to a non-empty one adds an empty cell. Walks to
  // the end: for a few appends; loops use a SequenceTail.
  void append(NodeArena& arena, CTreeItem* element);

  // append with the last cell already known; returns the new last cell.
  CSequence* appendAfter(NodeArena& arena, CSequence* lastCell, CTreeItem* element);

  CTreeItem* item = nullptr;
  CSequence* next = nullptr;
};

// The end of one sequence, for appending many items at constant cost each.
// Appends made to the sequence by other means in between are caught up with.
class SequenceTail {
 public:
  SequenceTail() = default;  // of no sequence yet
  explicit SequenceTail(CSequence& sequence) : sequence_(&sequence), last_(&sequence) {}

  void append(NodeArena& arena, CTreeItem* element);
  CSequence* sequence() const { return sequence_; }

 private:
  CSequence* sequence_ = nullptr;
  CSequence* last_ = nullptr;  // the last cell seen
};

// What dynamic_cast<CNode*> and dynamic_cast<CSequence*> give, at the cost of
// one virtual call.
inline CNode* nodeCast(CTreeItem* item) { return item && item->isNode() ? static_cast<CNode*>(item) : nullptr; }
inline const CNode* nodeCast(const CTreeItem* item) {
  return item && item->isNode() ? static_cast<const CNode*>(item) : nullptr;
}
inline CSequence* sequenceCast(CTreeItem* item) {
  return item && !item->isNode() ? static_cast<CSequence*>(item) : nullptr;
}

}  // namespace varn
