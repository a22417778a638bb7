// Checks of "debug.rooms" and "debug.events". Names are compared without
// their order: the lists and the tables are built from different registries,
// whose orders need not agree.
#include "compiler/dump/debug_lists.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace varn::dump {
namespace {

// Holds the room list and the event list against what was decoded from the debug files. Both
// checks split the bytes into lines with their offsets, take the count from the first line, then
// match the remaining lines against the decoded names and report differences in both directions.
// Rooms are matched by how often a name occurs, events as a set. Both return early when the list
// is absent or the decoded side is incomplete, since a partial table would make correct lines look
// wrong.
constexpr int kEventKind = 71;

struct Line {
  std::size_t offset;
  std::string text;
};

// The lines of a text file, without their line breaks.
std::vector<Line> linesOf(const std::vector<std::uint8_t>& bytes) {
  const std::string text(bytes.begin(), bytes.end());
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Drops the carriage return of a "\r\n" break while the offset stays that of the line's first
    // byte: "a\r\nb" gives "a" at 0 and "b" at 3.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back({start, std::move(line)});
    // Steps over the break. A break at the very end of the file ends the loop and adds no empty
    // line, but a blank line in between is kept as an empty text.
    start = end + 1;
  }
  return lines;
}

// "<word> <count>" on the first line; reports and gives nothing otherwise.
std::optional<std::size_t> readCount(const FileBytes& file, const std::vector<Line>& lines, const std::string& word,
                                     std::vector<Problem>& problems) {
  const std::string prefix = word + " ";
  // The test for no lines must come first, because the others read lines[0]. At most nine digits
  // pass, so the largest count is 999999999 and std::stoul below cannot overflow.
  if (lines.empty() || lines[0].text.rfind(prefix, 0) != 0 || lines[0].text.size() == prefix.size() ||
      lines[0].text.size() > prefix.size() + 9 ||
      lines[0].text.find_first_not_of("0123456789", prefix.size()) != std::string::npos) {
    problems.push_back({file.name, 0, "the first line is not \"" + word + "\" and a count"});
    return std::nullopt;
  }
  return std::stoul(lines[0].text.substr(prefix.size()));
}

// Callers pass lines.size() - 1 as `listed`; that cannot wrap, because readCount gives a count
// only when there is a first line.
void checkLineCount(const FileBytes& file, std::size_t counted, std::size_t listed, const char* what,
                    std::vector<Problem>& problems) {
  if (counted != listed) {
    problems.push_back({file.name, 0,
                        "the first line counts " + std::to_string(counted) + " " + what + " but " +
                            std::to_string(listed) + " follow"});
  }
}

}  // namespace

void checkRoomList(const FileBytes& file, const FileSet& debug, std::vector<Problem>& problems) {
  if (!file.bytes || !debug.rooms.complete) return;
  const std::vector<Line> lines = linesOf(*file.bytes);
  const std::optional<std::size_t> count = readCount(file, lines, "Rooms", problems);
  if (!count) return;
  const RoomTable& table = debug.rooms;
  if (*count != table.rooms.size()) {
    problems.push_back({file.name, 0,
                        "the first line counts " + std::to_string(*count) + " rooms where " + table.name + " holds " +
                            std::to_string(table.rooms.size())});
  }
  // Rooms may share a name, so names are counted.
  std::unordered_map<std::string, std::ptrdiff_t> inTable;
  for (const Room& room : table.rooms) ++inTable[room.name];
  // inTable stays as built, so that an excess line can be told from an unknown name; this copy is
  // the one counted down.
  std::unordered_map<std::string, std::ptrdiff_t> unlisted = inTable;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const Line& line = lines[i];
    // "\"%s\" %i"
    const std::size_t close = line.text.rfind('"');
    // The split is at the last quote, so a name may itself contain quotes.
    const std::string scope = close == std::string::npos ? "" : line.text.substr(close + 1);
    // Where the digits must start: 1 after the space, or 2 after a minus sign. A scope of " -1"
    // has size 3 and passes, while " -" has size 2 and is rejected.
    const std::size_t digits = scope.size() > 1 && scope[1] == '-' ? 2 : 1;
    if (line.text.empty() || line.text.front() != '"' || close == 0 || scope.size() <= digits || scope[0] != ' ' ||
        scope.find_first_not_of("0123456789", digits) != std::string::npos) {
      problems.push_back({file.name, line.offset, "a line that is not a quoted room name and a scope"});
      // One malformed line ends the check, so neither the line count nor missing rooms are
      // reported after it.
      return;
    }
    const std::string name = line.text.substr(1, close - 1);
    // An unknown name enters the map as 0 and drops to -1 at once. A name the table holds twice
    // goes from 2 to 0 over two lines, and only a third line brings it below zero.
    if (--unlisted[name] < 0) {
      problems.push_back({file.name, line.offset,
                          "room \"" + name + "\" is " +
                              (inTable.contains(name) ? "listed more often than " + table.name + " holds it"
                                                      : "not in " + table.name)});
    }
  }
  checkLineCount(file, *count, lines.size() - 1, "rooms", problems);
  for (const Room& room : table.rooms) {
    // What is still above zero was not listed. With two rooms "Hall" and one line for them the
    // count is 1 here: the first room takes it to 0 and is reported, the second takes it to -1 and
    // is not.
    if (--unlisted[room.name] >= 0) {
      problems.push_back({table.name, room.offset, "room \"" + room.name + "\" is missing from " + file.name});
    }
  }
}

void checkEventList(const FileBytes& file, const FileSet& debug, std::vector<Problem>& problems) {
  if (!file.bytes || !debug.general.complete || !debug.conversations.complete) return;
  const std::vector<Line> lines = linesOf(*file.bytes);
  const std::optional<std::size_t> count = readCount(file, lines, "Events", problems);
  if (!count) return;
  checkLineCount(file, *count, lines.size() - 1, "events", problems);

  // The quoted names the Event nodes write.
  const auto eachWritten = [&debug](const auto& visit) {
    // The general file's stream is visited before the conversation table's, which decides where a
    // name counts as first written.
    for (const GeneralFile* general = &debug.general;
         const NodeStream* stream : {&general->stream, &debug.conversations.stream}) {
      const std::string& name = stream == &general->stream ? general->name : debug.conversations.name;
      for (const Node& node : stream->nodes) {
        if (node.kind != kEventKind || node.operands.empty() || !node.operands[0].isText) continue;
        const std::string& text = node.operands[0].text;
        // The text keeps its quotes, as the lines of the list do, so both sides compare as whole
        // strings.
        if (!text.empty() && text.front() == '"') visit(text, name, node.offset);
      }
    }
  };
  std::unordered_set<std::string> written;
  eachWritten([&written](const std::string& text, const std::string&, std::size_t) { written.insert(text); });

  std::unordered_set<std::string> listed;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const Line& line = lines[i];
    // A repeated line gets only the "listed twice" report, even when no node writes the name.
    if (!listed.insert(line.text).second) {
      problems.push_back({file.name, line.offset, "event " + line.text + " is listed twice"});
    } else if (!written.contains(line.text)) {
      problems.push_back({file.name, line.offset, "event " + line.text + " is written by no Event node"});
    }
  }
  // Each missing name once, where it is first written.
  eachWritten([&](const std::string& text, const std::string& where, std::size_t offset) {
    // The insertion also marks the name as dealt with, so one that is written three times and not
    // listed is reported at its first node only. This pass relies on the loop above having entered
    // every line already.
    if (listed.insert(text).second) {
      problems.push_back({where, offset, "event " + text + " is missing from " + file.name});
    }
  });
}

}  // namespace varn::dump
