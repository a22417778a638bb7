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

namespace {
std::uint64_t hashOfKey(std::string_view key) { return std::hash<std::string_view>{}(key); }
}  // namespace

std::uint64_t IdentHashTable::recordHash(std::uint64_t keyHash, std::int32_t room, std::int16_t space) {
  // Room and space spread over all bits, then mixed into the key's hash.
  return mixBits(keyHash ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(room)) << 16) ^
                 static_cast<std::uint16_t>(space));
}

bool IdentHashTable::isRecordOf(std::uint32_t record, std::string_view key, std::int32_t room,
                                std::int16_t space) const {
  const Entry& entry = entryAt(record & ~kAnyRoomRecord);
  const std::int32_t recordRoom = (record & kAnyRoomRecord) != 0 ? kAnyRoom : entry.value.room;
  return recordRoom == room && entry.value.space == space && entry.key == key;
}

// The chain walk this answers: the first entry of key's chain with key, space
// and, unless room is kAnyRoom, room.
std::optional<std::int16_t> IdentHashTable::lookup(std::string_view key, std::int16_t space, std::int32_t room) const {
  const std::uint32_t record = index_.find(recordHash(hashOfKey(key), room, space), [&](std::uint32_t candidate) {
    return isRecordOf(candidate, key, room, space);
  });
  if (record == FlatIndex::kNone) return std::nullopt;
  return static_cast<std::int16_t>(entryAt(record & ~kAnyRoomRecord).value.id & 0xFFFF);
}

// Keeps the first entry of a key: a head link always is, a tail link only
// when the key had none.
void IdentHashTable::keep(std::size_t number, std::uint64_t keyHash, std::int32_t room, bool first) {
  const Entry& entry = entryAt(number);
  const std::uint64_t hash = recordHash(keyHash, room, entry.value.space);
  const std::uint32_t record = static_cast<std::uint32_t>(number) | (room == kAnyRoom ? kAnyRoomRecord : 0u);
  std::uint32_t* kept = index_.recordOf(
      hash, [&](std::uint32_t candidate) { return isRecordOf(candidate, entry.key, room, entry.value.space); });
  if (!kept) {
    index_.insert(hash, record);
  } else if (first) {
    *kept = record;
  }
}

void IdentHashTable::indexEntry(Entry& entry, std::size_t number, bool first) {
  const std::uint64_t hash = hashOfKey(entry.key);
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
