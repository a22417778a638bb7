// Encoding and decoding of "identhash.cm" and "strhash.cm", and the loading
// and saving the tree context does at the start and the end of a run.
#include "compiler/tree/table_files.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "compiler/tree/byte_io.h"
#include "compiler/tree/tree_context.h"

namespace varn {
namespace {

// Writes one bucket: the count of its writable entries, then each of them
// through writeEntry. A chain is walked once, its count patched in after:
// the entries lie scattered in memory, so a second walk costs a cache miss
// per entry again.
template <class Entry, class WriteEntry>
void writeBucket(ByteWriter& out, const Entry* entry, std::size_t& skipped, const WriteEntry& writeEntry) {
  // The place of the count is remembered and a zero written there as a placeholder, to be patched
  // once the chain has been walked. An empty bucket still takes these four bytes, since the reader
  // expects a count for every bucket.
  const std::size_t countAt = out.offset();
  out.u32le(0);
  std::uint32_t count = 0;
  for (; entry; entry = entry->next) {
    // readKey refuses lengths from kTableKeyLimit up, so writing such a key would make the next
    // load stop here and lose everything after it. A key of 4095 bytes is written, one of 4096 is
    // not.
    if (entry->key.size() >= kTableKeyLimit) {
      ++skipped;
      continue;
    }
    // Counted only after the skip, so the patched count equals the entries that really follow it.
    ++count;
    out.u32le(static_cast<std::uint32_t>(entry->key.size()));
    out.str(entry->key);
    writeEntry(entry->value);
  }
  out.patchU32le(countAt, count);
}

// The checks run left to right: the length is tested before in.str uses it, so a damaged length
// does not cause a huge read. A length of 0 is accepted as the empty key.
bool readKey(ByteReader& in, std::string& key) {
  std::uint32_t length = 0;
  return in.u32le(length) && length < kTableKeyLimit && in.str(length, key);
}

// Works on a copy of the result so far, so entries and countersTaken still tell the caller what
// was taken before the failed read.
DecodedTable damagedAt(DecodedTable result, const ByteReader& in) {
  result.outcome = DecodedTable::Outcome::Damaged;
  result.damageOffset = in.offset();
  return result;
}

}  // namespace

// The order and widths of the fields must match decodeIdentHash exactly, as the format carries no
// tags. NextString is not written here: it belongs to the header of the string table. The reserved
// size is an upper bound, because skipped keys are counted in it too; an empty table gives 38 + 4
// * 5033 = 20170 bytes.
EncodedTable encodeIdentHash(const IdentHashTable& table, const NumberingCounters& counters) {
  EncodedTable encoded;
  ByteWriter out;
  // Header, bucket counts, and per entry a key length, an id, a space and a room.
  out.reserve(38 + 4 * std::size_t{kHashBucketCount} + table.size() * 14 + table.keyBytes());
  out.u32le(kHashBucketCount);
  out.u32le(static_cast<std::uint32_t>(counters.NextList));
  out.u16le(static_cast<std::uint16_t>(counters.NextRoomNumber));
  out.u32le(static_cast<std::uint32_t>(counters.NextFlag));
  out.u32le(static_cast<std::uint32_t>(counters.NextObject));
  out.u32le(static_cast<std::uint32_t>(counters.NextObjectRef));
  out.u16le(static_cast<std::uint16_t>(counters.NextConversation));
  out.u16le(static_cast<std::uint16_t>(counters.NextPhrase));
  out.u16le(static_cast<std::uint16_t>(counters.NextUserFunc));
  out.u16le(static_cast<std::uint16_t>(counters.NextAutoConst));
  out.u32le(static_cast<std::uint32_t>(counters.NextStringFlag));
  out.u32le(static_cast<std::uint32_t>(counters.NextRoomScope));
  for (std::uint32_t bucket = 0; bucket < kHashBucketCount; ++bucket) {
    // Entries are written in chain order, so of several entries with the same key the first one
    // stays first when they are appended on reading.
    writeBucket(out, table.head(bucket), encoded.skippedKeys, [&out](const IdentEntry& entry) {
      out.u32le(static_cast<std::uint32_t>(entry.id));
      out.u16le(static_cast<std::uint16_t>(entry.space));
      out.u32le(static_cast<std::uint32_t>(entry.room));
    });
  }
  encoded.bytes = out.take();
  return encoded;
}

// Same layout as the identifier file with a shorter header: the bucket count and NextString, 8
// bytes. The occurrences of a string are not written.
EncodedTable encodeStrHash(const StrHashTable& table, const NumberingCounters& counters) {
  EncodedTable encoded;
  ByteWriter out;
  // Header, bucket counts, and per entry a key length and a number.
  out.reserve(8 + 4 * std::size_t{kHashBucketCount} + table.size() * 8 + table.keyBytes());
  out.u32le(kHashBucketCount);
  out.u32le(static_cast<std::uint32_t>(counters.NextString));
  for (std::uint32_t bucket = 0; bucket < kHashBucketCount; ++bucket) {
    writeBucket(out, table.head(bucket), encoded.skippedKeys,
                [&out](const StrEntry& entry) { out.u32le(static_cast<std::uint32_t>(entry.number)); });
  }
  encoded.bytes = out.take();
  return encoded;
}

DecodedTable decodeIdentHash(const std::vector<std::uint8_t>& bytes, IdentHashTable& table,
                             NumberingCounters& counters) {
  DecodedTable result;
  ByteReader in(bytes);
  std::uint32_t buckets = 0;
  if (!in.u32le(buckets)) return damagedAt(result, in);
  // An entry's place is its bucket number, which means nothing under another bucket count, so the
  // image is left alone before the table or the counters are touched.
  if (buckets != kHashBucketCount) {
    result.outcome = DecodedTable::Outcome::ForeignBucketCount;
    return result;
  }
  // The header is read into a copy, so one cut short leaves the caller's counters unchanged.
  // Starting from the current values keeps NextString, which this header lacks and loadTables has
  // already set from the other file.
  NumberingCounters read = counters;
  const bool header = in.i32le(read.NextList) && in.i16le(read.NextRoomNumber) && in.i32le(read.NextFlag) &&
                      in.i32le(read.NextObject) && in.i32le(read.NextObjectRef) && in.i16le(read.NextConversation) &&
                      in.i16le(read.NextPhrase) && in.i16le(read.NextUserFunc) && in.i16le(read.NextAutoConst) &&
                      in.i32le(read.NextStringFlag) && in.i32le(read.NextRoomScope);
  if (!header) return damagedAt(result, in);
  counters = read;
  result.countersTaken = true;
  for (std::uint32_t bucket = 0; bucket < kHashBucketCount; ++bucket) {
    std::uint32_t count = 0;
    if (!in.u32le(count)) return damagedAt(result, in);
    // The count is not checked beforehand. One that is too large ends in a failed read, as each
    // entry uses up at least 14 bytes of the image.
    for (std::uint32_t i = 0; i < count; ++i) {
      std::string key;
      IdentEntry entry;
      std::uint16_t space = 0;
      if (!readKey(in, key) || !in.i32le(entry.id) || !in.u16le(space) || !in.i32le(entry.room)) {
        return damagedAt(result, in);
      }
      // Read unsigned and cast back, so a negative space survives: 0xFFFF becomes -1.
      entry.space = static_cast<std::int16_t>(space);
      // The bucket comes from the file, not from the key. An entry whose key hashes elsewhere is
      // linked and will be saved again, but is not indexed, so lookups do not find it.
      table.linkAtTail(bucket, key, entry);
      ++result.entries;
    }
  }
  return result;
}

DecodedTable decodeStrHash(const std::vector<std::uint8_t>& bytes, StrHashTable& table, NumberingCounters& counters) {
  DecodedTable result;
  ByteReader in(bytes);
  std::uint32_t buckets = 0;
  if (!in.u32le(buckets)) return damagedAt(result, in);
  if (buckets != kHashBucketCount) {
    result.outcome = DecodedTable::Outcome::ForeignBucketCount;
    return result;
  }
  std::int32_t nextString = 0;
  if (!in.i32le(nextString)) return damagedAt(result, in);
  counters.NextString = nextString;
  result.countersTaken = true;
  for (std::uint32_t bucket = 0; bucket < kHashBucketCount; ++bucket) {
    std::uint32_t count = 0;
    if (!in.u32le(count)) return damagedAt(result, in);
    for (std::uint32_t i = 0; i < count; ++i) {
      std::string key;
      std::int32_t number = 0;
      if (!readKey(in, key) || !in.i32le(number)) return damagedAt(result, in);
      // With A, B, C in the file the chain becomes C, B, A, and the next save writes it in that
      // order. Where a text occurs twice in its bucket, the later one in the file is the one find
      // returns.
      table.linkAtHead(bucket, key, StrEntry{number, {}});
      ++result.entries;
    }
  }
  return result;
}

namespace {

// The whole file, or nothing when it cannot be opened.
std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& path) {
  // A file that cannot be opened gives nullopt, which loadTables passes over silently, as on a
  // first run. An empty file gives an empty vector instead, which decoding reports as damaged.
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closed before the test because buffered bytes may reach the disk only now; a failure in that
  // last flush also sets the fail state.
  file.close();
  return !file.fail();
}

void reportDamage(Diagnostics& diagnostics, const std::filesystem::path& path, const DecodedTable& read) {
  // Only damage is reported; a foreign bucket count passes without a message and the run goes on
  // with an empty table.
  if (read.outcome != DecodedTable::Outcome::Damaged) return;
  diagnostics.report(Severity::Warning, "Table file \"%s\" is damaged at byte %d; the %d entries before it are kept",
                     {path.string(), static_cast<long long>(read.damageOffset), static_cast<long long>(read.entries)});
}

void reportSkippedKeys(Diagnostics& diagnostics, const std::filesystem::path& path, std::size_t skipped) {
  if (skipped == 0) return;
  diagnostics.report(Severity::Warning, "%d keys of 4096 bytes or more were not written to \"%s\"",
                     {static_cast<long long>(skipped), path.string()});
}

}  // namespace

// Each file sets only its own counters, so when one is missing the other still loads in full and
// the missing one's counters keep their starting values.
void TreeContext::loadTables(const std::filesystem::path& directory) {
  const std::filesystem::path strings = directory / kStrHashFileName;
  if (const auto bytes = readFile(strings)) {
    reportDamage(diagnostics_, strings, decodeStrHash(*bytes, StrHash, counters));
  }
  const std::filesystem::path identifiers = directory / kIdentHashFileName;
  if (const auto bytes = readFile(identifiers)) {
    reportDamage(diagnostics_, identifiers, decodeIdentHash(*bytes, IdentHash, counters));
  }
}

// The two files are written independently: a failure on the first is reported as an error and the
// second is still attempted.
void TreeContext::saveTables(const std::filesystem::path& directory) {
  const std::filesystem::path identifiers = directory / kIdentHashFileName;
  const EncodedTable identImage = encodeIdentHash(IdentHash, counters);
  reportSkippedKeys(diagnostics_, identifiers, identImage.skippedKeys);
  if (!writeFile(identifiers, identImage.bytes)) {
    diagnostics_.report(Severity::Error, "Unable to write \"%s\"", {identifiers.string()});
  }
  const std::filesystem::path strings = directory / kStrHashFileName;
  const EncodedTable stringImage = encodeStrHash(StrHash, counters);
  reportSkippedKeys(diagnostics_, strings, stringImage.skippedKeys);
  if (!writeFile(strings, stringImage.bytes)) {
    diagnostics_.report(Severity::Error, "Unable to write \"%s\"", {strings.string()});
  }
}

}  // namespace varn
