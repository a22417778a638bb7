// Reads the node encoding of the general file and of the conversation table's
// conditions: kind code, position record (debug files), then the operands by
// the kind's layout. Faults are reported with the file and the byte offset.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compiler/dump/byte_cursor.h"
#include "compiler/dump/dump_model.h"

namespace varn::dump {

// Nesting deeper than this is reported instead of followed. The reader and
// the printers keep their own stacks, so depth costs no machine stack; the
// limit only keeps a hostile file from asking for an indented dump whose size
// grows with the square of its depth. varnc writes at most about 11,000
// levels: its parser holds 10,000 entries, each IF or other block level takes
// two of them for two node levels, and an expression adds at most 1,000 more.
inline constexpr int kMaxNesting = 65536;

class NodeDecoder {
 public:
  NodeDecoder(ByteCursor& cursor, std::string fileName, Flavour flavour, std::uint32_t key, NodeStream& stream,
              std::vector<Problem>& problems);

  // Reads one node and its children. Returns the node's index, or nothing
  // after a fault that leaves the rest of the file unreadable (reported).
  // With `programTree`, a top-level sequence that the file ends short of is
  // accepted and the shortfall recorded: a section whose body restructuring
  // emptied writes nothing while the program tree still counts it.
  std::optional<std::uint32_t> readNode(bool programTree = false);

 private:
  enum class Slot { Any, ReferenceLeaf };
  // What a node needs once its children are read.
  enum class Finish { Layout, SequenceChildren };
  // A node whose children are being read.
  struct Open {
    std::uint32_t index;
    std::size_t count;  // children the node announces
    Finish finish;
  };
  // The outcome of reading a node up to its children.
  enum class Begun { Fault, Complete, Opened };

  Begun begin(Slot slot, std::vector<Open>& open);
  bool readPosition(std::uint32_t index);
  Begun readMarkers(std::uint32_t index, std::vector<Open>& open);
  Begun readConversation(std::uint32_t index, std::vector<Open>& open);
  bool readText(std::size_t length, std::string& text);
  void checkLayout(std::uint32_t index);
  void requireSequenceChildren(std::uint32_t index);

  // Reports that the file ends inside the node at `index`.
  bool truncated(std::uint32_t index, std::size_t needed);
  Begun truncatedNode(std::uint32_t index, std::size_t needed) {
    truncated(index, needed);
    return Begun::Fault;
  }
  void problem(std::size_t offset, std::string message);
  Node& node(std::uint32_t index) { return stream_.nodes[index]; }

  ByteCursor& cursor_;
  std::string fileName_;
  Flavour flavour_;
  std::uint32_t key_;
  NodeStream& stream_;
  std::vector<Problem>& problems_;
  bool programTree_ = false;
};

// Unscrambles a text read from a compiled file.
std::string unscramble(std::string text, std::uint32_t key);

}  // namespace varn::dump
