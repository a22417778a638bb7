// "debug.rooms" and "debug.events" held against the debug files: counts,
// malformed lines, and names missing on either side.
#include <gtest/gtest.h>

#include "compiler/dump/dump_reader.h"
#include "dump_test_support.h"

namespace varn::dump::testing {
namespace {

// Checks the two plain-text lists against compiled debug files built in memory. Each helper builds
// a stock compilation, wraps the list text as a file, runs checkFiles on both flavours and returns
// the problems as text, one per line with file name and byte offset. An empty result means that
// list and files agree, so a test compares whole strings and also catches surplus problems.
FileBytes textFile(const char* name, std::string_view text) { return {name, Bytes(text.begin(), text.end())}; }

std::string checkRooms(std::string_view rooms) {
  const Compilation c = fullCompilation();  // one room, "hall"
  DebugListBytes lists;
  lists.rooms = textFile("debug.rooms", rooms);
  return problemText(checkFiles(c.releaseFiles(), c.debugFiles(), c.sourceListFile(), kStringKey, lists));
}

std::string checkEvents(std::string_view events) {
  // One Event node that writes the quoted name "rang", one that writes a
  // plain text (not listed), under an addition.
  const Compilation c = smallCompilation([](DualWriter& w) {
    // Both Event nodes hang under one root because smallCompilation announces a single extern read
    // statement.
    w.node(42).kids(2);
    // The quotes are part of the stored text and are what makes this name an event to be listed.
    w.node(71).str("\"rang\"").end();
    w.node(71).str("plain").end();
  });
  DebugListBytes lists;
  lists.events = textFile("debug.events", events);
  return problemText(checkFiles(c.releaseFiles(), c.debugFiles(), c.sourceListFile(), kStringKey, lists));
}

TEST(DebugLists, RoomsMatchTheRoomTable) {
  // Offsets point at the start of a line: "Rooms 1\n" takes 8 bytes and "\"hall\" 1\n" 9 more,
  // giving 8 and 17. In DEBUG.RHT the room follows the 2-byte count. Scopes 1 and -3 both pass,
  // and a malformed line is reported alone, without a further complaint that "hall" is missing.
  struct Case {
    std::string_view rooms;
    std::string expected;
  } cases[] = {
      {"Rooms 1\n\"hall\" 1\n", ""},
      {"Rooms 1\r\n\"hall\" -3\r\n", ""},
      {"Rooms 2\n\"hall\" 1\n",
       "debug.rooms@0: the first line counts 2 rooms where DEBUG.RHT holds 1\n"
       "debug.rooms@0: the first line counts 2 rooms but 1 follow\n"},
      {"Rooms 1\n\"cellar\" 1\n",
       "debug.rooms@8: room \"cellar\" is not in DEBUG.RHT\n"
       "DEBUG.RHT@2: room \"hall\" is missing from debug.rooms\n"},
      {"Rooms 1\n\"hall\" 1\n\"hall\" 1\n",
       "debug.rooms@17: room \"hall\" is listed more often than DEBUG.RHT holds it\n"
       "debug.rooms@0: the first line counts 1 rooms but 2 follow\n"},
      {"Rooms 1\nhall 1\n", "debug.rooms@8: a line that is not a quoted room name and a scope\n"},
      {"Rooms 1\n\"hall\"\n", "debug.rooms@8: a line that is not a quoted room name and a scope\n"},
      {"Rooms one\n", "debug.rooms@0: the first line is not \"Rooms\" and a count\n"},
      {"", "debug.rooms@0: the first line is not \"Rooms\" and a count\n"},
  };
  for (const Case& k : cases) EXPECT_EQ(checkRooms(k.rooms), k.expected) << k.rooms;
}

TEST(DebugLists, EventsAreTheQuotedNamesTheEventNodesWrite) {
  // DEBUG.GEN@48 is the first Event node: 20 bytes of header, 14 for the empty-bodied sequence
  // start, 12 for the root node and 2 for its child count. Unlike a room, an unquoted event is no
  // malformed line; it is compared as it stands, so plain matches nothing although a node writes
  // that text.
  struct Case {
    std::string_view events;
    std::string expected;
  } cases[] = {
      {"Events 1\n\"rang\"\n", ""},
      {"Events 0\n", "DEBUG.GEN@48: event \"rang\" is missing from debug.events\n"},
      {"Events 2\n\"rang\"\n\"gone\"\n", "debug.events@16: event \"gone\" is written by no Event node\n"},
      {"Events 2\n\"rang\"\n\"rang\"\n", "debug.events@16: event \"rang\" is listed twice\n"},
      {"Events 2\n\"rang\"\n", "debug.events@0: the first line counts 2 events but 1 follow\n"},
      {"Events 1\nplain\n",
       "debug.events@9: event plain is written by no Event node\n"
       "DEBUG.GEN@48: event \"rang\" is missing from debug.events\n"},
      {"Event 1\n\"rang\"\n", "debug.events@0: the first line is not \"Events\" and a count\n"},
  };
  for (const Case& k : cases) EXPECT_EQ(checkEvents(k.events), k.expected) << k.events;
}

TEST(DebugLists, AreReadBesideTheDebugFilesOnly) {
  // The lists belong to the compilation that wrote the debug files; with
  // release files alone they are not checked.
  const Compilation c = fullCompilation();
  DebugListBytes lists;
  // This list would fail twice if it were read, since it counts 5 rooms, holds none, and the table
  // has 1. The empty result therefore shows it was not looked at.
  lists.rooms = textFile("debug.rooms", "Rooms 5\n");
  EXPECT_EQ(problemText(checkFiles(c.releaseFiles(), std::nullopt, c.sourceListFile(), kStringKey, lists)), "");
}

}  // namespace
}  // namespace varn::dump::testing
