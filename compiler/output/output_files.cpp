// Opening, tables, debugger lists and closing of the output file set.
#include "compiler/output/output_files.h"

#include <span>

#include "build_keys.h"
#include "common/scrambler.h"
#include "compiler/driver/run_end.h"
#include "compiler/output/text_format.h"
#include "compiler/tree/tree.h"

namespace varn {
namespace {

// The text of the default error block, written as a script literal would be.
constexpr const char* kNoConversationLiteral = "_Error - no valid conversations found._";

}  // namespace

// The constructor only stores its arguments; nothing reaches the disk until open(). The calls must
// run open(), generate(), finish(), because open() makes the generator and the definitions that
// the accessors and generate() dereference. The tree is held by reference and must outlive this
// object.
OutputFileSet::OutputFileSet(TreeContext& tree, std::string baseName, std::filesystem::path directory)
    : tree_(tree), baseName_(std::move(baseName)), directory_(std::move(directory)) {}

std::filesystem::path OutputFileSet::place(const std::string& name) const {
  // Messages name files as the user would: "prog.gen", not "./prog.gen".
  return directory_ == "." ? std::filesystem::path(name) : directory_ / name;
}

// The extension is appended as plain text, so "." turns the base name "prog" into "prog.".
std::filesystem::path OutputFileSet::named(const char* extension) const { return place(baseName_ + extension); }

// Failure leaves by exception, so open() needs no check after each call and its later steps do not
// run. Files opened before the throw are closed by their destructors when the set is destroyed.
void OutputFileSet::create(OutputFile& file, const std::filesystem::path& path) {
  if (file.create(path)) return;
  tree_.diagnostics().report(Severity::Fatal, "Unable to create \"%s\".", {path.string()});
  throw RunEnded{5};
}

void OutputFileSet::open(bool trace) {
  if (trace) create(trace_, named("."));
  create(header_, named(".h"));
  create(phraseList_, named(".prc"));
  create(debugDefinitions_, place("DEBUG.INC"));
  create(general_.release, named(".gen"));
  create(rooms_.release, named(".rht"));
  create(phrases_.release, named(".pht"));
  create(conversations_.release, named(".cht"));
  create(general_.debug, place("DEBUG.GEN"));
  create(rooms_.debug, place("DEBUG.RHT"));
  create(phrases_.debug, place("DEBUG.PHT"));
  create(conversations_.debug, place("DEBUG.CHT"));

  // Made after the files are created, because OutputFile::u8() drops a byte when no file is open.
  // Setting generator_ is also what makes isOpen() true.
  definitions_ = std::make_unique<Definitions>(tree_, header_, debugDefinitions_);
  generator_ = std::make_unique<CodeGenerator>(tree_, general_, conversations_, phraseList_);

  // The conversation tables start with the entry count, set at the end.
  conversations_.release.u16le(0);
  // The count must be the first two bytes of both files, since finish() patches it at offset 0.
  conversations_.debug.u16le(0);

  // A script without an error block gets one that prints the literal, waits and ends the chat. It
  // has to exist before the append below, which takes whatever ErrorBlock holds.
  if (!tree_.ErrorBlock) {
    auto* body = tree_.make<CSequence>();
    body->append(tree_.arena(), tree_.make<CPrintPhrase>(tree_.make<CString>(kNoConversationLiteral, true)));
    body->append(tree_.arena(), tree_.makePlainNode(NodeKind::Wait));
    body->append(tree_.arena(), tree_.makePlainNode(NodeKind::EndChat));
    tree_.ErrorBlock = tree_.make<CError>(body);
  }
  // One walk to the program's end for both.
  SequenceTail programEnd(*tree_.ProgramTree);
  // generate() walks ProgramTree, so both blocks must be in it before then. ProgramTree itself may
  // not be null here, unlike in generate().
  programEnd.append(tree_.arena(), tree_.InitialBlock);
  programEnd.append(tree_.arena(), tree_.ErrorBlock);

  // The counters as parsing left them.
  const NumberingCounters& counters = tree_.counters;
  // Five values of four bytes each add 20 bytes to each general file, in this fixed order.
  for (std::int32_t value :
       {counters.NextFlag, counters.NextStringFlag, counters.NextObject, counters.NextObjectRef, counters.NextList}) {
    general_.release.u32le(static_cast<std::uint32_t>(value));
    general_.debug.u32le(static_cast<std::uint32_t>(value));
  }
}

void OutputFileSet::generate() {
  CodeGenerator& g = *generator_;
  // Position records name their file in one byte.
  if (tree_.diagnostics().fileCount() > 256) {
    // With 256 files the numbers 0 to 255 still fit in a byte, so the warning starts at 257 files.
    // It does not stop generation.
    tree_.diagnostics().report(Severity::Warning,
                               "%d input files: position records name files in one byte, so those from "
                               "number 256 on are not told apart",
                               {tree_.diagnostics().fileCount()});
  }
  // A root that is null is skipped, so a script without external trees still generates its
  // program.
  for (CSequence* root : {tree_.ExternReadTree, tree_.ExternWriteTree, tree_.ProgramTree}) {
    if (root) root->generate(g);
  }
}

// One record per room list, most recently declared first, with the room's
// own flags as restructuring moved them out of its section. Both files get
// the same bytes.
void OutputFileSet::writeRoomTable() {
  auto bothU16 = [this](std::uint16_t v) {
    rooms_.release.u16le(v);
    rooms_.debug.u16le(v);
  };
  auto bothU32 = [this](std::uint32_t v) {
    rooms_.release.u32le(v);
    rooms_.debug.u32le(v);
  };
  auto bothName = [&](std::string_view name) {
    // The name is copied because scramble() works in place and the tree's own text must stay
    // readable. The length goes first and no terminator follows: a name of four letters takes 4 +
    // 4 bytes, an empty one just the zero length.
    std::vector<std::uint8_t> bytes(name.begin(), name.end());
    if (!bytes.empty()) scramble(std::span<std::uint8_t>(bytes), kStringKey);
    bothU32(static_cast<std::uint32_t>(bytes.size()));
    rooms_.release.bytes(bytes.data(), bytes.size());
    rooms_.debug.bytes(bytes.data(), bytes.size());
  };

  // Counted in a pass of its own because the count precedes the records. writeDebugLists() uses
  // the same roomCount_ later.
  roomCount_ = 0;
  for (DeclCell* cell = tree_.registry.Lists; cell; cell = cell->next) {
    auto* list = static_cast<CListDcl*>(cell->node);
    if (list->roomSection) ++roomCount_;
  }
  if (roomCount_ > INT16_MAX) {
    tree_.diagnostics().report(Severity::Error, "%d rooms; the room table counts at most %d",
                               {roomCount_, static_cast<int>(INT16_MAX)});
  }
  bothU16(static_cast<std::uint16_t>(roomCount_));
  for (DeclCell* cell = tree_.registry.Lists; cell; cell = cell->next) {
    auto* list = static_cast<CListDcl*>(cell->node);
    // Must be the same test as in the counting loop, or the stored count would not match the
    // number of records.
    if (!list->roomSection) continue;
    bothName(list->name);
    bothU16(static_cast<std::uint16_t>(list->id));
    auto* section = static_cast<CSection*>(list->roomSection);
    std::vector<CNamedNode*> flags;
    // The flags are gathered before anything is written, since their number precedes them. Moved
    // declarations of other kinds are passed over, and the cast gives null for items that are not
    // named nodes.
    for (CSequence* moved = section->movedDeclarations; moved; moved = moved->next) {
      auto* node = dynamic_cast<CNamedNode*>(moved->item);
      if (node && (node->kind == NodeKind::Flag || node->kind == NodeKind::StringFlag ||
                   node->kind == NodeKind::ExtFlag || node->kind == NodeKind::ExtStringFlag)) {
        flags.push_back(node);
      }
    }
    bothU32(static_cast<std::uint32_t>(flags.size()));
    for (CNamedNode* flag : flags) {
      std::int16_t id = 0;
      std::uint32_t type = 0;
      // Type 0 marks a flag and 1 a string flag, whether external or not. The default case relies
      // on the filter above letting through just four kinds; a fifth kind added there needs its
      // own case, or it would be cast to the wrong class.
      switch (flag->kind) {
        case NodeKind::Flag: id = static_cast<CFlag*>(flag)->id; break;
        case NodeKind::ExtFlag: id = static_cast<CExtFlag*>(flag)->id; break;
        case NodeKind::StringFlag:
          id = static_cast<CStringFlag*>(flag)->id;
          type = 1;
          break;
        default:
          id = static_cast<CExtStringFlag*>(flag)->id;
          type = 1;
          break;
      }
      bothName(flag->name);
      // Widened with its sign: an id of -2 is written as 0xFFFFFFFE.
      bothU32(static_cast<std::uint32_t>(static_cast<std::int32_t>(id)));
      bothU32(type);
    }
  }
}

bool OutputFileSet::writeTextFile(const char* name, const std::string& text) {
  OutputFile file;
  const std::filesystem::path path = place(name);
  if (!file.create(path)) {
    tree_.diagnostics().report(Severity::Fatal, "Unable to create \"%s\".", {path.string()});
    return false;
  }
  file.text(text);
  if (file.close()) return true;
  tree_.diagnostics().report(Severity::Fatal, "Unable to write \"%s\".", {path.string()});
  return false;
}

void OutputFileSet::writeDebugLists() {
  Diagnostics& diagnostics = tree_.diagnostics();
  std::string files = printfText("Files %i\n", diagnostics.fileCount());
  for (int i = 0; i < diagnostics.fileCount(); ++i) files += printfText("\"%s\"\n", diagnostics.fileName(i).c_str());

  std::string rooms = printfText("Rooms %i\n", roomCount_);
  for (DeclCell* cell = tree_.registry.RoomSections; cell; cell = cell->next) {
    auto* section = static_cast<CSection*>(cell->node);
    rooms += printfText("\"%s\" %i\n", section->name, section->roomScope);
  }

  const std::vector<std::string> names = generator_->events();
  std::string events = printfText("Events %i\n", static_cast<int>(names.size()));
  for (const std::string& name : names) events += name + "\n";

  // Each list is attempted even if an earlier one failed. The failure is already reported by then,
  // so the flag just carries it to the result of finish().
  if (!writeTextFile("debug.files", files)) listFailed_ = true;
  if (!writeTextFile("debug.rooms", rooms)) listFailed_ = true;
  if (!writeTextFile("debug.events", events)) listFailed_ = true;
}

// Entry j of each table is the offset of the phrase with the smallest number
// not less than j; the tables end with the highest phrase number.
void OutputFileSet::writePhraseTables() {
  // The index runs on across phrases, so phrases must come in ascending order. With phrases 2 and
  // 5, entries 0 to 2 get the offset of phrase 2 and entries 3 to 5 that of phrase 5: six entries,
  // 24 bytes. Without phrases the tables stay empty.
  std::int32_t index = 0;
  for (const CodeGenerator::PhraseOffset& phrase : generator_->phraseOffsets()) {
    for (; index <= phrase.number; ++index) {
      phrases_.release.u32le(phrase.release);
      phrases_.debug.u32le(phrase.debug);
    }
  }
}

// After an error, or when open() never completed, the tables are skipped but the files are still
// closed.
bool OutputFileSet::finish() {
  if (generator_ && !tree_.diagnostics().errorFlag()) {
    const auto entries = static_cast<std::uint16_t>(generator_->entryCount());
    conversations_.release.patchU16le(0, entries);
    conversations_.debug.patchU16le(0, entries);
    // The room table goes before the debugger lists because it sets the roomCount_ they print.
    writeRoomTable();
    writeDebugLists();
    writePhraseTables();
  }
  bool written = !listFailed_;
  // The loop goes on after a failure, so each file that could not be written is named. Files never
  // opened, such as the trace file without tracing, close successfully.
  for (OutputFile* file :
       {&trace_, &header_, &phraseList_, &debugDefinitions_, &general_.release, &rooms_.release, &phrases_.release,
        &conversations_.release, &general_.debug, &rooms_.debug, &phrases_.debug, &conversations_.debug}) {
    if (file->close()) continue;
    tree_.diagnostics().report(Severity::Fatal, "Unable to write \"%s\".", {file->name()});
    written = false;
  }
  return written;
}

}  // namespace varn
