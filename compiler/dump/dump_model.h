// What varndump reads out of a set of compiled script files: the decoded nodes
// of the general file and of the conversation table's conditions, the table
// entries, and the problems found on the way, each with its file and offset.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varn::dump {

// One fault in a compiled file: the file's name, the byte offset, what is wrong.
struct Problem {
  std::string file;
  std::size_t offset = 0;
  std::string message;
};

// The position record that debug files carry after every kind code.
struct Position {
  int firstFile = 0;
  std::int32_t firstLine = 0;
  int lastFile = 0;
  std::int32_t lastLine = 0;
};

// A number or a text of a node, in the order the file holds them.
struct Operand {
  bool isText = false;
  std::int32_t number = 0;
  std::string text;  // unscrambled

  bool operator==(const Operand&) const = default;
};

// One decoded node. Nodes are stored in the order they were read (pre-order),
// so offsets ascend with the index and a release and a debug file of the same
// tree give every node the same index.
struct Node {
  int kind = 0;  // the kind code as written
  std::size_t offset = 0;  // of the kind code
  std::optional<Position> position;
  std::vector<Operand> operands;
  std::vector<std::uint32_t> children;
  int flavourWord = 0;  // conversations only: 1 in release files, 2 in debug files
  bool referenceLeaf = false;  // the bare reference that closes an AddMethod
};

// A stream of nodes from one file.
struct NodeStream {
  std::vector<Node> nodes;
  // Children that the program tree counts but the file ends without. A
  // section whose body restructuring emptied writes nothing while the
  // program tree still counts it, so the tree can end this many children
  // short; the checks hold the number against the sections in the table.
  std::size_t childrenMissingAtEnd = 0;
  // The node that begins at this offset, if any.
  std::optional<std::uint32_t> nodeAt(std::size_t offset) const;
};

inline constexpr std::size_t kHeaderCounters = 5;
inline constexpr std::array<const char*, kHeaderCounters> kHeaderCounterNames = {
    "NextFlag", "NextStringFlag", "NextObject", "NextObjectRef", "NextList"};

// "%s.gen" or "DEBUG.GEN".
struct GeneralFile {
  std::string name;
  std::array<std::int32_t, kHeaderCounters> header{};
  // False when the file holds only its header: the compilation stopped after
  // errors and generated no code.
  bool hasCode = false;
  NodeStream stream;
  // Extern reads, extern writes, program; after a fault, the last one holds
  // what was read of the tree that broke off.
  std::vector<std::uint32_t> roots;
  bool complete = false;  // read to its end without a structural fault
};

enum class EntryType : std::uint8_t { Block = 0, Section = 1 };

struct TableEntry {
  std::size_t offset = 0;  // in the conversation table file
  std::int16_t id = 0;
  std::int32_t value = 0;
  int type = 0;  // 0 block (conversation, initial, error), 1 section; anything else is a fault
  std::optional<std::uint32_t> condition;  // node index in the table's stream
};

// "%s.cht" or "DEBUG.CHT".
struct ConversationTable {
  std::string name;
  int declaredCount = 0;  // the header word
  std::vector<TableEntry> entries;
  NodeStream stream;
  bool complete = false;
};

// "%s.pht" or "DEBUG.PHT": entry j is the offset of phrase j (or the next one).
struct PhraseTable {
  std::string name;
  std::vector<std::uint32_t> offsets;
  bool complete = false;
};

struct RoomFlag {
  std::size_t offset = 0;
  std::string name;
  std::int32_t id = 0;
  std::int32_t type = 0;  // 0 flag, 1 string flag
};

struct Room {
  std::size_t offset = 0;
  std::string name;
  std::int16_t list = 0;
  std::vector<RoomFlag> flags;
};

// "%s.rht" or "DEBUG.RHT".
struct RoomTable {
  std::string name;
  std::vector<Room> rooms;
  bool complete = false;
};

enum class Flavour { Release, Debug };

// The four compiled files of one flavour.
struct FileSet {
  Flavour flavour = Flavour::Release;
  GeneralFile general;
  ConversationTable conversations;
  PhraseTable phrases;
  RoomTable rooms;
};

// Everything read for one compilation.
struct Dump {
  std::optional<FileSet> release;
  std::optional<FileSet> debug;
  std::vector<std::string> sourceFiles;  // from "debug.files", when present
  std::vector<Problem> problems;

  // The set to show: the debug files (they carry source lines) when present.
  const FileSet* shown() const { return debug ? &*debug : release ? &*release : nullptr; }
};

}  // namespace varn::dump
