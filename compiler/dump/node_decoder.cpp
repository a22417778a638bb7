// The node decoder. Most kinds follow the marker scheme (-1 number, -2 text,
// then 0 or a child count), so they are read generically and then held
// against their layout; the others (arrays, integers, strings, Disable and
// Enable, conversations) are read by their own layout.
#include "compiler/dump/node_decoder.h"

#include <algorithm>
#include <span>

#include "common/scrambler.h"
#include "compiler/dump/node_layouts.h"

namespace varn::dump {

// Binary search, which relies on nodes lying in ascending offset order. begin() appends a node
// before its children are read, so one forward pass gives that order. With nodes at 0, 6 and 12,
// offset 6 gives index 1 and offset 8 gives nothing.
std::optional<std::uint32_t> NodeStream::nodeAt(std::size_t offset) const {
  auto it = std::lower_bound(nodes.begin(), nodes.end(), offset,
                             [](const Node& n, std::size_t value) { return n.offset < value; });
  if (it == nodes.end() || it->offset != offset) return std::nullopt;
  return static_cast<std::uint32_t>(it - nodes.begin());
}

std::string unscramble(std::string text, std::uint32_t key) {
  if (text.empty()) return text;
  std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(text.data()), text.size());
  // Works on the string's own bytes in place, so the length stays the same.
  scramble(bytes, key);
  return text;
}

// Cursor, stream and problem list are held by reference and must outlive the decoder. Further
// readNode calls go on from the cursor and append to the same stream, so indices from earlier
// calls stay valid.
NodeDecoder::NodeDecoder(ByteCursor& cursor, std::string fileName, Flavour flavour, std::uint32_t key,
                         NodeStream& stream, std::vector<Problem>& problems)
    : cursor_(cursor),
      fileName_(std::move(fileName)),
      flavour_(flavour),
      key_(key),
      stream_(stream),
      problems_(problems) {}

void NodeDecoder::problem(std::size_t offset, std::string message) {
  problems_.push_back({fileName_, offset, std::move(message)});
}

// The node must already be in the stream with its kind and offset set. The problem carries the
// cursor's offset, while the node's own offset goes into the text. The result is always false, so
// that readPosition can return it directly.
bool NodeDecoder::truncated(std::uint32_t index, std::size_t needed) {
  const Node& n = node(index);
  problem(cursor_.offset(), "the file ends inside the " + kindName(n.kind) + " node at offset " +
                                std::to_string(n.offset) + ": " + std::to_string(needed) + " bytes needed, " +
                                std::to_string(cursor_.left()) + " left");
  return false;
}

// Reads the tree with a stack of the nodes whose children are still being
// read, so that nesting costs no machine stack. A child is added to its
// parent once it is read in full; after a fault the partial nodes stay in
// the stream, unlinked.
std::optional<std::uint32_t> NodeDecoder::readNode(bool programTree) {
  programTree_ = programTree;
  std::vector<Open> open;
  // begin() appends the node it reads at the end, so the present size is the index it will get.
  // The same holds for child further down.
  const auto root = static_cast<std::uint32_t>(stream_.nodes.size());
  // A root without children comes back Complete with nothing on the stack; the loop is then
  // skipped and the root returned.
  Begun begun = begin(Slot::Any, open);
  if (begun == Begun::Fault) return std::nullopt;
  while (!open.empty()) {
    Open& parent = open.back();
    // The node's own child list serves as the progress counter. This works because a child is
    // linked only when complete, and its parent is not looked at until then.
    const std::size_t read = node(parent.index).children.size();
    if (read == parent.count) {
      // Copied because pop_back ends the life of parent. The checks run before the node is linked
      // to its own parent, and a failed check is only reported: the bytes were read in full, so
      // decoding can go on.
      const Open done = parent;
      open.pop_back();
      if (done.finish == Finish::Layout) {
        checkLayout(done.index);
      } else {
        requireSequenceChildren(done.index);
      }
      if (!open.empty()) node(open.back().index).children.push_back(done.index);
      continue;
    }
    const int kind = node(parent.index).kind;
    // Only the outermost sequence of a program tree may run short; a nested one falls through to
    // the fault below. If it counts 12 children and the file ends after 9, then 3 is added to the
    // shortfall and count becomes 9, so the next round finishes it as usual.
    if (cursor_.atEnd() && kind == kSequenceKind && open.size() == 1 && programTree_) {
      stream_.childrenMissingAtEnd += parent.count - read;  // emptied sections; checked against the table
      parent.count = read;
      continue;
    }
    if (cursor_.atEnd()) {
      problem(cursor_.offset(), "the file ends after " + std::to_string(read) + " of the " +
                                    std::to_string(parent.count) + " children that the " + kindName(kind) +
                                    " node at offset " + std::to_string(node(parent.index).offset) + " counts");
      return std::nullopt;
    }
    // The stack holds the ancestors of the node about to be read, so its size is that node's
    // depth.
    if (open.size() > static_cast<std::size_t>(kMaxNesting)) {
      problem(cursor_.offset(), "nodes nested deeper than " + std::to_string(kMaxNesting) + " levels");
      return std::nullopt;
    }
    // An AddMethod ends with a bare reference to its function.
    const Slot slot = kind == 88 && read == 1 ? Slot::ReferenceLeaf : Slot::Any;
    const std::uint32_t parentIndex = parent.index;  // `parent` dies when begin() opens a node
    const auto child = static_cast<std::uint32_t>(stream_.nodes.size());
    begun = begin(slot, open);
    if (begun == Begun::Fault) return std::nullopt;
    // A Complete child is linked here at once. An Opened one is now on top of the stack and is
    // linked when it is popped, so no child is added twice.
    if (begun == Begun::Complete) node(parentIndex).children.push_back(child);
  }
  return root;
}

// Reads kind code, position record in debug files, and operands. Complete means the node is
// finished; Opened means that it was pushed on open and its children come next in the file. On
// Fault the length of what follows is unknown, so the whole read stops.
NodeDecoder::Begun NodeDecoder::begin(Slot slot, std::vector<Open>& open) {
  const std::size_t start = cursor_.offset();
  std::int16_t kind = 0;
  if (!cursor_.i16(kind)) {
    problem(start, "the file ends where a node should begin");
    return Begun::Fault;
  }
  const KindInfo& info = kindInfo(kind);
  // Reference leaves skip this test, because they have a fixed form whatever their kind and get a
  // check of their own below. An empty display name separates codes the table does not know from
  // known ones that have no written form.
  if (slot == Slot::Any && info.encoding == Encoding::Unwritten) {
    if (info.display.empty()) {
      problem(start, "unknown kind code " + std::to_string(kind));
    } else {
      problem(start, "kind code " + std::to_string(kind) + " (" + std::string(info.display) +
                         ") is never written to a compiled file");
    }
    return Begun::Fault;
  }

  const auto index = static_cast<std::uint32_t>(stream_.nodes.size());
  stream_.nodes.push_back(Node{});
  // Kind and offset are set before anything else is read, since truncated() and the messages use
  // them. Nodes are reached by index because a later push_back may move them.
  node(index).kind = kind;
  node(index).offset = start;
  if (flavour_ == Flavour::Debug && !readPosition(index)) return Begun::Fault;

  if (slot == Slot::ReferenceLeaf) {
    // The bare reference to the function that closes an AddMethod.
    node(index).referenceLeaf = true;
    // A wrong kind is reported but not fatal: the end word follows in the same place for any kind.
    // A wrong end word is fatal, as the start of the next node is then in doubt.
    if (kind != 7 && kind != 8 && kind != 9) {
      problem(start,
              "the method's function is a " + kindName(kind) + " node, not a user function, conversation or phrase");
    }
    std::int16_t endWord = 0;
    if (!cursor_.i16(endWord)) return truncatedNode(index, 2);
    if (endWord != 0) {
      problem(cursor_.offset() - 2, "the method's function reference ends with " + std::to_string(endWord) + ", not 0");
      return Begun::Fault;
    }
    return Begun::Complete;
  }

  switch (info.encoding) {
    case Encoding::Markers: return readMarkers(index, open);
    case Encoding::Conversation: return readConversation(index, open);
    case Encoding::Array: {
      std::int16_t id = 0;
      std::int16_t lower = 0;
      if (!cursor_.i16(id)) return truncatedNode(index, 2);
      if (!cursor_.i16(lower)) return truncatedNode(index, 2);
      // Identifier and lower bound are plain words without markers in front, and no child count or
      // end word follows.
      node(index).operands = {{false, id, {}}, {false, lower, {}}};
      break;
    }
    case Encoding::Integer:
    case Encoding::Long: {
      std::int32_t value = 0;
      if (!cursor_.i32(value)) return truncatedNode(index, 4);
      node(index).operands = {{false, value, {}}};
      break;
    }
    case Encoding::String: {
      std::int16_t word = 0;
      if (!cursor_.i16(word)) return truncatedNode(index, 2);
      // The cast keeps words above 32767 from being negative. The word counts one more than the
      // text: "abc" is stored with 4 and three bytes are read. A 0 would wrap around when
      // decremented, so it is reported and taken as an empty text.
      std::size_t length = static_cast<std::uint16_t>(word);
      if (length == 0) {
        problem(cursor_.offset() - 2, "string length word 0: it counts the text's bytes plus one");
      } else {
        --length;
      }
      std::string text;
      if (!readText(length, text)) return truncatedNode(index, length);
      node(index).operands = {{true, 0, std::move(text)}};
      break;
    }
    // Not reached: begin() has returned for such kinds above, in either slot.
    case Encoding::Unwritten: break;
  }
  return Begun::Complete;
}

bool NodeDecoder::readPosition(std::uint32_t index) {
  std::uint8_t firstFile = 0;
  std::uint8_t lastFile = 0;
  Position position;
  // One byte and four bytes, twice, make 10. This single test covers all four reads, which is why
  // their results are not looked at.
  if (cursor_.left() < 10) return truncated(index, 10);
  cursor_.u8(firstFile);
  cursor_.i32(position.firstLine);
  cursor_.u8(lastFile);
  cursor_.i32(position.lastLine);
  position.firstFile = firstFile;
  position.lastFile = lastFile;
  // The writer replaces a first line in another file, or after the last
  // line, by the last one, so a record always spans lines of one file.
  if (position.firstFile != position.lastFile || position.firstLine > position.lastLine) {
    problem(cursor_.offset() - 10, "position record of the " + kindName(node(index).kind) + " node spans file " +
                                       std::to_string(position.firstFile) + " line " +
                                       std::to_string(position.firstLine) + " to file " +
                                       std::to_string(position.lastFile) + " line " +
                                       std::to_string(position.lastLine) + ": it was not normalised");
  }
  node(index).position = position;
  return true;
}

// On false nothing has been reported; the caller does that, since it knows the node.
bool NodeDecoder::readText(std::size_t length, std::string& text) {
  if (!cursor_.bytes(length, text)) return false;
  text = unscramble(std::move(text), key_);
  return true;
}

// The words -1, 7, -2, 3, three text bytes, 2 give a number 7, a three-byte text and two children
// to come. A positive count is the node's last own word: no 0 follows the children.
NodeDecoder::Begun NodeDecoder::readMarkers(std::uint32_t index, std::vector<Open>& open) {
  for (;;) {
    const std::size_t at = cursor_.offset();
    std::int16_t marker = 0;
    if (!cursor_.i16(marker)) return truncatedNode(index, 2);
    if (marker == -1) {
      std::int16_t number = 0;
      if (!cursor_.i16(number)) return truncatedNode(index, 2);
      node(index).operands.push_back({false, number, {}});
    } else if (marker == -2) {
      std::int16_t word = 0;
      if (!cursor_.i16(word)) return truncatedNode(index, 2);
      // Unlike the length word of a String node, this one is the exact length, so 0 is a valid
      // empty text.
      const std::size_t length = static_cast<std::uint16_t>(word);
      std::string text;
      if (!readText(length, text)) return truncatedNode(index, length);
      node(index).operands.push_back({true, 0, std::move(text)});
    } else if (marker > 0) {
      open.push_back({index, static_cast<std::size_t>(marker), Finish::Layout});
      return Begun::Opened;
    } else if (marker == 0) {
      // With no children to wait for, the layout is checked now; an opened node is checked by
      // readNode after its last child.
      checkLayout(index);
      return Begun::Complete;
    } else {
      problem(at, "marker " + std::to_string(marker) + " in the " + kindName(node(index).kind) + " node at offset " +
                      std::to_string(node(index).offset) +
                      " is none of -1 (number), -2 (text), 0 (end) or a child count");
      return Begun::Fault;
    }
  }
}

// Spells the operands as a pattern, N for a number and S for a text, and compares it and the child
// count with the kind's layouts. A number followed by a text is "NS". Needs the children linked,
// so it must not run earlier.
void NodeDecoder::checkLayout(std::uint32_t index) {
  const Node& n = node(index);
  std::string operands;
  for (const Operand& operand : n.operands) operands += operand.isText ? 'S' : 'N';
  const KindInfo& info = kindInfo(n.kind);
  if (!fitsLayout(info, operands, n.children.size())) {
    std::string found;
    for (char c : operands) found += c == 'N' ? "number, " : "text, ";
    found += std::to_string(n.children.size()) + (n.children.size() == 1 ? " child" : " children");
    problem(n.offset,
            kindName(n.kind) + " node with " + found + " does not fit its layout (" + describeLayouts(info) + ")");
    // The early return also guards the lines below: only a For node that fits its layout is sure
    // to have operands[0].
    return;
  }
  if (n.kind == 51) {
    // A For node says whether its loop variable is written: 1 with five
    // children, 0 with three.
    const std::int32_t hasVariable = n.operands[0].number;
    // Values other than 0 and 1 expect 0 children, which the layout has already ruled out, so they
    // are always reported.
    const std::size_t expected = hasVariable == 1 ? 5 : hasVariable == 0 ? 3 : 0;
    if (expected != n.children.size()) {
      problem(n.offset, "For node says " + std::to_string(hasVariable) + " for its loop variable but has " +
                            std::to_string(n.children.size()) + " children");
    }
  }
  if (n.kind == 9 || n.kind == 10 || n.kind == 11) requireSequenceChildren(index);
}

// Looks at direct children only. Kinds 9, 10 and 11 get here through checkLayout, conversations
// through their Finish value. The problem is placed at the child, with the parent's offset in the
// text.
void NodeDecoder::requireSequenceChildren(std::uint32_t index) {
  for (std::uint32_t child : node(index).children) {
    const Node& c = node(child);
    if (c.kind != kSequenceKind) {
      problem(c.offset, "the " + kindName(node(index).kind) + " node at offset " + std::to_string(node(index).offset) +
                            " holds a " + kindName(c.kind) + " node where a sequence belongs");
    }
  }
}

NodeDecoder::Begun NodeDecoder::readConversation(std::uint32_t index, std::vector<Open>& open) {
  const std::size_t at = cursor_.offset();
  std::int16_t marker = 0;
  std::int16_t locals = 0;
  std::int16_t flavourWord = 0;
  if (!cursor_.i16(marker)) return truncatedNode(index, 2);
  // A wrong marker stops the read, because the words after it cannot be placed. A wrong flavour
  // word further down is only reported, as its size and what follows are the same either way.
  if (marker != -1) {
    problem(at, "Conversation node at offset " + std::to_string(node(index).offset) + " has marker " +
                    std::to_string(marker) + " where -1 and its local counts belong");
    return Begun::Fault;
  }
  if (!cursor_.i16(locals)) return truncatedNode(index, 2);
  if (!cursor_.i16(flavourWord)) return truncatedNode(index, 2);
  node(index).operands = {{false, locals, {}}};
  node(index).flavourWord = flavourWord;
  const int expected = flavour_ == Flavour::Release ? 1 : 2;
  if (flavourWord != expected) {
    problem(cursor_.offset() - 2, "Conversation node at offset " + std::to_string(node(index).offset) + " has " +
                                      std::to_string(flavourWord) + " after its local counts; a " +
                                      (flavour_ == Flavour::Release ? "release" : "debug") + " file holds " +
                                      std::to_string(expected));
  }
  // Body and declarations follow whatever the flavour word says.
  open.push_back({index, 2, Finish::SequenceChildren});
  return Begun::Opened;
}

}  // namespace varn::dump
