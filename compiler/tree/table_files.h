// "identhash.cm" and "strhash.cm": the identifier and string tables with the
// counters, carried from one compilation to the next. Both files are
// little-endian without padding; an entry's place is its bucket, so entries
// are read back into the bucket they were written from, not rehashed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "compiler/tree/numbering.h"
#include "compiler/tree/symbol_tables.h"

namespace varn {

inline constexpr const char* kIdentHashFileName = "identhash.cm";
inline constexpr const char* kStrHashFileName = "strhash.cm";
// Keys in both files are shorter than this; a longer length marks damage.
inline constexpr std::uint32_t kTableKeyLimit = 4096;

struct EncodedTable {
  std::vector<std::uint8_t> bytes;
  std::size_t skippedKeys = 0;  // entries left out because their key reached kTableKeyLimit
};

// Header (bucket count and the persisted counters), then every bucket in
// order with its entries in chain order.
EncodedTable encodeIdentHash(const IdentHashTable& table, const NumberingCounters& counters);
EncodedTable encodeStrHash(const StrHashTable& table, const NumberingCounters& counters);

struct DecodedTable {
  enum class Outcome {
    Read,  // the whole file was read
    ForeignBucketCount,  // not 5033 buckets: nothing taken, counters included
    Damaged,  // ends early or holds an over-long key
  };
  Outcome outcome = Outcome::Read;
  std::size_t entries = 0;  // entries taken into the table
  std::size_t damageOffset = 0;  // Damaged: where reading stopped
  bool countersTaken = false;
};

// Reads a file image into the (empty) table. Nothing is read past the data
// and no count or length is trusted. A damaged image keeps what was read
// before the damage: the counters when the whole header was there, and every
// complete entry.
// identhash: entries are appended at the tail of their bucket (file order).
DecodedTable decodeIdentHash(const std::vector<std::uint8_t>& bytes, IdentHashTable& table,
                             NumberingCounters& counters);
// strhash: entries are linked at the head of their bucket, so every load
// reverses a bucket's chain.
DecodedTable decodeStrHash(const std::vector<std::uint8_t>& bytes, StrHashTable& table, NumberingCounters& counters);

}  // namespace varn
