// JSON form of a Dump. Texts from the files are the game's bytes, which need
// not be UTF-8: such a text is given with invalid bytes replaced and, beside
// it, as hexadecimal bytes, so nothing is lost.
#include "compiler/dump/json_printer.h"

#include <optional>
#include <vector>

#include "compiler/dump/node_layouts.h"

namespace varn::dump {
namespace {

using Json = nlohmann::ordered_json;

// The bytes are stored as they are; the replacing happens when writeJson dumps the string with its
// replace handler, since a plain dump() of invalid UTF-8 throws. The hex member is added for any
// byte from 0x80 up, even in valid UTF-8: "é" held as c3 a9 gets "c3a9" beside it, while pure
// ASCII gets nothing.
void putText(Json& object, const char* key, const std::string& text) {
  object[key] = text;
  const bool plainAscii =
      std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!plainAscii) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (char c : text) {
      // char may be signed, so both casts are needed: byte 0xE9 as a negative char would index
      // before the array. As unsigned it gives 14 and 9, hence "e9".
      hex += kHex[static_cast<unsigned char>(c) >> 4];
      hex += kHex[static_cast<unsigned char>(c) & 0xF];
    }
    object[std::string(key) + "Hex"] = hex;
  }
}

// An object with room for `keys` members. Members of an object live in a
// vector of pairs whose key is const, so growing it copies them instead of
// moving; a copy of a deep tree recurses once per level. Objects that take a
// tree before their last member are therefore made big enough at once.
Json objectWithRoom(std::size_t keys) {
  Json json = Json::object();
  // An ordered object is a vector underneath, which is why it can be reserved. Only the capacity
  // changes; the object stays empty.
  json.get_ref<Json::object_t&>().reserve(keys);
  return json;
}

Json positionJson(const Position& p, const std::vector<std::string>& sourceFiles) {
  Json json = {
      {"firstFile", p.firstFile}, {"firstLine", p.firstLine}, {"lastFile", p.lastFile}, {"lastLine", p.lastLine}};
  // The file number is a zero-based index into the list. With no list, or a number beyond its end,
  // only the numbers are given; a negative one would turn huge in the cast and fail the test as
  // well.
  if (static_cast<std::size_t>(p.lastFile) < sourceFiles.size()) {
    json["fileName"] = sourceFiles[static_cast<std::size_t>(p.lastFile)];
  }
  return json;
}

// A node's own members; its children are added by nodeJson.
Json nodeHead(const Node& node, const std::vector<std::string>& sourceFiles) {
  Json json = {{"kind", node.kind}, {"name", kindName(node.kind)}, {"offset", node.offset}};
  // Members that do not apply are left out rather than written as null, so a tool must test for
  // position, operands and reference before using them.
  if (node.position) json["position"] = positionJson(*node.position, sourceFiles);
  if (!node.operands.empty()) {
    Json operands = Json::array();
    for (std::size_t i = 0; i < node.operands.size(); ++i) {
      const Operand& operand = node.operands[i];
      Json item = {{"label", std::string(operandLabel(node.kind, i))}};
      if (operand.isText) {
        putText(item, "text", operand.text);
      } else {
        item["number"] = operand.number;
      }
      operands.push_back(std::move(item));
    }
    json["operands"] = std::move(operands);
  }
  // Kind 8 keeps this word outside its operands, so the loop above does not show it.
  if (node.kind == 8) json["flavourWord"] = node.flavourWord;
  if (node.referenceLeaf) json["reference"] = true;
  return json;
}

// The tree below `root`, built children first from a stack of its own, so
// deep nesting costs no machine stack.
Json nodeJson(const NodeStream& stream, std::uint32_t root, const std::vector<std::string>& sourceFiles) {
  // A node on the way from root to the current one. nextChild counts the children already started,
  // and children gathers the finished ones until the node itself is complete.
  struct Building {
    std::uint32_t index;
    std::size_t nextChild;
    Json json;
    Json children;
  };
  std::vector<Building> open;
  open.push_back({root, 0, nodeHead(stream.nodes[root], sourceFiles), Json::array()});
  for (;;) {
    // This reference holds only until the next push_back, which may move the stack. The child is
    // therefore picked and nextChild advanced before the push, and the loop then starts over.
    Building& top = open.back();
    const Node& node = stream.nodes[top.index];
    if (top.nextChild < node.children.size()) {
      const std::uint32_t child = node.children[top.nextChild++];
      open.push_back({child, 0, nodeHead(stream.nodes[child], sourceFiles), Json::array()});
      continue;
    }
    Json done = std::move(top.json);
    // Children are attached last, so if this member makes the object grow, only the node's own
    // small members are copied and not the subtree.
    if (!top.children.empty()) done["children"] = std::move(top.children);
    open.pop_back();
    if (open.empty()) return done;
    // With the finished node off the stack, the new top is its parent. A root with leaves A and B
    // goes root, A, root, B, root, so siblings keep the order of node.children.
    open.back().children.push_back(std::move(done));
  }
}

// Kind of the node that begins exactly at this offset. A negative offset, one inside a node or one
// past the last node gives nothing, and the callers then leave "targetKind" out beside the
// "target" they still print.
std::optional<std::size_t> targetKind(const NodeStream& stream, std::int64_t offset) {
  if (offset < 0) return std::nullopt;
  const auto target = stream.nodeAt(static_cast<std::size_t>(offset));
  if (!target) return std::nullopt;
  return static_cast<std::size_t>(stream.nodes[*target].kind);
}

Json fileSetJson(const FileSet& set, const std::vector<std::string>& sourceFiles) {
  // Eight is the exact number of members set below. A ninth would make the object grow and copy
  // the trees and tables already in it.
  Json json = objectWithRoom(8);
  json["flavour"] = set.flavour == Flavour::Debug ? "debug" : "release";
  json["files"] = {set.general.name, set.conversations.name, set.phrases.name, set.rooms.name};

  Json header;
  for (std::size_t i = 0; i < kHeaderCounters; ++i) header[kHeaderCounterNames[i]] = set.general.header[i];
  json["header"] = std::move(header);
  json["hasCode"] = set.general.hasCode;
  static constexpr const char* kRootKeys[] = {"externRead", "externWrite", "program"};
  Json trees = objectWithRoom(3);
  // Keys are matched to roots by position, so roots must keep this order and hold at most three.
  // With fewer, the later keys are simply absent.
  for (std::size_t i = 0; i < set.general.roots.size(); ++i) {
    trees[kRootKeys[i]] = nodeJson(set.general.stream, set.general.roots[i], sourceFiles);
  }
  json["trees"] = std::move(trees);

  Json entries = Json::array();
  for (std::size_t i = 0; i < set.conversations.entries.size(); ++i) {
    const TableEntry& entry = set.conversations.entries[i];
    Json item = {{"index", i}, {"offset", entry.offset}, {"id", entry.id}, {"type", entry.type}};
    // Type 1 gives its value under another key and without a lookup. For other types the value is
    // taken as an offset in the general file and looked up there, not in the conversation table's
    // own nodes.
    if (entry.type == 1) {
      item["lastEntry"] = entry.value;
    } else {
      item["target"] = entry.value;
      if (auto kind = targetKind(set.general.stream, entry.value)) item["targetKind"] = *kind;
    }
    // A condition is an index into the conversation table's own stream; the general stream would
    // give an unrelated node for the same number.
    if (entry.condition) item["condition"] = nodeJson(set.conversations.stream, *entry.condition, sourceFiles);
    entries.push_back(std::move(item));
  }
  // The declared count stands beside the entries actually read, so a difference between the two
  // stays visible.
  json["conversationTable"] = {{"headerCount", set.conversations.declaredCount}, {"entries", std::move(entries)}};

  Json phrases = Json::array();
  for (std::size_t j = 0; j < set.phrases.offsets.size(); ++j) {
    Json item = {{"index", j}, {"target", set.phrases.offsets[j]}};
    if (auto kind = targetKind(set.general.stream, set.phrases.offsets[j])) item["targetKind"] = *kind;
    phrases.push_back(std::move(item));
  }
  json["phraseTable"] = std::move(phrases);

  Json rooms = Json::array();
  for (const Room& room : set.rooms.rooms) {
    Json item = {{"offset", room.offset}};
    putText(item, "name", room.name);
    item["list"] = room.list;
    Json flags = Json::array();
    for (const RoomFlag& flag : room.flags) {
      Json f = {{"offset", flag.offset}};
      putText(f, "name", flag.name);
      f["id"] = flag.id;
      f["type"] = flag.type == 0 ? "flag" : flag.type == 1 ? "string flag" : "unknown";
      flags.push_back(std::move(f));
    }
    item["flags"] = std::move(flags);
    rooms.push_back(std::move(item));
  }
  json["rooms"] = std::move(rooms);
  return json;
}

}  // namespace

nlohmann::ordered_json toJson(const Dump& dump) {
  // Five members, and room for the caller's.
  Json json = objectWithRoom(8);
  if (dump.release)
    json["releaseFiles"] = Json::array({dump.release->general.name, dump.release->conversations.name,
                                        dump.release->phrases.name, dump.release->rooms.name});
  if (dump.debug)
    json["debugFiles"] = Json::array(
        {dump.debug->general.name, dump.debug->conversations.name, dump.debug->phrases.name, dump.debug->rooms.name});
  if (!dump.sourceFiles.empty()) json["sourceFiles"] = dump.sourceFiles;
  // shown() may give null, and then there is no "shown" member. "problems" is written in any case,
  // as an empty array when there are none.
  if (const FileSet* shown = dump.shown()) json["shown"] = fileSetJson(*shown, dump.sourceFiles);
  Json problems = Json::array();
  for (const Problem& problem : dump.problems) {
    Json item = {{"file", problem.file}, {"offset", problem.offset}};
    putText(item, "message", problem.message);
    problems.push_back(std::move(item));
  }
  json["problems"] = std::move(problems);
  return json;
}

void writeJson(std::ostream& out, const nlohmann::ordered_json& json, int indent) {
  constexpr auto kReplace = Json::error_handler_t::replace;
  // An opened container and the next item to write. Pointer and iterator refer into the caller's
  // json, which must not change during the call. For {"a":[1]} the object is at depth 0, the array
  // at depth 1 and the 1 is indented for depth 2.
  struct Frame {
    const Json* container;
    Json::const_iterator next;
    std::size_t depth;
  };
  std::vector<Frame> open;
  const bool pretty = indent >= 0;
  const auto newLine = [&](std::size_t depth) {
    if (pretty) out << '\n' << std::string(depth * static_cast<std::size_t>(indent), ' ');
  };
  // Scalars and empty containers are written whole, others opened.
  const auto put = [&](const Json& value, std::size_t depth) {
    // An empty container must not be opened here, or the pretty form would put a line break
    // between its brackets where dump() writes [] or {}.
    if (value.is_structured() && !value.empty()) {
      out << (value.is_object() ? '{' : '[');
      open.push_back({&value, value.cbegin(), depth});
    } else {
      out << value.dump(-1, ' ', false, kReplace);
    }
  };
  put(json, 0);
  while (!open.empty()) {
    Frame& frame = open.back();
    if (frame.next == frame.container->cend()) {
      // The closing bracket takes the container's own depth, one less than its items, and so lines
      // up with the line that opened it.
      newLine(frame.depth);
      out << (frame.container->is_object() ? '}' : ']');
      open.pop_back();
      continue;
    }
    if (frame.next != frame.container->cbegin()) out << ',';
    newLine(frame.depth + 1);
    // The iterator moves on before the value is written, so when a nested container is done this
    // frame resumes at the following item.
    const auto item = frame.next++;
    // Going through a Json string gives the key its quotes and escapes, with the same replacement
    // of invalid bytes as for values.
    if (frame.container->is_object()) out << Json(item.key()).dump(-1, ' ', false, kReplace) << (pretty ? ": " : ":");
    put(*item, frame.depth + 1);  // may open a frame: `frame` is not used after it
  }
}

}  // namespace varn::dump
