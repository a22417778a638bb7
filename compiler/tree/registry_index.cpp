// The registry index: one table of first cells keyed by list, name number and
// room, kept in step with pushes and read again from a list whose head was
// changed behind its back.
#include "compiler/tree/registry_index.h"

#include <functional>
#include <vector>

#include "compiler/tree/tree.h"

namespace varn {
namespace {

bool visibleFrom(const DeclCell& cell, std::int32_t room) { return cell.room == 0 || cell.room == room; }

std::uint64_t hashName(std::string_view name) { return std::hash<std::string_view>{}(name); }

}  // namespace

// The plain scan of the list itself, without the index. The newest cell comes first, so a later
// declaration hides an earlier one of the same name; nodes without a name are passed over.
CNode* firstInList(DeclCell* list, std::string_view name, std::int32_t room) {
  for (DeclCell* cell = list; cell; cell = cell->next) {
    if (room != kAnyRoom && !visibleFrom(*cell, room)) continue;
    const char* own = declarationNameOf(*cell->node);
    if (own && name == own) return cell->node;
  }
  return nullptr;
}

std::uint64_t RegistryIndex::entryHash(ListId list, NameId name, std::int32_t room) {
  const std::uint64_t listAndName = (static_cast<std::uint64_t>(name) << 32) | list;
  // The room goes through 32 unsigned bits so that -2 does not spread its sign over the upper
  // half. Two keys may still share a hash, so the lookups compare all three fields.
  return mixBits(listAndName ^ mixBits(static_cast<std::uint32_t>(room)));
}

RegistryIndex::NameId RegistryIndex::nameIdOf(std::string_view name, std::uint64_t hash) const {
  return nameIndex_.find(hash, [&](std::uint32_t id) { return names_[id].text == name; });
}

RegistryIndex::NameId RegistryIndex::nameIdOf(Name& name) const {
  // A name no list held is sought again only once the table has grown.
  if (name.id_ == FlatIndex::kNone && name.namesSeen_ != names_.size()) {
    name.id_ = nameIdOf(name.text_, name.hash_);
    name.namesSeen_ = names_.size();
  }
  return name.id_;
}

RegistryIndex::NameId RegistryIndex::internName(std::string_view name) {
  const std::uint64_t hash = hashName(name);
  NameId id = nameIdOf(name, hash);
  if (id == FlatIndex::kNone) {
    id = static_cast<NameId>(names_.size());
    names_.push_back(NameRecord{name, 0});
    nameIndex_.insert(hash, id);
  }
  return id;
}

void RegistryIndex::addFrequentList(DeclCell** slot) {
  // Past the limit the list simply keeps a negative bit: lookups work, without the quick test on
  // frequentMask.
  if (frequentLists_ >= kFrequentLists) return;
  const ListId id = listOf(slot);
  ListState& state = lists_[id];
  if (state.bit >= 0) return;
  state.bit = frequentLists_++;
  auto& place = frequentPlaces_[frequentPlace(slot)];
  if (!place.first) place = {slot, id};
  // Names the list held before it became frequent are marked on first use.
  state.epoch = epoch_ - 1;
}

RegistryIndex::ListId RegistryIndex::listOf(DeclCell** slot) {
  const auto& place = frequentPlaces_[frequentPlace(slot)];
  if (place.first == slot) return place.second;
  const std::uint64_t hash = mixBits(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(slot)));
  ListId id = listIndex_.find(hash, [&](std::uint32_t list) { return lists_[list].slot == slot; });
  if (id == FlatIndex::kNone) {
    id = static_cast<ListId>(lists_.size());
    lists_.push_back(ListState{});
    lists_.back().slot = slot;
    listIndex_.insert(hash, id);
  }
  return id;
}

RegistryIndex::ListId RegistryIndex::current(DeclCell** slot) {
  const ListId id = listOf(slot);
  const ListState& state = lists_[id];
  // Stale in two ways: the head was changed without a call to pushed, or renaming moved the epoch
  // on. Cells altered behind an unchanged head are not noticed.
  if (state.head != *slot || state.epoch != epoch_) rebuild(id);
  return id;
}

void RegistryIndex::rebuild(ListId id) {
  // Entries of the older generation read as absent; the new one is filled
  // from the last cell to the first, as if each had been pushed in turn.
  ListState& state = lists_[id];
  // Drops the list's entries at one stroke: entry ignores those of another generation, and
  // entryToWrite resets them when their key comes up again.
  ++state.generation;
  state.epoch = epoch_;
  state.length = 0;
  std::vector<const DeclCell*> cells;
  for (const DeclCell* cell = *state.slot; cell; cell = cell->next) cells.push_back(cell);
  // Three cells are added with positions 2, 1, 0, the head last. Later pushes get -1, -2 and so
  // on, so a smaller position means a newer cell.
  for (std::size_t i = cells.size(); i-- > 0;) add(id, *cells[i], static_cast<std::int32_t>(i));
  lists_[id].head = *lists_[id].slot;
  lists_[id].nextPosition = -1;
}

void RegistryIndex::pushed(DeclCell** slot) {
  const ListId id = listOf(slot);
  ListState& state = lists_[id];
  DeclCell* cell = *slot;
  // Only a single new cell in front of the known head can be added in step. After two pushes and
  // one call, cell->next is not the old head and the list is read again.
  if (!cell || state.head != cell->next || state.epoch != epoch_) {
    rebuild(id);
    return;
  }
  const std::int32_t position = state.nextPosition--;
  add(id, *cell, position);
  lists_[id].head = cell;
}

RegistryIndex::Entry* RegistryIndex::entry(ListId list, NameId name, std::int32_t room) {
  const std::uint32_t generation = lists_[list].generation;
  const std::uint32_t found = entryIndex_.find(entryHash(list, name, room), [&](std::uint32_t at) {
    const Entry& e = entries_[at];
    return e.list == list && e.name == name && e.room == room;
  });
  if (found == FlatIndex::kNone || entries_[found].generation != generation) return nullptr;
  return &entries_[found];
}

RegistryIndex::Entry& RegistryIndex::entryToWrite(ListId list, NameId name, std::int32_t room) {
  const std::uint32_t generation = lists_[list].generation;
  const std::uint64_t hash = entryHash(list, name, room);
  std::uint32_t at = entryIndex_.find(hash, [&](std::uint32_t candidate) {
    const Entry& e = entries_[candidate];
    return e.list == list && e.name == name && e.room == room;
  });
  if (at == FlatIndex::kNone) {
    at = static_cast<std::uint32_t>(entries_.push_back(Entry{}));
    entryIndex_.insert(hash, at);
  }
  Entry& e = entries_[at];
  // A leftover of an older generation is reused in place, its count and first nodes cleared; the
  // key is the same, so entryIndex_ needs no change.
  if (e.generation != generation) e = Entry{list, name, room, generation};
  return e;
}

void RegistryIndex::add(ListId id, const DeclCell& cell, std::int32_t position) {
  ++lists_[id].length;
  CNode* node = cell.node;
  if (node->kind == NodeKind::ListDcl) {
    const auto& list = static_cast<const CListDcl&>(*node);
    // Done before the test for a name, so a room's list without one can still be found. An id of 4
    // is filed under 5, and findRoomList's scope is matched against that.
    if (list.roomSection) {
      Entry& roomList = entryToWrite(id, kRoomListName, list.roomListId + 1);
      roomList.first = node;
    }
  }
  const char* own = declarationNameOf(*node);
  if (!own) return;
  // Lets renaming see that an index entry depends on this node's name.
  node->listed = 1;
  const NameId name = internName(own);
  // Bits are set and not cleared, so after a rebuild a set bit says the list may hold the name,
  // while a clear one rules it out.
  if (const int bit = lists_[id].bit; bit >= 0) names_[name].frequentMask |= 1u << bit;
  // Cells come in from the last of the list towards the first.
  Entry& all = entryToWrite(id, name, 0);
  // Key 0 gathers the cells of all rooms. Each call overwrites first, so the node left at the end
  // is the newest, and firstGlobal does the same for cells of room 0.
  all.first = node;
  all.position = position;
  ++all.count;
  if (cell.room == 0) {
    all.firstGlobal = node;
    all.globalPosition = position;
  } else {
    // The reference all is not used past this point, since this call may add to entries_.
    Entry& inRoom = entryToWrite(id, name, cell.room);
    inRoom.first = node;
    inRoom.position = position;
  }
}

RegistryIndex::Name RegistryIndex::prepare(std::string_view name) const { return Name(name, hashName(name)); }

CNode* RegistryIndex::find(DeclCell** slot, std::string_view name, std::int32_t room) {
  Name prepared = prepare(name);
  return find(slot, prepared, room);
}

CNode* RegistryIndex::find(DeclCell** slot, Name& name, std::int32_t room) {
  if (!*slot) return nullptr;  // most local lists stay empty: no state for them
  const ListId id = current(slot);
  const ListState& state = lists_[id];
  if (state.length == 0) return nullptr;
  // After current(): reading the list again may have added names.
  const NameId nameId = nameIdOf(name);
  if (nameId == FlatIndex::kNone) return nullptr;
  if (state.bit >= 0 && !(names_[nameId].frequentMask & (1u << state.bit))) return nullptr;
  const Entry* all = entry(id, nameId, 0);
  if (!all) return nullptr;
  if (room == kAnyRoom) return all->first;
  const Entry* own = room == 0 ? nullptr : entry(id, nameId, room);
  // Both are visible, and the smaller position is the newer: a global cell at -2 wins over one of
  // this room at 1.
  if (all->firstGlobal && own) return all->globalPosition < own->position ? all->firstGlobal : own->first;
  if (all->firstGlobal) return all->firstGlobal;
  return own ? own->first : nullptr;
}

std::int32_t RegistryIndex::countNamed(DeclCell** slot, std::string_view name) {
  if (!*slot) return 0;
  const ListId id = current(slot);
  const NameId nameId = nameIdOf(name, hashName(name));
  if (nameId == FlatIndex::kNone) return 0;
  const Entry* all = entry(id, nameId, 0);
  return all ? all->count : 0;
}

std::int32_t RegistryIndex::length(DeclCell** slot) { return *slot ? lists_[current(slot)].length : 0; }

CNode* RegistryIndex::findRoomList(DeclCell** slot, std::int32_t scope) {
  const ListId id = current(slot);
  const Entry* roomList = entry(id, kRoomListName, scope);
  return roomList ? roomList->first : nullptr;
}

void RegistryIndex::renaming(const CNode& node) {
  // The node does not know its lists, so all of them go stale and are read again at their next
  // use, which has to come after the name has changed.
  if (node.listed) ++epoch_;
}

}  // namespace varn
