// The two stock compilations the dump tests start from.
#include "compiled_builder.h"

namespace varn::dump::testing {
namespace {

// Writes two ready-made compilations item by item into release and debug streams at once. The
// general stream comes first, and the start of each block is marked just before the block is
// written. The conversation table then refers to those marks, so a mark taken late would point
// into the middle of a block. Counts are written ahead of what they count and must be kept in step
// by hand.
void header(DualWriter& general) {
  for (int counter : {7, 2, 1, 0, 3}) general.lng(counter);
}

void errorBlock(DualWriter& general) {
  // The sequence count 3 covers the nodes 22, 28 and 54 below.
  general.node(11, 20).kids(1).seq(3);
  general.node(22, 20).kids(1).string("Error - no valid conversations found.", 20);
  general.node(28, 20).end();
  general.node(54, 20).end();
}

void blockEntry(DualWriter& conversations, int id, DualWriter::Mark at) {
  // Each flavour gets its own offset, because position records make the debug stream longer. Type
  // 0 marks a block, where a section has type 1.
  conversations.entry(id, static_cast<std::int64_t>(at.release), static_cast<std::int64_t>(at.debug), 0);
}

void skipCondition(DualWriter& conversations, int line) { conversations.node(0, line).end(); }

}  // namespace

Compilation smallCompilation(const std::function<void(DualWriter&)>& externRead) {
  Compilation c;
  DualWriter& g = c.general;
  header(g);
  if (externRead) {
    // The count is fixed at 1, so externRead must write exactly one complete node tree.
    g.seq(1);
    externRead(g);
  } else {
    g.seq(0);
  }
  g.seq(0);
  g.seq(2);
  const DualWriter::Mark initial = g.here();
  g.node(10, 1).kids(1).seq(0);
  const DualWriter::Mark error = g.here();
  errorBlock(g);

  c.conversations.word(2);
  blockEntry(c.conversations, 0, initial);
  skipCondition(c.conversations, 1);
  blockEntry(c.conversations, 0, error);
  skipCondition(c.conversations, 20);
  put16(c.rooms, 0);
  return c;
}

Compilation fullCompilation() {
  Compilation c;
  DualWriter& g = c.general;
  header(g);
  g.seq(0);
  g.seq(0);
  // Three items follow: the section, the initial block and the error block.
  g.seq(3);
  // The section of room hall writes only its body.
  g.seq(1);
  const DualWriter::Mark conversation = g.here();
  // Lines 2 to 9; one local flag; the flavour word 1 in release, 2 in debug.
  g.word(8).pos(0, 2, 0, 9).num(256).releaseWord(1).debugWord(2);
  g.seq(2);
  g.node(22, 3).kids(1).string("Hello", 3);
  const DualWriter::Mark phrase = g.here();
  // Its two children are the next two sequences, the second one empty. The sequence after those
  // belongs to the conversation.
  g.node(9, 6).num(0).kids(2);
  g.seq(1).node(26, 5).kids(2).idLeaf(3, 4, 5).integer(1, 5);
  g.seq(0);
  g.seq(1).idLeaf(3, 5, 8);
  const DualWriter::Mark initial = g.here();
  g.node(10, 1).kids(1).seq(1);
  g.node(91, 1).num(3).str("HALL").end();
  const DualWriter::Mark error = g.here();
  errorBlock(g);

  DualWriter& t = c.conversations;
  t.word(4);
  t.entry(0, 1, 1, 1);  // the section: entries #0 to #1
  // Every entry is followed at once by its condition; this one belongs to the section, and the
  // empty sequence below to the conversation.
  t.seq(1).node(42, 1).kids(2).idLeaf(5, 0, 1).string("HALL", 1);
  blockEntry(t, 12, conversation);
  t.seq(0);
  blockEntry(t, 0, initial);
  skipCondition(t, 1);
  blockEntry(t, 0, error);
  skipCondition(t, 20);

  // Phrase 1: entries 0 and 1 both hold its offset.
  for (int j = 0; j < 2; ++j) {
    put32(c.releasePhrases, static_cast<std::int64_t>(phrase.release));
    put32(c.debugPhrases, static_cast<std::int64_t>(phrase.debug));
  }

  put16(c.rooms, 1);
  // A name is its length followed by its scrambled bytes, so this 4 must change together with
  // "hall". Scrambling keeps the length.
  put32(c.rooms, 4);
  const Bytes hall = scrambled("hall");
  c.rooms.insert(c.rooms.end(), hall.begin(), hall.end());
  put16(c.rooms, 3);
  put32(c.rooms, 1);
  put32(c.rooms, 4);
  const Bytes door = scrambled("door");
  c.rooms.insert(c.rooms.end(), door.begin(), door.end());
  put32(c.rooms, 4);
  put32(c.rooms, 0);
  return c;
}

}  // namespace varn::dump::testing
