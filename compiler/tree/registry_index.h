// An index over the declaration registry's lists, so that a lookup by name
// costs the same however long the lists grow. It answers exactly what the
// ordered walk of a list (firstInList) answers: the first cell in list order,
// visible from the room, whose node carries the name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory_resource>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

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
    Name(std::string_view text, std::size_t hash) : text_(text), hash_(hash) {}
    std::string_view text_;
    std::size_t hash_;
    std::uint32_t frequentMask_ = 0;
    std::uint64_t version_ = 0;  // of names_ when the mask was read; 0: never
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
  struct Key {
    DeclCell** slot;
    std::string_view name;
    std::int32_t room;
    bool anyRoom;
    std::size_t nameHash;
    bool operator==(const Key& other) const {
      return slot == other.slot && room == other.room && anyRoom == other.anyRoom && name == other.name;
    }
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  // A name with its hash already taken: names_ is searched with it, so that
  // a name is hashed once per lookup.
  struct HashedName {
    std::string_view name;
    std::size_t hash;
  };
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    std::size_t operator()(const HashedName& name) const { return name.hash; }
  };
  struct NameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
    bool operator()(const HashedName& a, std::string_view b) const { return a.name == b; }
    bool operator()(std::string_view a, const HashedName& b) const { return a == b.name; }
  };
  // The first cell of a key; position counts in list order (lower is
  // earlier), so the earlier of two entries is the first of their union.
  struct Entry {
    CNode* node = nullptr;
    std::int64_t position = 0;
    std::int32_t count = 0;
    std::uint32_t generation = 0;
  };
  struct ListState {
    DeclCell* head = nullptr;  // the head the entries describe
    std::uint32_t generation = 1;
    std::uint32_t epoch = 0;
    std::int64_t nextPosition = -1;
    std::int32_t length = 0;
    std::unordered_map<std::int32_t, Entry> roomLists;  // by scope number
    int bit = -1;  // a frequent list's bit in the masks of names_
  };

  // The frequent lists that have held name, read again if names_ changed.
  std::uint32_t frequentMaskOf(Name& name) const;

  ListState& stateOf(DeclCell** slot);
  // The state of *slot, read again first if the list changed behind its back.
  ListState& current(DeclCell** slot);
  void rebuild(DeclCell** slot, ListState& state);
  void add(DeclCell** slot, ListState& state, const DeclCell& cell, std::int64_t position);
  const Entry* lookup(const ListState& state, const Key& key) const;

  // The tables only grow while a compilation runs: their nodes come from
  // large blocks, given back all at once.
  std::pmr::monotonic_buffer_resource memory_;
  std::pmr::unordered_map<DeclCell**, ListState> lists_{&memory_};
  std::vector<std::pair<DeclCell**, ListState*>> frequent_;
  // The frequent lists by their slot's address: a registry's lists lie side
  // by side, so they land in distinct places and stateOf needs no search.
  static constexpr std::size_t kFrequentPlaces = 64;
  static std::size_t frequentPlace(DeclCell** slot) {
    return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(slot) / alignof(DeclCell*)) % kFrequentPlaces;
  }
  std::array<std::pair<DeclCell**, ListState*>, kFrequentPlaces> frequentPlaces_{};
  bool frequentPlacesShared_ = false;  // two frequent lists in one place: search frequent_ as well
  // For every name ever listed, the frequent lists that have held it.
  std::pmr::unordered_map<std::string_view, std::uint32_t, NameHash, NameEqual> names_{&memory_};
  std::pmr::unordered_map<Key, Entry, KeyHash> entries_{&memory_};
  std::uint32_t epoch_ = 0;  // advanced by renaming()
  std::uint64_t namesVersion_ = 1;  // advanced whenever names_ gains a bit
};

}  // namespace varn
