// Readers of the general file and the three tables. The general file and the
// conversation table hold node streams (read by NodeDecoder); the phrase and
// room tables are flat records.
#include "compiler/dump/file_set_reader.h"

#include <span>

#include "compiler/dump/byte_cursor.h"
#include "compiler/dump/node_decoder.h"
#include "compiler/dump/node_layouts.h"

namespace varn::dump {
namespace {

// Decodes the bytes of the general file, the conversation table, the phrase table and the room
// table into one FileSet, and reads the list of source files. Each table reader walks its bytes
// with a ByteCursor, appends faults with their offsets to the shared problem list, and sets
// `complete` only on the paths that got through the file; on a fault that stops it, what was read
// so far stays in the table. The general file must be read first, because its outcome decides
// whether an empty room table is acceptable. An absent file is treated here as empty bytes,
// through a static vector so that a reference can be returned.
const std::vector<std::uint8_t>& contents(const FileBytes& file) {
  static const std::vector<std::uint8_t> none;
  return file.bytes ? *file.bytes : none;
}

// Gives the number with the fitting noun: "1 byte", but "0 bytes" and "2 bytes".
std::string plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

void reportTrailing(const ByteCursor& cursor, const std::string& name, const char* after,
                    std::vector<Problem>& problems) {
  // Leftover bytes are only reported here; whether the table still counts as complete is up to the
  // caller.
  if (cursor.atEnd()) return;
  problems.push_back({name, cursor.offset(), plural(cursor.left(), "byte", "bytes") + " after " + after});
}

void readGeneral(const FileSetBytes& files, std::uint32_t key, GeneralFile& general, std::vector<Problem>& problems) {
  general.name = files.general.name;
  ByteCursor cursor(contents(files.general));
  for (std::int32_t& counter : general.header) {
    // The header is five 32-bit counters, so a file shorter than 20 bytes ends here with
    // `complete` still false.
    if (!cursor.i32(counter)) {
      problems.push_back(
          {general.name, cursor.offset(),
           "the file ends inside its header of five counters (" + plural(cursor.size(), "byte", "bytes") + ")"});
      return;
    }
  }
  // A file that ends right after the header is whole but has no code. hasCode stays false, and the
  // room table may then be empty.
  if (cursor.atEnd()) {
    general.complete = true;
    return;
  }
  general.hasCode = true;
  // The decoder shares the cursor and appends to the stream, so the three trees follow one another
  // in the same node vector.
  NodeDecoder decoder(cursor, general.name, files.flavour, key, general.stream, problems);
  static constexpr const char* kRootNames[] = {"extern read tree", "extern write tree", "program tree"};
  for (std::size_t i = 0; i < 3; ++i) {
    // Nodes are stored in pre-order, so the first one a tree adds is its root. If the first two
    // trees filled indexes 0 to 7 and the third breaks off, index 8 is kept as the root of the
    // partial tree.
    const std::size_t firstNew = general.stream.nodes.size();
    const std::optional<std::uint32_t> root = decoder.readNode(i == 2);
    if (!root) {
      // When the tree failed before adding a node there is no root to keep, and firstNew would
      // point past the end of the vector.
      if (general.stream.nodes.size() > firstNew) general.roots.push_back(static_cast<std::uint32_t>(firstNew));
      return;
    }
    general.roots.push_back(*root);
    const Node& node = general.stream.nodes[*root];
    // A root of the wrong kind is reported but does not stop the reading, as the node itself was
    // decoded and the cursor stands behind it.
    if (node.kind != kSequenceKind) {
      problems.push_back(
          {general.name, node.offset,
           std::string("the ") + kRootNames[i] + " is a " + kindName(node.kind) + " node, not a sequence"});
    }
  }
  reportTrailing(cursor, general.name, "the program tree", problems);
  general.complete = true;
}

void readConversations(const FileSetBytes& files, std::uint32_t key, ConversationTable& table,
                       std::vector<Problem>& problems) {
  table.name = files.conversations.name;
  ByteCursor cursor(contents(files.conversations));
  std::int16_t count = 0;
  if (!cursor.i16(count)) {
    problems.push_back({table.name, 0, "the file ends inside its header word"});
    return;
  }
  // The word is read as signed but counts as unsigned: -1 stands for 65535. Without the cast,
  // counts above 32767 would turn negative.
  table.declaredCount = static_cast<std::uint16_t>(count);
  NodeDecoder decoder(cursor, table.name, files.flavour, key, table.stream, problems);
  // Entries are read up to the end of the file, not up to the declared count, so that a wrong
  // count is reported once below and costs no entries.
  while (!cursor.atEnd()) {
    TableEntry entry;
    entry.offset = cursor.offset();
    std::uint8_t type = 0;
    // Two bytes of id, four of value and one of type make the 7. Testing them together is why the
    // results of the three reads below can be ignored.
    if (cursor.left() < 7) {
      problems.push_back({table.name, cursor.offset(),
                          "the file ends inside entry #" + std::to_string(table.entries.size()) + ": 7 bytes needed, " +
                              std::to_string(cursor.left()) + " left"});
      return;
    }
    cursor.i16(entry.id);
    cursor.i32(entry.value);
    cursor.u8(type);
    entry.type = type;
    if (type > 1) {
      // The type follows the id and the value, so it lies 6 bytes into the entry. The entry is
      // still kept, with the type as read.
      problems.push_back({table.name, entry.offset + 6,
                          "entry #" + std::to_string(table.entries.size()) + " has type " + std::to_string(type) +
                              " (0 block, 1 section)"});
    }
    const std::optional<std::uint32_t> condition = decoder.readNode();
    // An entry whose condition cannot be read is not added, so every entry in the table has a
    // condition. Its length is known only by decoding it, so the next entry could not be found
    // either.
    if (!condition) return;
    entry.condition = condition;
    table.entries.push_back(entry);
  }
  if (table.entries.size() != static_cast<std::size_t>(table.declaredCount)) {
    problems.push_back({table.name, 0,
                        "the header counts " +
                            plural(static_cast<std::size_t>(table.declaredCount), "entry", "entries") +
                            " but the file holds " + std::to_string(table.entries.size())});
  }
  table.complete = true;
}

void readPhrases(const FileSetBytes& files, PhraseTable& table, std::vector<Problem>& problems) {
  table.name = files.phrases.name;
  ByteCursor cursor(contents(files.phrases));
  std::uint32_t offset = 0;
  // Only whole entries are taken. A file of 10 bytes gives two offsets, then a report of 2 bytes
  // left over, and `complete` stays false.
  while (cursor.left() >= 4) {
    cursor.u32(offset);
    table.offsets.push_back(offset);
  }
  reportTrailing(cursor, table.name, "the last whole entry", problems);
  table.complete = cursor.atEnd();
}

// A name length and the scrambled name after it.
bool readName(ByteCursor& cursor, std::uint32_t key, const std::string& file, const char* what, std::string& name,
              std::vector<Problem>& problems) {
  // Remembered before the read, so that a length that does not fit is reported where the length
  // stands and not behind it.
  const std::size_t at = cursor.offset();
  std::int32_t length = 0;
  if (!cursor.i32(length)) {
    problems.push_back({file, at, std::string("the file ends inside the name length of ") + what});
    return false;
  }
  // The length is held against the bytes left before anything is copied. A length of 0 passes and
  // gives an empty name.
  if (length < 0 || static_cast<std::size_t>(length) > cursor.left()) {
    problems.push_back({file, at,
                        std::string("name length ") + std::to_string(length) + " of " + what + " does not fit in the " +
                            plural(cursor.left(), "byte", "bytes") + " left"});
    return false;
  }
  cursor.bytes(static_cast<std::size_t>(length), name);
  name = unscramble(std::move(name), key);
  return true;
}

void readRooms(const FileSetBytes& files, std::uint32_t key, bool hasCode, RoomTable& table,
               std::vector<Problem>& problems) {
  table.name = files.rooms.name;
  ByteCursor cursor(contents(files.rooms));
  // Only a caller that passes false for hasCode may have an empty file; otherwise the missing room
  // count is a fault.
  if (!hasCode && cursor.atEnd()) {
    table.complete = true;
    return;
  }
  std::int16_t count = 0;
  if (!cursor.i16(count)) {
    problems.push_back({table.name, 0, "the file ends inside its room count"});
    return;
  }
  // Reports at the cursor's current offset. It returns nothing, so the calls below can report and
  // leave the function in one statement.
  const auto truncatedAt = [&](const std::string& what) {
    problems.push_back({table.name, cursor.offset(), "the file ends inside " + what});
  };
  // The count is unsigned, as in the conversation table. A room is added only after all its flags
  // are read, so a fault inside one leaves just the rooms before it.
  for (int r = 0; r < static_cast<std::uint16_t>(count); ++r) {
    Room room;
    room.offset = cursor.offset();
    const std::string roomWhat = "room #" + std::to_string(r);
    if (!readName(cursor, key, table.name, roomWhat.c_str(), room.name, problems)) return;
    std::int32_t flagCount = 0;
    if (!cursor.i16(room.list)) return truncatedAt("the list number of " + roomWhat);
    const std::size_t countAt = cursor.offset();
    if (!cursor.i32(flagCount)) return truncatedAt("the flag count of " + roomWhat);
    // A flag record takes at least twelve bytes: three longs and the name.
    if (flagCount < 0 || static_cast<std::size_t>(flagCount) > cursor.left() / 12) {
      problems.push_back({table.name, countAt,
                          "flag count " + std::to_string(flagCount) + " of " + roomWhat + " does not fit in the " +
                              plural(cursor.left(), "byte", "bytes") + " left"});
      return;
    }
    for (std::int32_t f = 0; f < flagCount; ++f) {
      RoomFlag flag;
      flag.offset = cursor.offset();
      const std::string flagWhat = "flag #" + std::to_string(f) + " of " + roomWhat;
      if (!readName(cursor, key, table.name, flagWhat.c_str(), flag.name, problems)) return;
      if (!cursor.i32(flag.id)) return truncatedAt("the number of " + flagWhat);
      const std::size_t typeAt = cursor.offset();
      if (!cursor.i32(flag.type)) return truncatedAt("the type of " + flagWhat);
      // An unknown type does not change the length of the record, so the flag is kept and reading
      // goes on.
      if (flag.type != 0 && flag.type != 1) {
        problems.push_back(
            {table.name, typeAt, flagWhat + " has type " + std::to_string(flag.type) + " (0 flag, 1 string flag)"});
      }
      room.flags.push_back(std::move(flag));
    }
    table.rooms.push_back(std::move(room));
  }
  reportTrailing(cursor, table.name, "the last room", problems);
  table.complete = true;
}

}  // namespace

FileSet readFileSet(const FileSetBytes& files, std::uint32_t key, std::vector<Problem>& problems) {
  FileSet set;
  set.flavour = files.flavour;
  for (const FileBytes* file : {&files.general, &files.conversations, &files.phrases, &files.rooms}) {
    if (!file->bytes) problems.push_back({file->name, 0, "the file is missing"});
  }
  // The names are set even for files that are absent, whose readers are not called, so that later
  // messages can still name the table. Such a table keeps `complete` false.
  set.general.name = files.general.name;
  set.conversations.name = files.conversations.name;
  set.phrases.name = files.phrases.name;
  set.rooms.name = files.rooms.name;
  if (files.general.bytes) readGeneral(files, key, set.general, problems);
  if (files.conversations.bytes) readConversations(files, key, set.conversations, problems);
  if (files.phrases.bytes) readPhrases(files, set.phrases, problems);
  // Passes false only when the general file was read whole and holds just its header. If it is
  // missing or broken off, nothing shows that code was left out, so an empty room file is
  // reported.
  if (files.rooms.bytes) readRooms(files, key, set.general.hasCode || !set.general.complete, set.rooms, problems);
  return set;
}

std::vector<std::string> readSourceFileList(const FileBytes& file, std::vector<Problem>& problems) {
  std::vector<std::string> names;
  const std::vector<std::uint8_t>& bytes = contents(file);
  const std::string text(bytes.begin(), bytes.end());
  std::size_t start = 0;
  // -1 means that the first line has not been read yet; after it, the value is the declared count.
  long expected = -1;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (expected < 0) {
      // "Files %i"
      if (line.rfind("Files ", 0) != 0 || line.size() == 6 ||
          line.find_first_not_of("0123456789", 6) != std::string::npos || line.size() > 12) {
        problems.push_back({file.name, start, "the first line is not \"Files\" and a count"});
        return names;
      }
      expected = std::stol(line.substr(6));
    } else if (line.size() >= 2 && line.front() == '"' && line.back() == '"') {
      // The size test above keeps a line that is a single quote from matching as both the opening
      // and the closing one.
      names.push_back(line.substr(1, line.size() - 2));
    } else if (!line.empty() || end < text.size()) {
      // A blank line that has a line break counts as a fault too. The names read before the bad
      // line are still returned.
      problems.push_back({file.name, start, "a line that is not a quoted file name"});
      return names;
    }
    start = end + 1;
  }
  if (expected >= 0 && names.size() != static_cast<std::size_t>(expected)) {
    problems.push_back({file.name, 0,
                        "the first line counts " + std::to_string(expected) + " files but " +
                            std::to_string(names.size()) + " follow"});
  } else if (expected < 0) {
    // Reached only when the loop never ran, since its first pass either sets the count or returns.
    problems.push_back({file.name, 0, "the file is empty"});
  }
  return names;
}

}  // namespace varn::dump
