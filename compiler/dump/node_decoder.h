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

// Nesting deeper than this is reported instead of followed: it keeps a
// hostile file from exhausting the stack, and no script nests so deep (the
// compiler's own parser stops at 10,000 stack entries, and every statement
// level costs several of them).
inline constexpr int kMaxNesting = 4096;

class NodeDecoder {
 public:
  NodeDecoder(ByteCursor& cursor, std::string fileName, Flavour flavour, std::uint32_t key, NodeStream& stream,
              std::vector<Problem>& problems);

  // Reads one node and its children. Returns the node's index, or nothing
  // after a fault that leaves the rest of the file unreadable (reported).
  std::optional<std::uint32_t> readNode() { return read(Slot::Any, 0); }

 private:
  enum class Slot { Any, ReferenceLeaf };

  std::optional<std::uint32_t> read(Slot slot, int depth);
  bool readPosition(std::uint32_t index);
  bool readMarkers(std::uint32_t index, int depth);
  bool readConversation(std::uint32_t index, int depth);
  bool readChildren(std::uint32_t index, std::size_t count, int depth);
  bool readText(std::size_t length, std::string& text);
  void checkLayout(std::uint32_t index);
  void requireSequenceChildren(std::uint32_t index);

  // Reports that the file ends inside the node at `index`.
  bool truncated(std::uint32_t index, std::size_t needed);
  std::optional<std::uint32_t> truncatedNode(std::uint32_t index, std::size_t needed) {
    truncated(index, needed);
    return std::nullopt;
  }
  void problem(std::size_t offset, std::string message);
  Node& node(std::uint32_t index) { return stream_.nodes[index]; }

  ByteCursor& cursor_;
  std::string fileName_;
  Flavour flavour_;
  std::uint32_t key_;
  NodeStream& stream_;
  std::vector<Problem>& problems_;
};

// Unscrambles a text read from a compiled file.
std::string unscramble(std::string text, std::uint32_t key);

}  // namespace varn::dump
