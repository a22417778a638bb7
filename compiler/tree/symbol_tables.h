// The identifier table (name, space and room scope to number) and the string
// table (text to string number). Both are chained hash tables of 5033 buckets
// whose bucket index is also an entry's place in "identhash.cm" and
// "strhash.cm", so the hash function and the bucket count are part of those
// file formats. The chains are the definition of every lookup; each table also
// indexes the first entry of each key in chain order, so that a lookup does not
// walk a chain that many keys share.
#pragma once

#include <cstdint>
#include <deque>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/flat_index.h"
#include "common/packed_texts.h"

namespace varn {

inline constexpr std::uint32_t kHashBucketCount = 5033;

// Room arguments with a meaning of their own.
inline constexpr std::int32_t kActiveRoom = -1;  // lookups and inserts: the ActiveRoom
inline constexpr std::int32_t kAnyRoom = -2;  // lookups: any room; stored as is by inserts

// h starts as the first byte (signed); then h = h * 3 + b for every byte b
// (signed, the first included), in wrapping 32-bit arithmetic.
std::uint32_t hashKey(std::string_view key);
inline std::uint32_t bucketOf(std::string_view key) { return hashKey(key) % kHashBucketCount; }

// 5033 chains of entries. New entries go to the head of their chain, except
// while a file is read back in file order.
template <class Value>
class ChainedTable {
 public:
  struct Entry {
    std::string_view key;  // held by the table
    Value value;
    Entry* next = nullptr;
  };

  ChainedTable() : heads_(kHashBucketCount, nullptr), tails_(kHashBucketCount, nullptr) {}
  virtual ~ChainedTable() = default;
  ChainedTable(const ChainedTable&) = delete;
  ChainedTable& operator=(const ChainedTable&) = delete;

  Entry& linkAtHead(std::uint32_t bucket, std::string_view key, Value value) {
    Entry& entry = entries_.emplace_back(Entry{keys_.keep(key), std::move(value), heads_[bucket]});
    keyBytes_ += key.size();
    heads_[bucket] = &entry;
    if (!tails_[bucket]) tails_[bucket] = &entry;
    if (bucket == bucketOf(entry.key)) indexEntry(entry, entries_.size() - 1, true);
    return entry;
  }

  Entry& linkAtTail(std::uint32_t bucket, std::string_view key, Value value) {
    Entry& entry = entries_.emplace_back(Entry{keys_.keep(key), std::move(value), nullptr});
    keyBytes_ += key.size();
    if (tails_[bucket]) {
      tails_[bucket]->next = &entry;
    } else {
      heads_[bucket] = &entry;
    }
    tails_[bucket] = &entry;
    if (bucket == bucketOf(entry.key)) indexEntry(entry, entries_.size() - 1, false);
    return entry;
  }

  // First entry of a bucket's chain; follow `next` for the rest.
  Entry* head(std::uint32_t bucket) const { return heads_[bucket]; }
  std::size_t size() const { return entries_.size(); }
  // The length of all keys together: with size(), what a table file holds.
  std::size_t keyBytes() const { return keyBytes_; }

 protected:
  // An entry was linked into the chain its key hashes to (only such entries
  // are ever found): first in that chain, or last. number is its place in
  // the order of linking.
  virtual void indexEntry(Entry& entry, std::size_t number, bool first) = 0;
  Entry& entryAt(std::size_t number) { return entries_[number]; }
  const Entry& entryAt(std::size_t number) const { return entries_[number]; }

  // Keeps the first entry of a key: a head link always is, a tail link only
  // when the key had none.
  template <class Map, class Key>
  static void keepFirst(Map& map, const Key& key, Entry& entry, bool first) {
    if (first) {
      map.insert_or_assign(key, &entry);
    } else {
      map.try_emplace(key, &entry);
    }
  }

 private:
  PackedTexts keys_;
  std::deque<Entry> entries_;  // a deque keeps entries in place as it grows
  std::vector<Entry*> heads_;
  std::vector<Entry*> tails_;
  std::size_t keyBytes_ = 0;
};

struct IdentEntry {
  std::int32_t id = 0;  // a 16-bit number, sign-extended
  std::int32_t room = 0;  // 0 global, a room scope, or -2 any room
  std::int16_t space = 0;  // numbering space
};

class IdentHashTable : public ChainedTable<IdentEntry> {
 public:
  // The first entry of key's chain with this key and space and, unless room
  // is kAnyRoom, this room; its id's low 16 bits. room is already resolved.
  std::optional<std::int16_t> lookup(std::string_view key, std::int16_t space, std::int32_t room) const;
  // Links a new entry at the head of key's chain without looking for an old one.
  void insert(std::string_view key, std::int32_t id, std::int16_t space, std::int32_t room);

 private:
  // The first entry of each key, space and room, and of each key and space
  // in any room. A record is the entry's number, its top bit set for the
  // any-room record.
  static constexpr std::uint32_t kAnyRoomRecord = 0x80000000u;

  static std::uint64_t recordHash(std::uint64_t keyHash, std::int32_t room, std::int16_t space);
  // Whether record is that of key, space and room.
  bool isRecordOf(std::uint32_t record, std::string_view key, std::int32_t room, std::int16_t space) const;
  void keep(std::size_t number, std::uint64_t keyHash, std::int32_t room, bool first);
  void indexEntry(Entry& entry, std::size_t number, bool first) override;

  FlatIndex index_;
};

struct StrOccurrence {
  std::int32_t fileIndex = 0;
  std::int32_t line = 0;
};

// The places a string was met, newest first. Kept oldest first in a vector:
// a deque allocates over 500 bytes as soon as it exists, per string.
class StrOccurrences {
 public:
  void push_front(StrOccurrence occurrence) { places_.push_back(occurrence); }
  auto begin() const { return places_.rbegin(); }
  auto end() const { return places_.rend(); }
  std::size_t size() const { return places_.size(); }
  bool empty() const { return places_.empty(); }
  const StrOccurrence& operator[](std::size_t newest) const { return places_[places_.size() - 1 - newest]; }

 private:
  std::vector<StrOccurrence> places_;
};

struct StrEntry {
  std::int32_t number = 0;
  StrOccurrences occurrences;  // in memory only
};

class StrHashTable : public ChainedTable<StrEntry> {
 public:
  StrEntry* find(std::string_view text);
  const StrEntry* find(std::string_view text) const;
  StrEntry& insert(std::string_view text, std::int32_t number);

 private:
  void indexEntry(Entry& entry, std::size_t number, bool first) override;

  std::pmr::monotonic_buffer_resource memory_;
  std::pmr::unordered_map<std::string_view, Entry*> first_{&memory_};
};

}  // namespace varn
