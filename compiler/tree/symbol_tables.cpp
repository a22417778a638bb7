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

std::size_t IdentHashTable::KeyHash::operator()(const Key& key) const {
  // Room and space spread over all bits (the standard library hashes integers
  // to themselves), then mixed into the key's hash.
  std::uint64_t x =
      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.room)) << 16) ^ static_cast<std::uint16_t>(key.space);
  x = (x ^ (x >> 33)) * 0xff51afd7ed558ccdULL;
  x = (x ^ (x >> 33)) * 0xc4ceb9fe1a85ec53ULL;
  return std::hash<std::string_view>{}(key.key) ^ static_cast<std::size_t>(x ^ (x >> 33));
}

// The chain walk this answers: the first entry of key's chain with key, space
// and, unless room is kAnyRoom, room.
std::optional<std::int16_t> IdentHashTable::lookup(std::string_view key, std::int16_t space, std::int32_t room) const {
  const auto found = first_.find(Key{key, room, space});
  if (found == first_.end()) return std::nullopt;
  return static_cast<std::int16_t>(found->second->value.id & 0xFFFF);
}

void IdentHashTable::indexEntry(Entry& entry, bool first) {
  keepFirst(first_, Key{entry.key, entry.value.room, entry.value.space}, entry, first);
  if (entry.value.room != kAnyRoom) keepFirst(first_, Key{entry.key, kAnyRoom, entry.value.space}, entry, first);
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
