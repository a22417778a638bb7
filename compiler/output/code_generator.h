// The state of code generation: the two file pairs every item is written to
// (general: "%s.gen"/"DEBUG.GEN", conversation: "%s.cht"/"DEBUG.CHT"), the
// pair selector and the copy mode, the item writers (words, numbers, string
// items, position records, raw writes), the conversation-table entries, and
// the two collections the closing writes out: phrase offsets and event names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "compiler/driver/diagnostics.h"
#include "compiler/output/output_file.h"
#include "compiler/tree/nodes.h"
#include "compiler/tree/registry.h"

namespace varn {

// A release file and its debug copy. The debug file also carries a position
// record after every node's kind code.
struct FilePair {
  OutputFile release;
  OutputFile debug;
};

// Markers inside a node's encoding.
inline constexpr std::int16_t kNumberFollows = -1;
inline constexpr std::int16_t kStringFollows = -2;
inline constexpr std::int16_t kEndOfNode = 0;

// Kind codes only the serializer writes.
namespace SerialKind {
enum : std::int16_t {
  Sequence = 47,
  UserFuncCall = 49,
  MethodObject = 103,  // opens a method call: the object
  MethodEnd = 104,  // closes a method call
  StringRef = 106,  // a string written by its number in the string table
};
}  // namespace SerialKind

// Largest local counts the packed word of a conversation or phrase holds:
// object references x 8192 + flags x 256 + string flags.
inline constexpr int kMaxLocalObjectRefs = 7;
inline constexpr int kMaxLocalFlags = 31;
inline constexpr int kMaxLocalStringFlags = 255;

class CodeGenerator {
 public:
  enum class Pair { General, Conversation };
  enum class CopyMode { Both, DebugOnly, ReleaseOnly };

  // One generated phrase: its number and its node's offsets in the release
  // and the debug general file.
  struct PhraseOffset {
    std::int16_t number;
    std::uint32_t release;
    std::uint32_t debug;
  };

  // phraseList ("%s.prc") receives one line per generated phrase.
  CodeGenerator(TreeContext& tree, FilePair& general, FilePair& conversation, OutputFile& phraseList);
  CodeGenerator(const CodeGenerator&) = delete;
  CodeGenerator& operator=(const CodeGenerator&) = delete;

  TreeContext& tree() { return tree_; }

  // --- items ---
  // The low 16 bits of value, to the selected pair as the copy mode says.
  // Inline: most of what generation writes goes through here.
  void word(std::int32_t value) {
    const auto low = static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFF);
    FilePair& files = selected();
    if (copyMode != CopyMode::DebugOnly) files.release.u16le(low);
    if (copyMode != CopyMode::ReleaseOnly) files.debug.u16le(low);
  }
  // Marker -1 and the value as a word; a value outside the signed 16-bit
  // range is reported at `at` (it would wrap).
  void number(const CNode& at, long long value);
  // Marker -2 and a string item.
  void text(const CNode& at, std::string_view text);
  // A word with the length, then the scrambled bytes.
  void stringItem(const CNode& at, std::string_view text);
  void end() { word(kEndOfNode); }
  // The node's position record, to the debug file of the selected pair only.
  void position(const CNode& node);
  void zeroPosition();
  // word(kind) and the node's position record.
  void head(const CNode& node, std::int16_t kind) {
    word(kind);
    position(node);
  }
  // Raw writes: to the release file only when the copy mode is both, to the
  // debug file always.
  void rawLong(std::int32_t value);
  void rawLongToGeneral(std::int32_t value);  // the general pair whatever the selector
  void rawBytes(const std::uint8_t* data, std::size_t count);
  // The scrambled bytes of text as a raw write.
  void rawScrambled(std::string_view text);

  // A child, when present.
  void child(CTreeItem* item) {
    if (item) item->generate(*this);
  }
  // Word n (the number of operands named) and each operand that is present.
  void children(std::initializer_list<CTreeItem*> operands);

  // The reference to a callable block: -1 and the number of a user function,
  // conversation or phrase, negated when asked. Any other procedure is
  // reported and written as number 0, so the layout stays readable.
  void procedureId(const CNode& at, CTreeItem* procedure, bool negate);
  // The packed word of a block's local counts; counts past the word's fields
  // are reported.
  void localCounts(const CNamedNode& block, const LocalLists& locals);

  // --- stream state ---
  Pair pair = Pair::General;
  CopyMode copyMode = CopyMode::Both;

  // --- blocks ---
  // Writes a conversation-table entry to the conversation pair (the release
  // table only when the copy mode is both). A block entry's value is the
  // current length of the general file of the same flavour; a section's is 0
  // until patchSectionEntry. Returns the entry's index.
  struct EntryPlace {
    std::size_t release = 0;  // offset of the value field
    std::size_t debug = 0;
    bool inRelease = false;
  };
  EntryPlace blockEntry(const CNode& block, std::int16_t id);
  EntryPlace sectionEntry(const CNode& section);
  // Gives a section's entry the index of the last entry written so far.
  void patchSectionEntry(const EntryPlace& place);
  std::int32_t entryCount() const { return entryCount_; }

  // Records a phrase's offsets (now) and writes its line to the phrase list.
  void recordPhrase(const CNamedNode& phrase, std::int16_t number);
  // Phrase offsets in ascending phrase number; of equal numbers the later
  // generated first.
  std::vector<PhraseOffset> phraseOffsets() const;

  // Adds an event name to the event list unless it is already there.
  void noteEvent(std::string_view name);
  // The event list, most recently added first.
  std::vector<std::string> events() const { return {events_.rbegin(), events_.rend()}; }

  // --- diagnostics ---
  void reportAt(const CNode& at, Severity severity, std::string_view format, MessageArgs args);

 private:
  FilePair& selected() { return pair == Pair::General ? general_ : conversation_; }
  EntryPlace writeEntry(const CNode& at, std::int16_t id, std::int32_t releaseValue, std::int32_t debugValue,
                        std::uint8_t type);

  TreeContext& tree_;
  FilePair& general_;
  FilePair& conversation_;
  OutputFile& phraseList_;
  std::int32_t entryCount_ = 0;
  bool entryOverflowReported_ = false;
  std::multimap<std::int16_t, PhraseOffset> phrases_;
  std::vector<std::string> events_;  // in the order added
  std::unordered_set<std::string> eventNames_;
  std::vector<std::uint8_t> scratch_;  // a text being scrambled
};

}  // namespace varn
