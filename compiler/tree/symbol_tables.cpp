// The hash function and the lookups of the identifier and string tables.
#include "compiler/tree/symbol_tables.h"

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

std::optional<std::int16_t> IdentHashTable::lookup(std::string_view key, std::int16_t space,
                                                   std::int32_t room) const {
  for (const Entry* entry = head(bucketOf(key)); entry; entry = entry->next) {
    if (entry->key == key && entry->value.space == space && (room == kAnyRoom || entry->value.room == room)) {
      return static_cast<std::int16_t>(entry->value.id & 0xFFFF);
    }
  }
  return std::nullopt;
}

void IdentHashTable::insert(std::string_view key, std::int32_t id, std::int16_t space, std::int32_t room) {
  linkAtHead(bucketOf(key), std::string(key), IdentEntry{id, room, space});
}

StrEntry* StrHashTable::find(std::string_view text) {
  for (Entry* entry = head(bucketOf(text)); entry; entry = entry->next) {
    if (entry->key == text) return &entry->value;
  }
  return nullptr;
}

const StrEntry* StrHashTable::find(std::string_view text) const {
  return const_cast<StrHashTable*>(this)->find(text);
}

StrEntry& StrHashTable::insert(std::string_view text, std::int32_t number) {
  return linkAtHead(bucketOf(text), std::string(text), StrEntry{number, {}}).value;
}

}  // namespace varn
