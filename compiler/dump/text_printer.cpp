// The text dump. Trees print from a stack of their own, so deep nesting costs
// no machine stack.
#include "compiler/dump/text_printer.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "compiler/dump/node_layouts.h"

namespace varn::dump {
namespace {

// Writes a decoded dump to a stream as plain text. printText builds a Printer for one call; print
// picks the file set to show, names the sets present, then writes the general file and the
// conversation, phrase and room tables in that order. Trees go through printNode, which follows
// node indices into a NodeStream. Table values that are byte offsets go through pointedNode, which
// turns an offset into the heading of the node beginning there. The dump is only read.
constexpr int kIndentStep = 8;

// Holds references to the stream and the dump, so both must outlive it; the options are copied.
class Printer {
 public:
  Printer(std::ostream& out, const Dump& dump, TextOptions options) : out_(out), dump_(dump), options_(options) {}

  void print();

 private:
  void line(int indent, const std::string& text) {
    // The indent must not be negative, as the cast would make it a huge length. Callers start at 0
    // or kIndentStep and only add to it.
    out_ << std::string(static_cast<std::size_t>(indent), ' ') << text << '\n';
  }
  void printNode(const NodeStream& stream, std::uint32_t root, int rootIndent);
  std::string heading(const Node& node) const;
  std::string where(const Position& position) const;
  std::string pointedNode(const NodeStream& stream, std::int64_t offset) const;
  void printGeneral(const GeneralFile& general);
  void printConversations(const FileSet& set);
  void printPhrases(const FileSet& set);
  void printRooms(const RoomTable& rooms);

  std::ostream& out_;
  const Dump& dump_;
  TextOptions options_;
};

std::string fileList(const FileSet& set) {
  return set.general.name + ", " + set.conversations.name + ", " + set.phrases.name + ", " + set.rooms.name;
}

// The name comes from the last file of the record. An index past the list of source files prints
// as a number, such as "file 3".
std::string Printer::where(const Position& position) const {
  const auto file = static_cast<std::size_t>(position.lastFile);
  std::string name = file < dump_.sourceFiles.size() ? dump_.sourceFiles[file] : "file " + std::to_string(file);
  std::string lines = std::to_string(position.firstLine);
  if (position.firstLine != position.lastLine || position.firstFile != position.lastFile) {
    lines += "-" + std::to_string(position.lastLine);
  }
  return name + " " + lines;
}

// Serves the trees and, through pointedNode, the table entries, so the offsets option shows in
// both.
std::string Printer::heading(const Node& node) const {
  std::string text = kindName(node.kind);
  // Sequences carry a record of zeros: no source line to show.
  if (node.position && (node.position->lastLine != 0 || node.position->firstLine != 0)) {
    text += "  [" + where(*node.position) + "]";
  }
  if (options_.offsets) text += "  @" + std::to_string(node.offset);
  return text;
}

// Prints a node before its children. The root and the child values are indices into stream.nodes,
// not byte offsets.
void Printer::printNode(const NodeStream& stream, std::uint32_t root, int rootIndent) {
  struct Pending {
    std::uint32_t index;
    int indent;
  };
  std::vector<Pending> pending{{root, rootIndent}};
  while (!pending.empty()) {
    // A copy, because pop_back destroys the element.
    const auto [index, indent] = pending.back();
    pending.pop_back();
    const Node& node = stream.nodes[index];
    line(indent, heading(node));
    for (std::size_t i = 0; i < node.operands.size(); ++i) {
      const Operand& operand = node.operands[i];
      std::string label(operandLabel(node.kind, i));
      if (label.empty()) label = operand.isText ? "Text" : "Number";
      std::string value = operand.isText ? quoted(operand.text) : std::to_string(operand.number);
      if (label == "Locals") {
        // Object references x 8192 + flags x 256 + string flags.
        const auto packed = static_cast<std::uint16_t>(operand.number);
        // 8965 is 1 x 8192 + 3 x 256 + 5, so it prints 1 object refs, 3 flags and 5 string flags.
        // The 16-bit cast keeps the fields right for a negative number: -8192 becomes 57344, which
        // is 7 object refs.
        value = std::to_string(packed >> 13) + " object refs, " + std::to_string((packed >> 8) & 0x1F) + " flags, " +
                std::to_string(packed & 0xFF) + " string flags";
      }
      label += ": ";
      label += value;
      line(indent, label);
    }
    // The flavour word is a field of its own, not an operand, so the loop above has not printed
    // it.
    if (node.kind == 8) line(indent, "Flavour word: " + std::to_string(node.flavourWord));
    if (node.referenceLeaf) line(indent, "(reference)");
    // Reversed, so that the first child is printed next.
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) {
      pending.push_back({*child, indent + kIndentStep});
    }
  }
}

std::string Printer::pointedNode(const NodeStream& stream, std::int64_t offset) const {
  // The sign is tested before the cast, which would turn -1 into a huge offset.
  const std::optional<std::uint32_t> target =
      offset < 0 ? std::nullopt : stream.nodeAt(static_cast<std::size_t>(offset));
  if (!target) return "offset " + std::to_string(offset) + ": no node begins there";
  return "offset " + std::to_string(offset) + ": " + heading(stream.nodes[*target]);
}

void Printer::printGeneral(const GeneralFile& general) {
  line(0, "Header of " + general.name);
  for (std::size_t i = 0; i < kHeaderCounters; ++i) {
    line(kIndentStep, std::string(kHeaderCounterNames[i]) + ": " + std::to_string(general.header[i]));
  }
  // Only a file read to its end can be said to hold no code; an incomplete one goes on to print
  // the roots it has.
  if (general.complete && !general.hasCode) {
    line(0, general.name + " holds no code: the compilation stopped after errors");
    return;
  }
  static constexpr const char* kTitles[] = {"Extern read tree", "Extern write tree", "Program tree"};
  // Titles are matched to roots by position, so there may be at most three roots, with the program
  // tree last.
  for (std::size_t i = 0; i < general.roots.size(); ++i) {
    line(0, kTitles[i]);
    printNode(general.stream, general.roots[i], kIndentStep);
  }
}

void Printer::printConversations(const FileSet& set) {
  const ConversationTable& table = set.conversations;
  line(0, "Conversation table " + table.name + ": header " + std::to_string(table.declaredCount) + ", " +
              std::to_string(table.entries.size()) + " entries");
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    const TableEntry& entry = table.entries[i];
    std::string text = "#" + std::to_string(i) + "  ";
    // The type decides what the value means: for 1 it is the index of the section's last entry,
    // for 0 a byte offset in the general file.
    if (entry.type == 1) {
      text += "section: entries #" + std::to_string(i) + " to #" + std::to_string(entry.value);
    } else if (entry.type == 0) {
      text += "block " + std::to_string(entry.id) + " at " + pointedNode(set.general.stream, entry.value);
    } else {
      text += "type " + std::to_string(entry.type) + ", id " + std::to_string(entry.id) + ", value " +
              std::to_string(entry.value);
    }
    line(0, text);
    // Conditions are nodes of the table's own stream, unlike the blocks, which are in the general
    // file's stream.
    if (entry.condition) printNode(table.stream, *entry.condition, kIndentStep);
  }
}

void Printer::printPhrases(const FileSet& set) {
  const PhraseTable& table = set.phrases;
  line(0, "Phrase table " + table.name + ": " + std::to_string(table.offsets.size()) + " entries");
  for (std::size_t j = 0; j < table.offsets.size(); ++j) {
    line(0, "#" + std::to_string(j) + "  " + pointedNode(set.general.stream, table.offsets[j]));
  }
}

void Printer::printRooms(const RoomTable& rooms) {
  line(0, "Room table " + rooms.name + ": " + std::to_string(rooms.rooms.size()) +
              (rooms.rooms.size() == 1 ? " room" : " rooms"));
  for (const Room& room : rooms.rooms) {
    line(0, quoted(room.name) + "  list " + std::to_string(room.list) + ", " + std::to_string(room.flags.size()) +
                " flags");
    for (const RoomFlag& flag : room.flags) {
      const char* type = flag.type == 0 ? "Flag" : flag.type == 1 ? "String flag" : "Unknown flag type";
      line(kIndentStep, std::string(type) + " " + quoted(flag.name) + " ID " + std::to_string(flag.id));
    }
  }
}

void Printer::print() {
  const FileSet* shown = dump_.shown();
  if (!shown) return;
  if (dump_.release) line(0, "Release files: " + fileList(*dump_.release));
  if (dump_.debug) line(0, "Debug files: " + fileList(*dump_.debug));
  line(0, std::string("Shown: the ") + (shown->flavour == Flavour::Debug ? "debug" : "release") + " files");
  out_ << '\n';
  printGeneral(shown->general);
  out_ << '\n';
  printConversations(*shown);
  out_ << '\n';
  printPhrases(*shown);
  out_ << '\n';
  printRooms(shown->rooms);
}

}  // namespace

std::string quoted(const std::string& text) {
  std::string result = "\"";
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up would compare as negative and be escaped; as
    // unsigned they pass through unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      result += '\\';
      result += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      // Room for the backslash, the x, two digits and the final zero: a tab becomes \x09.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      result += escape;
    } else {
      result += c;
    }
  }
  return result + "\"";
}

void printText(std::ostream& out, const Dump& dump, TextOptions options) { Printer(out, dump, options).print(); }

}  // namespace varn::dump
