// The hash function and the lookups of the identifier and string tables.
#include "compiler/tree/symbol_tables.h"

#include <functional>

namespace varn {

std::uint32_t hashKey(std::string_view key) {
  // The key is zero-terminated where it was first hashed, so the empty key
  // starts from its terminator: 0.
  const auto signedByte = [](char c) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
  };
  std::uint32_t h = key.empty() ? 0u : signedByte(key.front());
  for (char c : key) h = h * 3u + signedByte(c);
  return h;
}

std::uint32_t IdentHashTable::slotHash(std::string_view key, std::int32_t room, std::int16_t space) {
  // Room and space spread over all bits, then mixed into the key's hash.
  std::uint64_t x =
      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(room)) << 16) ^ static_cast<std::uint16_t>(space);
  x ^= std::hash<std::string_view>{}(key);
  x = (x ^ (x >> 33)) * 0xff51afd7ed558ccdULL;
  x = (x ^ (x >> 33)) * 0xc4ceb9fe1a85ec53ULL;
  return static_cast<std::uint32_t>(x ^ (x >> 33));
}

const IdentHashTable::Slot* IdentHashTable::findSlot(std::string_view key, std::int32_t room,
                                                     std::int16_t space) const {
  if (slots_.empty()) return nullptr;
  const std::uint32_t hash = slotHash(key, room, space);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask; slots_[at].entry; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.hash == hash && slot.room == room && slot.entry->value.space == space && slot.entry->key == key) {
      return &slot;
    }
  }
  return nullptr;
}

IdentHashTable::Slot& IdentHashTable::slotOf(std::string_view key, std::int32_t room, std::int16_t space,
                                             std::uint32_t hash) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  for (; slots_[at].entry; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.hash == hash && slot.room == room && slot.entry->value.space == space && slot.entry->key == key) break;
  }
  return slots_[at];
}

// The chain walk this answers: the first entry of key's chain with key, space
// and, unless room is kAnyRoom, room.
std::optional<std::int16_t> IdentHashTable::lookup(std::string_view key, std::int16_t space, std::int32_t room) const {
  const Slot* found = findSlot(key, room, space);
  if (!found) return std::nullopt;
  return static_cast<std::int16_t>(found->entry->value.id & 0xFFFF);
}

// Keeps the first entry of a key: a head link always is, a tail link only
// when the key had none.
void IdentHashTable::keep(Entry& entry, std::int32_t room, bool first) {
  if ((used_ + 1) * 2 > slots_.size()) {
    std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (!slot.entry) continue;
      std::size_t at = slot.hash & mask;
      while (slots_[at].entry) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }
  const std::uint32_t hash = slotHash(entry.key, room, entry.value.space);
  Slot& slot = slotOf(entry.key, room, entry.value.space, hash);
  if (!slot.entry) {
    slot = Slot{&entry, room, hash};
    ++used_;
  } else if (first) {
    slot.entry = &entry;
  }
}

void IdentHashTable::indexEntry(Entry& entry, bool first) {
  keep(entry, entry.value.room, first);
  if (entry.value.room != kAnyRoom) keep(entry, kAnyRoom, first);
}

void IdentHashTable::insert(std::string_view key, std::int32_t id, std::int16_t space, std::int32_t room) {
  linkAtHead(bucketOf(key), std::string(key), IdentEntry{id, room, space});
}

// The first entry of text's chain with this text.
StrEntry* StrHashTable::find(std::string_view text) {
  const auto found = first_.find(text);
  return found == first_.end() ? nullptr : &found->second->value;
}

void StrHashTable::indexEntry(Entry& entry, bool first) {
  keepFirst(first_, std::string_view(entry.key), entry, first);
}

const StrEntry* StrHashTable::find(std::string_view text) const { return const_cast<StrHashTable*>(this)->find(text); }

StrEntry& StrHashTable::insert(std::string_view text, std::int32_t number) {
  return linkAtHead(bucketOf(text), std::string(text), StrEntry{number, {}}).value;
}

}  // namespace varn
