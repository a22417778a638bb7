// The registry index: one table of first cells keyed by list, name and room
// (and by list and name for any room), kept in step with pushes and read
// again from a list whose head was changed behind its back.
#include "compiler/tree/registry_index.h"

#include <functional>
#include <vector>

#include "compiler/tree/tree.h"

namespace varn {
namespace {

bool visibleFrom(const DeclCell& cell, std::int32_t room) { return cell.room == 0 || cell.room == room; }

std::size_t hashName(std::string_view name) { return std::hash<std::string_view>{}(name); }

// Spreads every input bit over the result (the standard library hashes
// pointers and integers to themselves).
std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  return x ^ (x >> 33);
}

}  // namespace

CNode* firstInList(DeclCell* list, std::string_view name, std::int32_t room) {
  for (DeclCell* cell = list; cell; cell = cell->next) {
    if (room != kAnyRoom && !visibleFrom(*cell, room)) continue;
    const char* own = declarationNameOf(*cell->node);
    if (own && name == own) return cell->node;
  }
  return nullptr;
}

std::size_t RegistryIndex::KeyHash::operator()(const Key& key) const {
  const auto room = static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.room)) | (key.anyRoom ? 1ULL << 32 : 0);
  const auto slot = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key.slot));
  return static_cast<std::size_t>(mix(key.nameHash ^ mix(slot ^ mix(room))));
}

void RegistryIndex::addFrequentList(DeclCell** slot) {
  if (frequent_.size() >= kFrequentLists) return;
  ListState& state = lists_[slot];
  if (state.bit >= 0) return;
  // Names the list held before it became frequent are marked now.
  state.bit = static_cast<int>(frequent_.size());
  frequent_.emplace_back(slot, &state);
  auto& place = frequentPlaces_[frequentPlace(slot)];
  if (place.first) {
    frequentPlacesShared_ = true;
  } else {
    place = {slot, &state};
  }
  state.epoch = epoch_ - 1;  // read again on first use
}

RegistryIndex::ListState& RegistryIndex::stateOf(DeclCell** slot) {
  const auto& place = frequentPlaces_[frequentPlace(slot)];
  if (place.first == slot) return *place.second;
  if (frequentPlacesShared_) {
    for (const auto& [frequentSlot, state] : frequent_) {
      if (frequentSlot == slot) return *state;
    }
  }
  return lists_[slot];
}

RegistryIndex::ListState& RegistryIndex::current(DeclCell** slot) {
  ListState& state = stateOf(slot);
  if (state.head != *slot || state.epoch != epoch_) rebuild(slot, state);
  return state;
}

void RegistryIndex::rebuild(DeclCell** slot, ListState& state) {
  // Entries of the older generation read as absent; the new one is filled
  // from the last cell to the first, as if each had been pushed in turn.
  ++state.generation;
  state.epoch = epoch_;
  state.length = 0;
  state.roomLists.clear();
  std::vector<const DeclCell*> cells;
  for (const DeclCell* cell = *slot; cell; cell = cell->next) cells.push_back(cell);
  for (std::size_t i = cells.size(); i-- > 0;) add(slot, state, *cells[i], static_cast<std::int64_t>(i));
  state.head = *slot;
  state.nextPosition = -1;
}

void RegistryIndex::pushed(DeclCell** slot) {
  ListState& state = stateOf(slot);
  DeclCell* cell = *slot;
  if (!cell || state.head != cell->next || state.epoch != epoch_) {
    rebuild(slot, state);
    return;
  }
  add(slot, state, *cell, state.nextPosition--);
  state.head = cell;
}

void RegistryIndex::add(DeclCell** slot, ListState& state, const DeclCell& cell, std::int64_t position) {
  ++state.length;
  CNode* node = cell.node;
  if (node->kind == NodeKind::ListDcl) {
    const auto& list = static_cast<const CListDcl&>(*node);
    if (list.roomSection) state.roomLists[list.roomListId + 1] = Entry{node, position, 0, state.generation};
  }
  const char* own = declarationNameOf(*node);
  if (!own) return;
  node->listed = 1;
  const std::string_view name(own);
  if (state.bit >= 0) {
    std::uint32_t& mask = names_[name];
    if (!(mask & (1u << state.bit))) {
      mask |= 1u << state.bit;
      ++namesVersion_;
    }
  }
  const std::size_t nameHash = hashName(name);
  for (const Key& key : {Key{slot, name, cell.room, false, nameHash}, Key{slot, name, 0, true, nameHash}}) {
    Entry& entry = entries_[key];
    if (entry.generation != state.generation) entry = Entry{nullptr, 0, 0, state.generation};
    // Cells come in from the last of the list towards the first.
    entry.node = node;
    entry.position = position;
    ++entry.count;
  }
}

const RegistryIndex::Entry* RegistryIndex::lookup(const ListState& state, const Key& key) const {
  const auto found = entries_.find(key);
  if (found == entries_.end() || found->second.generation != state.generation) return nullptr;
  return &found->second;
}

RegistryIndex::Name RegistryIndex::prepare(std::string_view name) const { return Name(name, hashName(name)); }

std::uint32_t RegistryIndex::frequentMaskOf(Name& name) const {
  if (name.version_ != namesVersion_) {
    const auto listed = names_.find(HashedName{name.text_, name.hash_});
    name.frequentMask_ = listed == names_.end() ? 0 : listed->second;
    name.version_ = namesVersion_;
  }
  return name.frequentMask_;
}

CNode* RegistryIndex::find(DeclCell** slot, std::string_view name, std::int32_t room) {
  Name prepared = prepare(name);
  return find(slot, prepared, room);
}

CNode* RegistryIndex::find(DeclCell** slot, Name& name, std::int32_t room) {
  if (!*slot) return nullptr;  // most local lists stay empty: no state for them
  const ListState& state = current(slot);
  if (state.length == 0) return nullptr;
  // After current(): reading the list again may have added names.
  if (state.bit >= 0 && !(frequentMaskOf(name) & (1u << state.bit))) return nullptr;
  const std::string_view text = name.text_;
  const std::size_t nameHash = name.hash_;
  if (room == kAnyRoom) {
    const Entry* any = lookup(state, Key{slot, text, 0, true, nameHash});
    return any ? any->node : nullptr;
  }
  const Entry* global = lookup(state, Key{slot, text, 0, false, nameHash});
  const Entry* own = room == 0 ? nullptr : lookup(state, Key{slot, text, room, false, nameHash});
  if (global && own) return global->position < own->position ? global->node : own->node;
  if (global) return global->node;
  return own ? own->node : nullptr;
}

std::int32_t RegistryIndex::countNamed(DeclCell** slot, std::string_view name) {
  if (!*slot) return 0;
  const ListState& state = current(slot);
  const Entry* any = lookup(state, Key{slot, name, 0, true, hashName(name)});
  return any ? any->count : 0;
}

std::int32_t RegistryIndex::length(DeclCell** slot) { return *slot ? current(slot).length : 0; }

CNode* RegistryIndex::findRoomList(DeclCell** slot, std::int32_t scope) {
  const ListState& state = current(slot);
  const auto found = state.roomLists.find(scope);
  return found == state.roomLists.end() ? nullptr : found->second.node;
}

void RegistryIndex::renaming(const CNode& node) {
  if (node.listed) ++epoch_;
}

}  // namespace varn
