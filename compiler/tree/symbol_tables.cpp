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

std::uint64_t IdentHashTable::keyHash(std::string_view key) { return std::hash<std::string_view>{}(key); }

std::uint32_t IdentHashTable::slotHash(std::uint64_t keyHash, std::int32_t room, std::int16_t space) {
  // Room and space spread over all bits, then mixed into the key's hash.
  std::uint64_t x =
      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(room)) << 16) ^ static_cast<std::uint16_t>(space);
  x ^= keyHash;
  x = (x ^ (x >> 33)) * 0xff51afd7ed558ccdULL;
  x = (x ^ (x >> 33)) * 0xc4ceb9fe1a85ec53ULL;
  return static_cast<std::uint32_t>(x ^ (x >> 33));
}

std::size_t IdentHashTable::placeOf(std::string_view key, std::int32_t room, std::int16_t space,
                                    std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  for (; slots_[at].ref != 0; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.hash != hash) continue;
    const Entry& entry = entryAt((slot.ref & ~kAnyRoomSlot) - 1);
    if (roomOf(slot) == room && entry.value.space == space && entry.key == key) break;
  }
  return at;
}

// The chain walk this answers: the first entry of key's chain with key, space
// and, unless room is kAnyRoom, room.
std::optional<std::int16_t> IdentHashTable::lookup(std::string_view key, std::int16_t space, std::int32_t room) const {
  if (slots_.empty()) return std::nullopt;
  const Slot& slot = slots_[placeOf(key, room, space, slotHash(keyHash(key), room, space))];
  if (slot.ref == 0) return std::nullopt;
  return static_cast<std::int16_t>(entryAt((slot.ref & ~kAnyRoomSlot) - 1).value.id & 0xFFFF);
}

// Keeps the first entry of a key: a head link always is, a tail link only
// when the key had none.
void IdentHashTable::keep(std::size_t number, std::uint64_t keyHash, std::int32_t room, bool first) {
  if ((used_ + 1) * 2 > slots_.size()) {
    SlotVector old(slots_.empty() ? 64 : slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.ref == 0) continue;
      std::size_t at = slot.hash & mask;
      while (slots_[at].ref != 0) at = (at + 1) & mask;
      slots_[at] = slot;
    }
  }
  const Entry& entry = entryAt(number);
  const std::uint32_t hash = slotHash(keyHash, room, entry.value.space);
  Slot& slot = slots_[placeOf(entry.key, room, entry.value.space, hash)];
  const std::uint32_t ref = static_cast<std::uint32_t>(number + 1) | (room == kAnyRoom ? kAnyRoomSlot : 0u);
  if (slot.ref == 0) {
    slot = Slot{ref, hash};
    ++used_;
  } else if (first) {
    slot.ref = ref;
  }
}

void IdentHashTable::indexEntry(Entry& entry, std::size_t number, bool first) {
  const std::uint64_t hash = keyHash(entry.key);
  keep(number, hash, entry.value.room, first);
  if (entry.value.room != kAnyRoom) keep(number, hash, kAnyRoom, first);
}

void IdentHashTable::insert(std::string_view key, std::int32_t id, std::int16_t space, std::int32_t room) {
  linkAtHead(bucketOf(key), key, IdentEntry{id, room, space});
}

// The first entry of text's chain with this text.
StrEntry* StrHashTable::find(std::string_view text) {
  const auto found = first_.find(text);
  return found == first_.end() ? nullptr : &found->second->value;
}

void StrHashTable::indexEntry(Entry& entry, std::size_t /*number*/, bool first) {
  keepFirst(first_, entry.key, entry, first);
}

const StrEntry* StrHashTable::find(std::string_view text) const { return const_cast<StrHashTable*>(this)->find(text); }

StrEntry& StrHashTable::insert(std::string_view text, std::int32_t number) {
  return linkAtHead(bucketOf(text), text, StrEntry{number, {}}).value;
}

}  // namespace varn
