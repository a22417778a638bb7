// The node record: position capture, opening positions, node texts in the
// arena, and sequence cells.
#include "compiler/tree/nodes.h"

#include <cstring>

#include "compiler/tree/tree_context.h"

namespace varn {
namespace {

// 0, 0, 0 before any input file is open.
SourcePosition currentPosition(TreeContext& ctx) {
  const SourcePosition& where = ctx.diagnostics().position();
  if (where.fileIndex < 0) return {0, 0, 0};
  return where;
}

}  // namespace

std::span<char> storeText(TreeContext& ctx, std::string_view text, std::size_t size, std::string_view what) {
  std::size_t stored = text.size();
  if (stored >= size) {
    stored = size - 1;
    ctx.diagnostics().report(Severity::Warning, "%s longer than %d characters, cut: %s",
                             {what, static_cast<int>(stored), text});
  }
  char* copy = ctx.arena().allocateText(stored);
  if (stored > 0) std::memcpy(copy, text.data(), stored);
  copy[stored] = '\0';
  return {copy, stored};
}

CNode::CNode(TreeContext& ctx) : CNode(ctx, "", NodeKind::None) {}

CNode::CNode(TreeContext& ctx, std::string_view displayText, std::int16_t kindCode) : kind(kindCode) {
  // The kind table's texts are zero-terminated literals that outlive every
  // node: a node of the kind's own display name points at its entry.
  const std::string_view own = displayNameOfKind(kindCode);
  if (displayText.data() == own.data() && displayText.size() == own.size()) {
    displayName = own.empty() ? "" : own.data();
  } else if (displayText.empty()) {
    displayName = "";
  } else {
    displayName = storeText(ctx, displayText, kDisplayNameSize, "Display name").data();
  }
  const SourcePosition where = currentPosition(ctx);
  line = openLine = where.line;
  column = openColumn = where.column;
  fileIndex = openFileIndex = static_cast<std::uint8_t>(where.fileIndex);
}

CNode::CNode(TreeContext& ctx, std::int16_t kindCode) : CNode(ctx, displayNameOfKind(kindCode), kindCode) {}

void CNode::setOpenPosition(TreeContext& ctx, int key) {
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

CNamedNode::CNamedNode(TreeContext& ctx, std::int16_t kindCode, std::string_view nameText)
    : CNode(ctx, kindCode), name(storeText(ctx, nameText, kNameSize, "Name").data()) {}

void CNamedNode::setName(TreeContext& ctx, std::string_view newName) {
  ctx.renamingNode(*this);
  name = storeText(ctx, newName, kNameSize, "Name").data();
}

void CSequence::append(NodeArena& arena, CTreeItem* element) {
  if (!item) {
    item = element;
    last = element ? this : nullptr;
    return;
  }
  CSequence* cell = arena.create<CSequence>(element);
  last->next = cell;
  last = cell;
}

}  // namespace varn
