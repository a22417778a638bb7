// Everything the syntax tree of one compilation needs: the arena that owns the
// nodes, the identifier and string tables, the numbering counters, the
// declaration registry, the tree builder's state and roots, and the links to
// the diagnostics and the lexer's recorded positions. Node constructors read
// and advance it; several compilations can run side by side in one process.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "compiler/driver/diagnostics.h"
#include "compiler/driver/source_position.h"
#include "compiler/tree/node_arena.h"
#include "compiler/tree/nodes.h"
#include "compiler/tree/numbering.h"
#include "compiler/tree/registry.h"
#include "compiler/tree/registry_index.h"
#include "compiler/tree/symbol_tables.h"

namespace varn {

class CTreeItem;
class CNode;
class CNamedNode;
class CSequence;
class CInitial;
class CError;
class CConversation;
class CPhrase;
class CSection;

class TreeContext {
  // First of all members: the arena outlives everything that points into it.
  NodeArena arena_;
  Diagnostics& diagnostics_;
  RecordedPositions& recordedPositions_;
  RegistryIndex registryIndex_;

 public:
  // Creates the empty roots and the initial block. The tables start empty and
  // the counters at their initial values; loadTables and predeclareNames
  // follow at start-up.
  TreeContext(Diagnostics& diagnostics, RecordedPositions& recordedPositions);
  TreeContext(const TreeContext&) = delete;
  TreeContext& operator=(const TreeContext&) = delete;

  Diagnostics& diagnostics() { return diagnostics_; }
  RecordedPositions& recordedPositions() { return recordedPositions_; }
  NodeArena& arena() { return arena_; }

  // Builds a node (or sequence) in the arena; node constructors receive this
  // context first.
  template <class T, class... Args>
  T* make(Args&&... args) {
    if constexpr (std::is_constructible_v<T, TreeContext&, Args...>) {
      return arena_.create<T>(*this, std::forward<Args>(args)...);
    } else {
      return arena_.create<T>(std::forward<Args>(args)...);
    }
  }
  // A plain statement node ("Exit", "Leave", "TRUE" ...) of the given kind.
  CNode* makePlainNode(std::int16_t kind);
  // The sequences that grow all through the parse.
  enum class Growing { Program, Initial, ExternRead, ExternWrite };
  // Appends to one of them without walking it: the end of each is kept.
  // Nothing may take cells out of them (restructuring does) before their
  // last such append.
  void appendTo(Growing sequence, CTreeItem* item);

  // --- identifier table and numbering ---
  // room kActiveRoom stands for ActiveRoom, kAnyRoom for any room.
  std::optional<std::int16_t> lookupNumber(std::string_view key, std::int16_t space, std::int32_t room);
  void insertNumber(std::string_view key, std::int32_t id, std::int16_t space, std::int32_t room);
  // The number key holds in space (in ActiveRoom; any room for the room-scope
  // space), or count fresh numbers from the space's counter, recorded for the
  // next lookup. A counter that would pass the 16-bit range is reported as an
  // error and gives nothing: the result is then -1 and nothing is recorded.
  std::int16_t numberDeclaration(std::string_view key, std::int16_t space, std::int32_t count);
  // Returns NextFlag and adds n (arrays and flags share this counter).
  std::int16_t allocateFlagBlock(std::int32_t n);
  // Gives count numbers from counter: the first of them, or none (reported)
  // when they or the advanced counter leave the counter's range.
  std::optional<std::int32_t> giveNumbers(Counter counter, std::int32_t count);
  // Reports a number that does not fit the 16-bit words it is written as.
  void reportNumberOverflow(std::string_view what, long long number);

  // --- string table ---
  // The number StrHash holds for exactly this text, or -1.
  std::int32_t findStringNumber(std::string_view text) const;
  // Extract-strings mode: the text's number, new or old, with one more
  // occurrence recorded.
  std::int32_t registerString(std::string_view text, std::int32_t fileIndex, std::int32_t line);

  // --- declaration registry ---
  // Every lookup below answers what the ordered walk of its lists answers
  // (firstInList), through the registry index. Lists are pushed only through
  // pushDecl and addLocal; other changes to a list (reversing it in place)
  // must move its head, and the index reads such a list again.
  // Pushes a cell {ActiveRoom, node} (or the given room) at the head of list.
  void pushDecl(DeclCell*& list, CNode* node);
  void pushDecl(DeclCell*& list, CNode* node, std::int32_t room);
  // Pushes node on owner's local list of that kind (owner: a phrase or a
  // conversation), reporting warning 29 for every earlier local of the same
  // name; returns the node's 1-based position.
  std::int32_t addLocal(CNode* owner, LocalKind kind, CNamedNode* node);
  // firstInList(list, name, room) for a registry list or a local list.
  CNode* findInList(DeclCell*& list, std::string_view name, std::int32_t room);
  // Called before a node that may be on a list changes its name.
  void renamingNode(const CNode& node);
  // The lookup of the duplicate check and of identification (a constant
  // yields its value).
  CTreeItem* findDeclaration(std::string_view name, std::int32_t room);
  // The visible flag array or string flag array of that name; an undeclared
  // one is reported (warning 2) and declared on the spot with bounds 0..11.
  CNode* findArray(std::string_view name);
  // The visible conversation of that name; an undeclared one is reported
  // (error 2) and declared on the spot, empty.
  CConversation* findConversation(std::string_view name);
  // The section of the room of that name, whatever the room it was made in.
  CSection* findRoomSection(std::string_view name);
  // The name of the room whose scope number is scope; empty when none.
  std::string_view roomNameByScope(std::int32_t scope);

  // --- start-up and end of run ---
  // Declares the object reference "this" and the string flag "CurrentRoom".
  void predeclareNames();
  // With -comp_mode: "strhash.cm", then "identhash.cm", from directory.
  void loadTables(const std::filesystem::path& directory);
  // At the end of the run: "identhash.cm", then "strhash.cm", into directory.
  void saveTables(const std::filesystem::path& directory);

  // --- symbol tables ---
  IdentHashTable IdentHash;
  StrHashTable StrHash;
  NumberingCounters counters;
  DeclarationRegistry registry;

  // --- tree builder state ---
  std::int32_t ActiveRoom = 0;
  CConversation* CurrentConversation = nullptr;
  CPhrase* CurrentPhrase = nullptr;
  std::string CurrentBlockName;
  std::optional<std::string> CurrentOwnerName;

  // --- roots ---
  CSequence* ProgramTree = nullptr;
  CSequence* ExternReadTree = nullptr;
  CSequence* ExternWriteTree = nullptr;
  CInitial* InitialBlock = nullptr;
  CError* ErrorBlock = nullptr;

  // --- set by identification while it walks a block (searched last by findDeclaration) ---
  CSequence* declarationsInView = nullptr;
  CSequence* targetDeclarations = nullptr;

 private:
  // The first local of the three lists named name.
  CNode* findInLocals(LocalLists& locals, RegistryIndex::Name& name);

  // For appendTo, by Growing.
  std::array<SequenceTail, 4> growingEnds_;
};

// The name a registry cell's node is found by (a list's name or a named
// node's name); null for other nodes.
const char* declarationNameOf(const CNode& node);

}  // namespace varn
