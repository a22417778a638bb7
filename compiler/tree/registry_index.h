// An index over the declaration registry's lists, so that a lookup by name
// costs the same however long the lists grow. It answers exactly what the
// ordered walk of a list (firstInList) answers: the first cell in list order,
// visible from the room, whose node carries the name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "common/flat_index.h"
#include "compiler/tree/chunked_vector.h"
#include "compiler/tree/registry.h"

namespace varn {

class CNode;

// The definition of every registry lookup: the first cell of list, in list
// order, visible from room (any room for kAnyRoom), whose node is named name.
CNode* firstInList(DeclCell* list, std::string_view name, std::int32_t room);

// A list is known by the address of its head pointer (a registry field, or a
// local list of a phrase or conversation). Pushes through pushed() are taken
// in as they happen. A list whose head has changed by other means (the
// external-flag glue reverses lists in place) is read again on its next use.
class RegistryIndex {
 public:
  // Lists searched by most lookups (the registry's own): their states are
  // found without hashing, and a lookup skips at once a list that has never
  // held the name. At most kFrequentLists of them.
  void addFrequentList(DeclCell** slot);
  static constexpr int kFrequentLists = 32;

  // After a cell has been pushed at the head of the list *slot.
  void pushed(DeclCell** slot);
  // A name prepared for lookups in several lists in a row (findDeclaration
  // tries a dozen): hashed once, with the frequent lists that have held it,
  // so that a list that never held it costs a few comparisons.
  class Name {
   public:
    std::string_view text() const { return text_; }

   private:
    friend class RegistryIndex;
    Name(std::string_view text, std::uint64_t hash) : text_(text), hash_(hash) {}
    std::string_view text_;
    std::uint64_t hash_;
    std::uint32_t id_ = FlatIndex::kNone;
    std::size_t namesSeen_ = SIZE_MAX;  // names_.size() when id_ was last sought
  };
  Name prepare(std::string_view name) const;

  // firstInList(*slot, name, room).
  CNode* find(DeclCell** slot, std::string_view name, std::int32_t room);
  CNode* find(DeclCell** slot, Name& name, std::int32_t room);
  // The cells of *slot named name, and all cells of *slot.
  std::int32_t countNamed(DeclCell** slot, std::string_view name);
  std::int32_t length(DeclCell** slot);
  // The first list of *slot that stands for the room of scope number scope.
  CNode* findRoomList(DeclCell** slot, std::int32_t scope);
  // A node on some list is about to change its name: every list is read
  // again on its next use.
  void renaming(const CNode& node);

 private:
  using ListId = std::uint32_t;
  using NameId = std::uint32_t;
  // Room lists are filed under this name number, by scope number.
  static constexpr NameId kRoomListName = FlatIndex::kNone - 1;

  // A name some list has held, with the frequent lists that have held it.
  struct NameRecord {
    std::string_view text;
    std::uint32_t frequentMask = 0;
  };
  // What a list holds under one name: the record of room 0 describes the
  // cells of every room (first, count) and those of room 0 (firstGlobal);
  // a record of another room, the cells of that room. Positions count in
  // list order (lower is earlier), so the earlier of two firsts is the
  // first of their union. A list has fewer than 2^31 cells (24 bytes each).
  struct Entry {
    ListId list = 0;
    NameId name = 0;
    std::int32_t room = 0;
    std::uint32_t generation = 0;  // of the list when written; older reads as absent
    CNode* first = nullptr;
    CNode* firstGlobal = nullptr;
    std::int32_t position = 0;
    std::int32_t globalPosition = 0;
    std::int32_t count = 0;
  };
  struct ListState {
    DeclCell** slot = nullptr;
    DeclCell* head = nullptr;  // the head the entries describe
    std::uint32_t generation = 1;
    std::uint32_t epoch = 0;
    std::int32_t nextPosition = -1;
    std::int32_t length = 0;
    int bit = -1;  // a frequent list's bit in the masks of names_
  };

  static std::uint64_t entryHash(ListId list, NameId name, std::int32_t room);
  NameId nameIdOf(std::string_view name, std::uint64_t hash) const;
  NameId internName(std::string_view name);
  // The name number of a prepared name, kNone while no list has held it.
  NameId nameIdOf(Name& name) const;

  ListId listOf(DeclCell** slot);
  // The list of *slot, read again first if it changed behind its back.
  ListId current(DeclCell** slot);
  void rebuild(ListId id);
  void add(ListId id, const DeclCell& cell, std::int32_t position);
  // The entry of list, name and room written in the list's generation.
  Entry* entry(ListId list, NameId name, std::int32_t room);
  // That entry, a fresh one if it is absent or of an older generation.
  Entry& entryToWrite(ListId list, NameId name, std::int32_t room);

  std::vector<ListState> lists_;
  FlatIndex listIndex_;  // by slot address
  // The frequent lists by their slot's address: a registry's lists lie side
  // by side, so they land in distinct places and listOf needs no search.
  static constexpr std::size_t kFrequentPlaces = 64;
  static std::size_t frequentPlace(DeclCell** slot) {
    return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(slot) / alignof(DeclCell*)) % kFrequentPlaces;
  }
  std::array<std::pair<DeclCell**, ListId>, kFrequentPlaces> frequentPlaces_{};
  int frequentLists_ = 0;
  ChunkedVector<NameRecord> names_;
  FlatIndex nameIndex_;  // by the text's hash
  ChunkedVector<Entry> entries_;
  FlatIndex entryIndex_;  // by list, name and room
  std::uint32_t epoch_ = 0;  // advanced by renaming()
};

}  // namespace varn
