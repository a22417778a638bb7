// The node record: position capture, opening positions, node texts in the
// arena, and sequence cells.
#include "compiler/tree/nodes.h"

#include <algorithm>
#include <cstring>

#include "compiler/tree/tree_context.h"

namespace varn {
namespace {

// 0, 0, 0 before any input file is open.
SourcePosition currentPosition(TreeContext& ctx) {
  const SourcePosition& where = ctx.diagnostics().position();
  // A negative index must not reach a node: capturePosition narrows it to an unsigned byte, where
  // -1 would read as 255.
  if (where.fileIndex < 0) return {0, 0, 0};
  return where;
}

// An operand's nesting: a node's depth, the deepest item of a sequence, 0 for none.
std::uint16_t depthOf(const CTreeItem* item) {
  // nodeCast rather than dynamic_cast: every expression node asks this of its operands.
  if (const CNode* node = nodeCast(item)) return node->depth;
  std::uint16_t deepest = 0;
  if (item) {
    const auto* sequence = static_cast<const CSequence*>(item);
    for (const CSequence* cell = sequence; cell != nullptr; cell = cell->next) {
      deepest = std::max(deepest, depthOf(cell->item));
    }
  }
  return deepest;
}

}  // namespace

std::span<char> storeText(TreeContext& ctx, std::string_view text, std::size_t size, std::string_view what) {
  std::size_t stored = text.size();
  // size counts the terminator, so it must be at least 1: with 52, a text of 51 bytes is kept
  // whole and one of 52 is cut to 51.
  if (stored >= size) {
    stored = size - 1;
    ctx.diagnostics().report(Severity::Warning, "%s longer than %d characters, cut: %s",
                             {what, static_cast<int>(stored), text});
  }
  char* copy = ctx.arena().allocateText(stored);
  // An empty view may carry a null pointer, which memcpy does not accept even for zero bytes.
  if (stored > 0) std::memcpy(copy, text.data(), stored);
  copy[stored] = '\0';
  return {copy, stored};
}

CNode::CNode(TreeContext& ctx) : CNode(ctx, NodeKind::None) {}

CNode::CNode(TreeContext& ctx, std::int16_t kindCode) : kind(kindCode) { capturePosition(ctx); }

const char* CNode::displayName() const {
  if (hasCustomDisplayName) return static_cast<const CCustomDisplayNode*>(this)->customDisplayName;
  return displayTextOfKind(kind);
}

CCustomDisplayNode::CCustomDisplayNode(TreeContext& ctx, std::string_view displayText, std::int16_t kindCode)
    : CNode(ctx, kindCode), customDisplayName(storeText(ctx, displayText, kDisplayNameSize, "Display name").data()) {
  // Set only after customDisplayName holds its text, because displayName casts to this class on
  // the strength of this bit.
  hasCustomDisplayName = 1;
}

void CNode::capturePosition(TreeContext& ctx) {
  const SourcePosition where = currentPosition(ctx);
  line = openLine = where.line;
  column = openColumn = where.column;
  fileIndex = openFileIndex = static_cast<std::uint8_t>(where.fileIndex);
}

void CNode::setOpenPosition(TreeContext& ctx, int key) {
  // The positions are used as a stack: with keys 5, 7, 9 recorded in that order, asking for 7
  // discards 9, takes 7 and leaves 5. A key that is not there empties the stack.
  RecordedPositions& recorded = ctx.recordedPositions();
  while (!recorded.empty()) {
    const RecordedPosition entry = recorded.back();
    recorded.pop_back();
    if (entry.key == key) {
      openFileIndex = static_cast<std::uint8_t>(entry.position.fileIndex < 0 ? 0 : entry.position.fileIndex);
      openLine = entry.position.line;
      openColumn = entry.position.column;
      return;
    }
  }
  const SourcePosition where = currentPosition(ctx);
  openFileIndex = static_cast<std::uint8_t>(where.fileIndex);
  openLine = where.line;
  openColumn = where.column;
}

void CNode::nestOver(TreeContext& ctx, std::initializer_list<const CTreeItem*> operands) {
  std::uint16_t deepest = 0;
  for (const CTreeItem* operand : operands) deepest = std::max(deepest, depthOf(operand));
  // Operands of depth 3 and 1 make this node 4, and 999 still gives 1000; an operand already at
  // 1000 is refused.
  if (deepest >= kMaxExpressionDepth) {
    // Reported once: the error stops the tree's construction, and the depth
    // stays where it is.
    if (!ctx.diagnostics().errorFlag()) {
      ctx.diagnostics().report(Severity::Error, "Expression nested deeper than %d levels",
                               {static_cast<int>(kMaxExpressionDepth)});
    }
    // Staying at the limit makes a node nested over this one fail the same test, and keeps the
    // 16-bit depth from wrapping.
    depth = kMaxExpressionDepth;
    return;
  }
  depth = static_cast<std::uint16_t>(deepest + 1);
}

CNamedNode::CNamedNode(TreeContext& ctx, std::int16_t kindCode, std::string_view nameText)
    : CNode(ctx, kindCode), name(storeText(ctx, nameText, kNameSize, "Name").data()) {}

void CNamedNode::setName(TreeContext& ctx, std::string_view newName) {
  ctx.renamingNode(*this);
  name = storeText(ctx, newName, kNameSize, "Name").data();
}

void CSequence::append(NodeArena& arena, CTreeItem* element) {
  CSequence* lastCell = this;
  while (lastCell->next) lastCell = lastCell->next;
  appendAfter(arena, lastCell, element);
}

CSequence* CSequence::appendAfter(NodeArena& arena, CSequence* lastCell, CTreeItem* element) {
  // The head alone decides emptiness, whatever lastCell is. A null element leaves it empty, so the
  // next append fills the same cell.
  if (!item) {
    item = element;
    return this;
  }
  CSequence* cell = arena.create<CSequence>(element);
  // lastCell must really be the end: cells already linked after it would be dropped from the
  // sequence.
  lastCell->next = cell;
  return cell;
}

void SequenceTail::append(NodeArena& arena, CTreeItem* element) {
  while (last_->next) last_ = last_->next;
  // Called on the head, not on last_, because appendAfter fills the cell it is called on when that
  // one holds no item.
  last_ = sequence_->appendAfter(arena, last_, element);
}

}  // namespace varn
