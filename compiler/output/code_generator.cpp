// The item writers and block bookkeeping of code generation.
#include "compiler/output/code_generator.h"

#include <span>

#include "build_keys.h"
#include "common/scrambler.h"
#include "compiler/tree/tree.h"

namespace varn {
namespace {

// Turns nodes into the bytes of the release and debug output files. pair picks the general or the
// conversation files and copyMode decides which file of the pair gets an item, so both must be
// right before anything is written. Strings pass through scratch_, where they are scrambled in
// place. Conversation-table entries share one counter, and block entries and phrase records store
// the current lengths of the general files as offsets, so blockEntry and recordPhrase must run
// before the bytes they point to are written. A section's entry is written first and patched once
// its last entry is out.
constexpr long long kWordMin = INT16_MIN;
constexpr long long kWordMax = INT16_MAX;
constexpr std::size_t kMaxStringItemLength = UINT16_MAX;

}  // namespace

CodeGenerator::CodeGenerator(TreeContext& tree, FilePair& general, FilePair& conversation, OutputFile& phraseList)
    : tree_(tree), general_(general), conversation_(conversation), phraseList_(phraseList) {}

void CodeGenerator::reportAt(const CNode& at, Severity severity, std::string_view format, MessageArgs args) {
  tree_.diagnostics().reportFormatAt(at.position(), severity, format, args);
}

// An out-of-range value is reported but still written, so the layout keeps its two words; 40000
// comes out as 40000 - 65536 = -25536.
void CodeGenerator::number(const CNode& at, long long value) {
  if (value < kWordMin || value > kWordMax) {
    reportAt(at, Severity::Error, "Number %d of %s does not fit in 16 bits", {value, at.displayName()});
  }
  word(kNumberFollows);
  word(static_cast<std::int32_t>(value));
}

void CodeGenerator::text(const CNode& at, std::string_view text) {
  word(kStringFollows);
  stringItem(at, text);
}

void CodeGenerator::stringItem(const CNode& at, std::string_view text) {
  if (text.size() > kMaxStringItemLength) {
    reportAt(at, Severity::Error, "Text of %s is %d bytes long; at most %d fit",
             {at.displayName(), static_cast<long long>(text.size()), static_cast<long long>(kMaxStringItemLength)});
    text = text.substr(0, kMaxStringItemLength);
  }
  // The text is only a view, so it is copied before being scrambled in place.
  scratch_.assign(text.begin(), text.end());
  if (!scratch_.empty()) scramble(std::span<std::uint8_t>(scratch_), kStringKey);
  word(static_cast<std::int32_t>(text.size()));
  FilePair& files = selected();
  // The same two tests as in word(), so the length and its bytes reach the same files. The raw
  // writes differ: with ReleaseOnly they go to the debug file.
  if (copyMode != CopyMode::DebugOnly) files.release.bytes(scratch_.data(), scratch_.size());
  if (copyMode != CopyMode::ReleaseOnly) files.debug.bytes(scratch_.data(), scratch_.size());
}

void CodeGenerator::position(const CNode& node) {
  // The construct's first and last line; a first line from another file, or
  // after the last one, is replaced by the last.
  std::uint8_t firstFile = node.openFileIndex;
  std::int32_t firstLine = node.openLine;
  if (node.openFileIndex != node.fileIndex || node.openLine > node.line) {
    firstFile = node.fileIndex;
    firstLine = node.line;
  }
  // One write of the whole record: every node of the debug files has one.
  const auto first = static_cast<std::uint32_t>(firstLine);
  const auto last = static_cast<std::uint32_t>(node.line);
  const std::uint8_t record[10] = {firstFile,
                                   static_cast<std::uint8_t>(first & 0xFF),
                                   static_cast<std::uint8_t>((first >> 8) & 0xFF),
                                   static_cast<std::uint8_t>((first >> 16) & 0xFF),
                                   static_cast<std::uint8_t>(first >> 24),
                                   node.fileIndex,
                                   static_cast<std::uint8_t>(last & 0xFF),
                                   static_cast<std::uint8_t>((last >> 8) & 0xFF),
                                   static_cast<std::uint8_t>((last >> 16) & 0xFF),
                                   static_cast<std::uint8_t>(last >> 24)};
  selected().debug.bytes(record, sizeof record);
}

// Has the same ten-byte layout as a position record, so both can be read alike.
void CodeGenerator::zeroPosition() {
  OutputFile& debug = selected().debug;
  debug.u8(0);
  debug.u32le(0);
  debug.u8(0);
  debug.u32le(0);
}

void CodeGenerator::rawLong(std::int32_t value) {
  FilePair& files = selected();
  if (copyMode == CopyMode::Both) files.release.u32le(static_cast<std::uint32_t>(value));
  files.debug.u32le(static_cast<std::uint32_t>(value));
}

void CodeGenerator::rawLongToGeneral(std::int32_t value) {
  if (copyMode == CopyMode::Both) general_.release.u32le(static_cast<std::uint32_t>(value));
  general_.debug.u32le(static_cast<std::uint32_t>(value));
}

void CodeGenerator::rawBytes(const std::uint8_t* data, std::size_t count) {
  FilePair& files = selected();
  if (copyMode == CopyMode::Both) files.release.bytes(data, count);
  files.debug.bytes(data, count);
}

// No length word is written, so a reader has to get the length elsewhere.
void CodeGenerator::rawScrambled(std::string_view text) {
  scratch_.assign(text.begin(), text.end());
  if (scratch_.empty()) return;
  scramble(std::span<std::uint8_t>(scratch_), kStringKey);
  rawBytes(scratch_.data(), scratch_.size());
}

void CodeGenerator::children(std::initializer_list<CTreeItem*> operands) {
  // Absent operands count too: {a, null, b} writes 3 and then two children.
  word(static_cast<std::int32_t>(operands.size()));
  for (CTreeItem* operand : operands) child(operand);
}

void CodeGenerator::procedureId(const CNode& at, CTreeItem* procedure, bool negate) {
  word(kNumberFollows);
  std::int32_t id = 0;
  auto* node = nodeCast(procedure);
  if (auto* function = dynamic_cast<CUserFunc*>(node)) {
    id = function->id;
  } else if (auto* conversation = dynamic_cast<CConversation*>(node)) {
    id = conversation->id;
  } else if (auto* phrase = dynamic_cast<CPhrase*>(node)) {
    id = phrase->id;
  } else {
    reportAt(at, Severity::Error, "%s names no user function, conversation or phrase", {at.displayName()});
  }
  // The sign alone carries the negation, so number 5 goes out as -5.
  word(negate ? -id : id);
}

void CodeGenerator::localCounts(const CNamedNode& block, const LocalLists& locals) {
  auto countOf = [](const DeclCell* cell) {
    int n = 0;
    for (; cell; cell = cell->next) ++n;
    return n;
  };
  const int objectRefs = countOf(locals.localObjectRefs);
  const int flags = countOf(locals.localFlags);
  const int stringFlags = countOf(locals.localStringFlags);
  if (objectRefs > kMaxLocalObjectRefs || flags > kMaxLocalFlags || stringFlags > kMaxLocalStringFlags) {
    reportAt(block, Severity::Error,
             "%s %s has %d local object references, %d local flags and %d local string flags; "
             "at most %d, %d and %d fit",
             {block.displayName(), block.name, objectRefs, flags, stringFlags, kMaxLocalObjectRefs, kMaxLocalFlags,
              kMaxLocalStringFlags});
  }
  // The fields are three, five and eight bits wide: 2 references, 3 flags and 4 string flags give
  // 16384 + 768 + 4 = 17156, and the largest counts 7, 31 and 255 fill the word with 65535. A
  // count of 32 flags would give 8192 and read as one object reference, which is why the counts
  // are checked first.
  word(objectRefs * 8192 + flags * 256 + stringFlags);
}

// An entry is seven bytes: the id, a 32-bit value and the type. The returned offsets point at the
// value field, so that it can be patched later. The counter goes up even when only the debug table
// gets the entry.
CodeGenerator::EntryPlace CodeGenerator::writeEntry(const CNode& at, std::int16_t id, std::int32_t releaseValue,
                                                    std::int32_t debugValue, std::uint8_t type) {
  // The counter is also the tables' 16-bit header word.
  if (entryCount_ == kWordMax && !entryOverflowReported_) {
    // The report comes once, when entry 32768 is about to be written; writing goes on.
    entryOverflowReported_ = true;
    reportAt(at, Severity::Error, "More than %d conversation-table entries", {static_cast<long long>(kWordMax)});
  }
  ++entryCount_;
  EntryPlace place;
  auto write = [&](OutputFile& file, std::int32_t value, std::size_t& valueAt) {
    file.u16le(static_cast<std::uint16_t>(id));
    valueAt = file.length();
    file.u32le(static_cast<std::uint32_t>(value));
    file.u8(type);
  };
  if (copyMode == CopyMode::Both) {
    write(conversation_.release, releaseValue, place.release);
    place.inRelease = true;
  }
  write(conversation_.debug, debugValue, place.debug);
  return place;
}

CodeGenerator::EntryPlace CodeGenerator::blockEntry(const CNode& block, std::int16_t id) {
  return writeEntry(block, id, static_cast<std::int32_t>(general_.release.length()),
                    static_cast<std::int32_t>(general_.debug.length()), 0);
}

CodeGenerator::EntryPlace CodeGenerator::sectionEntry(const CNode& section) { return writeEntry(section, 0, 0, 0, 1); }

// Entries are numbered from 0. With the section as entry 4 and three entries after it, entryCount_
// is 8 and the value becomes 7; with none after it, the value is the section's own index 4. A
// section written while copyMode was not Both has no release entry to patch.
void CodeGenerator::patchSectionEntry(const EntryPlace& place) {
  const auto last = static_cast<std::uint32_t>(entryCount_ - 1);
  if (place.inRelease) conversation_.release.patchU32le(place.release, last);
  conversation_.debug.patchU32le(place.debug, last);
}

// The hint puts the record ahead of those with an equal number, where a plain emplace would put it
// after them; phraseOffsets relies on that order.
void CodeGenerator::recordPhrase(const CNamedNode& phrase, std::int16_t number) {
  // Before the first record whose number is not less than this one.
  phrases_.emplace_hint(phrases_.lower_bound(number), number,
                        PhraseOffset{number, static_cast<std::uint32_t>(general_.release.length()),
                                     static_cast<std::uint32_t>(general_.debug.length())});
  phraseList_.text(phrase.name);
  phraseList_.text(" ");
  phraseList_.text(std::to_string(number));
  phraseList_.text("\n");
}

std::vector<CodeGenerator::PhraseOffset> CodeGenerator::phraseOffsets() const {
  std::vector<PhraseOffset> offsets;
  offsets.reserve(phrases_.size());
  for (const auto& [number, offset] : phrases_) offsets.push_back(offset);
  return offsets;
}

// The set tells whether the name is new, and the vector keeps the order of arrival, which the set
// cannot.
void CodeGenerator::noteEvent(std::string_view name) {
  if (eventNames_.insert(std::string(name)).second) events_.emplace_back(name);
}

}  // namespace varn
