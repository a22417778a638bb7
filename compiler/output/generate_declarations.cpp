// Slot 4, generate, for sequences, declarations and blocks. A declaration
// that stays in the tree is written as a reference to its number; the blocks
// (conversations, phrases, sections, the initial and error blocks) also write
// their conversation-table entry or record their phrase offsets.

#include <cstdint>

#include "compiler/output/code_generator.h"
#include "compiler/tree/tree.h"

namespace varn {

// A sequence: its kind, a zero position record, the number of cells that
// hold an item, then those items.
void CSequence::generate(CodeGenerator& g) {
  std::int32_t count = 0;
  for (const CSequence* cell = this; cell; cell = cell->next) {
    if (cell->item) ++count;
  }
  if (count > INT16_MAX) {
    // The count shares its word with the markers: past 32767 it would read
    // as one. Reported at the first item that has a position.
    const CNode* at = nullptr;
    for (const CSequence* cell = this; cell && !at; cell = cell->next) at = dynamic_cast<const CNode*>(cell->item);
    const MessageArgs args = {static_cast<long long>(count), static_cast<long long>(INT16_MAX)};
    const char* format = "A sequence of %d items is too long; at most %d fit";
    if (at) {
      g.reportAt(*at, Severity::Error, format, args);
    } else {
      g.tree().diagnostics().report(Severity::Error, format, args);
    }
  }
  g.word(SerialKind::Sequence);
  g.zeroPosition();
  g.word(count);
  for (CSequence* cell = this; cell; cell = cell->next) g.child(cell->item);
}

// Restructuring has taken constants out of the tree; their uses share the
// value node, which writes itself.
void CConst::generate(CodeGenerator&) {}
void CStringConst::generate(CodeGenerator&) {}

namespace {

void numberedLeaf(CodeGenerator& g, const CNode& node, std::int16_t kind, std::int16_t id) {
  g.head(node, kind);
  g.number(node, id);
  g.end();
}

// Arrays: the first element's number and the lower bound, no marker, no end.
void arrayLeaf(CodeGenerator& g, const CNode& node, std::int16_t kind, std::int16_t id, std::int16_t lowerBound) {
  g.head(node, kind);
  g.word(id);
  g.word(lowerBound);
}

}  // namespace

void CFlag::generate(CodeGenerator& g) { numberedLeaf(g, *this, NodeKind::Flag, id); }
void CStringFlag::generate(CodeGenerator& g) { numberedLeaf(g, *this, NodeKind::StringFlag, id); }
// External flags are flags to the game.
void CExtFlag::generate(CodeGenerator& g) { numberedLeaf(g, *this, NodeKind::Flag, id); }
void CExtStringFlag::generate(CodeGenerator& g) { numberedLeaf(g, *this, NodeKind::StringFlag, id); }
void CUserFunc::generate(CodeGenerator& g) { numberedLeaf(g, *this, NodeKind::UserFunc, id); }
void CObject::generate(CodeGenerator& g) { numberedLeaf(g, *this, NodeKind::Object, id); }
void CObjectRef::generate(CodeGenerator& g) { numberedLeaf(g, *this, NodeKind::ObjectRef, id); }
void CListDcl::generate(CodeGenerator& g) { numberedLeaf(g, *this, NodeKind::ListDcl, id); }

void CFlagArray::generate(CodeGenerator& g) { arrayLeaf(g, *this, NodeKind::FlagArray, id, lowerBound); }
void CExternFlagArray::generate(CodeGenerator& g) { arrayLeaf(g, *this, NodeKind::FlagArray, id, lowerBound); }
void CStringFlagArray::generate(CodeGenerator& g) { arrayLeaf(g, *this, NodeKind::StringFlagArray, id, lowerBound); }
void CExternStringFlagArray::generate(CodeGenerator& g) {
  arrayLeaf(g, *this, NodeKind::StringFlagArray, id, lowerBound);
}

// A conversation: its entry (offset of its node), the node with its packed
// local counts and a word that reads 1 in the release file and 2 in the
// debug file, its condition after the entry in the conversation pair, and
// its body and declarations in the general pair.
void CConversation::generate(CodeGenerator& g) {
  g.blockEntry(*this, id);
  g.head(*this, NodeKind::Conversation);
  g.word(kNumberFollows);
  g.localCounts(*this, locals);
  g.copyMode = CodeGenerator::CopyMode::ReleaseOnly;
  g.word(1);
  g.copyMode = CodeGenerator::CopyMode::DebugOnly;
  g.word(2);
  g.copyMode = CodeGenerator::CopyMode::Both;
  g.pair = CodeGenerator::Pair::Conversation;
  g.child(check);
  g.pair = CodeGenerator::Pair::General;
  g.child(body);
  g.child(declarations);
}

// A phrase: no table entry; its offsets go to the phrase tables and its name
// and number to the phrase list.
void CPhrase::generate(CodeGenerator& g) {
  g.recordPhrase(*this, id);
  g.head(*this, NodeKind::Phrase);
  g.word(kNumberFollows);
  g.localCounts(*this, locals);
  g.word(2);
  g.child(body);
  g.child(declarations);
  g.copyMode = CodeGenerator::CopyMode::Both;
}

// A section (also a room's): an entry whose value, patched once the body is
// written, is the index of the section's last entry; its check goes to the
// conversation pair and its body stands in its place in the general pair.
void CSection::generate(CodeGenerator& g) {
  const CodeGenerator::EntryPlace entry = g.sectionEntry(*this);
  g.pair = CodeGenerator::Pair::Conversation;
  g.child(check);
  g.pair = CodeGenerator::Pair::General;
  g.child(body);
  g.patchSectionEntry(entry);
}

namespace {

// The initial and the error block: an entry, the node with one child, and a
// skip node as their condition in the conversation pair.
void generateStartBlock(CodeGenerator& g, CNode& block, CSequence* body) {
  g.blockEntry(block, 0);
  g.head(block, block.kind);
  g.word(1);
  g.pair = CodeGenerator::Pair::Conversation;
  g.head(block, NodeKind::Skip);
  g.end();
  g.pair = CodeGenerator::Pair::General;
  g.child(body);
}

}  // namespace

void CInitial::generate(CodeGenerator& g) { generateStartBlock(g, *this, body); }
void CError::generate(CodeGenerator& g) { generateStartBlock(g, *this, body); }

}  // namespace varn
