// Cross-file checks. Each one reports at the offset of the entry or node that
// is wrong, in the file that holds it.
#include "compiler/dump/validate.h"

#include <optional>
#include <string>

#include "compiler/dump/node_layouts.h"

namespace varn::dump {
namespace {

// Tests decoded files against each other and appends a Problem for what does not fit.
// validateFileSet checks one set: the end of the program tree, then the table entries against the
// nodes they point at, where kinds 8, 10 and 11 are the blocks a conversation entry may name.
// compareFileSets takes the release set as the reference and reports differences at places in the
// debug files, and checkSourceFiles tests the file numbers in position records. Tables hold byte
// offsets while trees hold node indices, so offsets go through nodeAt first. Both set-level
// functions return early on an incomplete general file, because the checks rely on its roots and
// nodes.
bool isBlockKind(int kind) { return kind == 8 || kind == 10 || kind == 11; }

std::string entryName(std::size_t index) { return "entry #" + std::to_string(index); }

// The node that a table value points at, when one begins there.
std::optional<std::uint32_t> nodeAtValue(const NodeStream& stream, std::int64_t value) {
  // Must come before the cast, which would turn a negative value into a huge offset.
  if (value < 0) return std::nullopt;
  return stream.nodeAt(static_cast<std::size_t>(value));
}

void checkProgramEnd(const GeneralFile& general, std::vector<Problem>& problems) {
  // Root 2 is the program tree. It can be indexed here because validateFileSet has already turned
  // away incomplete files and files without code.
  const Node& program = general.stream.nodes[general.roots[2]];
  const std::size_t count = program.children.size();
  // The count is tested first, since count - 2 would wrap around with fewer than two children.
  // With five children, child 3 must be of kind 10 and child 4 of kind 11.
  const bool endsWithBlocks = count >= 2 && general.stream.nodes[program.children[count - 2]].kind == 10 &&
                              general.stream.nodes[program.children[count - 1]].kind == 11;
  if (!endsWithBlocks) {
    problems.push_back(
        {general.name, program.offset, "the program tree does not end with the initial block and the error block"});
  }
}

// Every child the program tree misses at the end must be a section that
// wrote nothing; each section has one entry of type 1 in the table.
void checkMissingChildren(const FileSet& set, std::vector<Problem>& problems) {
  const std::size_t missing = set.general.stream.childrenMissingAtEnd;
  if (missing == 0) return;
  std::size_t sections = 0;
  for (const TableEntry& entry : set.conversations.entries) {
    if (entry.type == 1) ++sections;
  }
  // This is an upper bound: missing children are not matched to particular sections. With 3
  // sections, 2 missing children pass and 4 are reported.
  if (missing > sections) {
    problems.push_back({set.general.name, set.general.stream.nodes[set.general.roots[2]].offset,
                        "the file ends " + std::to_string(missing) +
                            " children short of what its sequences count, "
                            "more than the " +
                            std::to_string(sections) + " sections that may have written nothing"});
  }
}

// Works in both directions. The first loop goes from each entry of type 0 to its node and records
// the pair; the second goes over the nodes and reports blocks that no entry claimed. Sections are
// left to checkSections.
void checkConversationEntries(const FileSet& set, std::vector<Problem>& problems) {
  const GeneralFile& general = set.general;
  const ConversationTable& table = set.conversations;
  const std::vector<Node>& nodes = general.stream.nodes;
  // One slot per node, holding the first entry that points at it. It serves to find duplicates
  // and, at the end, blocks without an entry.
  std::vector<std::optional<std::size_t>> entryOfNode(nodes.size());
  std::optional<std::size_t> previousBlockEntry;
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    const TableEntry& entry = table.entries[i];
    if (entry.type != 0) continue;
    const std::optional<std::uint32_t> target = nodeAtValue(general.stream, entry.value);
    if (!target) {
      // A wrong value is reported at entry.offset + 2, a wrong id at the start of the entry.
      problems.push_back({table.name, entry.offset + 2,
                          entryName(i) + " points at offset " + std::to_string(entry.value) + ", where no node of " +
                              general.name + " begins"});
      continue;
    }
    const Node& block = nodes[*target];
    // A reference leaf can have the kind of a block without counting as one: an entry may not
    // point at it, and the last loop asks no entry for it.
    if (!isBlockKind(block.kind) || block.referenceLeaf) {
      problems.push_back({table.name, entry.offset + 2,
                          entryName(i) + " points at a " + kindName(block.kind) + " node at offset " +
                              std::to_string(entry.value) + ", not a conversation, initial or error block"});
      continue;
    }
    // Only a conversation (kind 8) may have an id other than 0. There is no continue here: the
    // entry still claims its block, which would otherwise be reported again as having no entry.
    if (block.kind != 8 && entry.id != 0) {
      problems.push_back(
          {table.name, entry.offset,
           entryName(i) + " of the " + kindName(block.kind) + " block has id " + std::to_string(entry.id) + ", not 0"});
    }
    if (entryOfNode[*target]) {
      problems.push_back({table.name, entry.offset + 2,
                          entryName(i) + " points at the same block as " + entryName(*entryOfNode[*target])});
      // The first entry keeps the block. The duplicate takes no part in the order check and its
      // condition is not looked at.
      continue;
    }
    entryOfNode[*target] = i;
    // Each entry is compared with the last one that claimed a block, even if that one was out of
    // order. For the values 40, 90, 60, 70 only 60 is reported, because 70 is then measured
    // against 60.
    if (previousBlockEntry && table.entries[*previousBlockEntry].value >= entry.value) {
      problems.push_back({table.name, entry.offset + 2,
                          entryName(i) + " points before " + entryName(*previousBlockEntry) +
                              ": entries follow the order of the blocks in " + general.name});
    }
    previousBlockEntry = i;
    if (entry.condition) {
      const Node& condition = table.stream.nodes[*entry.condition];
      // The condition of a conversation must be a sequence; that of an initial or error block must
      // be a node of kind 0.
      const int expected = block.kind == 8 ? kSequenceKind : 0;
      if (condition.kind != expected) {
        problems.push_back({table.name, condition.offset,
                            "the condition of " + entryName(i) + " (" + kindName(block.kind) + ") is a " +
                                kindName(condition.kind) + " node, not a " + kindName(expected) + " node"});
      }
    }
  }
  // Has to wait until the first loop is done, as any later entry could still claim the block.
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    if (isBlockKind(nodes[n].kind) && !nodes[n].referenceLeaf && !entryOfNode[n]) {
      problems.push_back(
          {general.name, nodes[n].offset, kindName(nodes[n].kind) + " block has no entry in " + table.name});
    }
  }
}

// A section's value is the index of its last entry: itself or a later entry,
// within the table, and inside any section that encloses it.
void checkSections(const ConversationTable& table, std::vector<Problem>& problems) {
  // A stack of the sections around the current entry, the innermost on top. Since a section is
  // pushed only if it ends within the one below it, the top always ends first. With sections #0 to
  // #5 and #2 to #3, entry #4 pops #2 because 3 < 4, and #0 stays open.
  std::vector<std::size_t> open;
  // Signed, so that comparing it with a negative entry value gives the expected result.
  const auto count = static_cast<std::int64_t>(table.entries.size());
  for (std::size_t i = 0; i < table.entries.size(); ++i) {
    const TableEntry& entry = table.entries[i];
    while (!open.empty() && table.entries[open.back()].value < static_cast<std::int64_t>(i)) open.pop_back();
    if (entry.type != 1) continue;
    if (entry.id != 0) {
      problems.push_back(
          {table.name, entry.offset, entryName(i) + " (section) has id " + std::to_string(entry.id) + ", not 0"});
    }
    if (entry.value < static_cast<std::int64_t>(i) || entry.value >= count) {
      problems.push_back({table.name, entry.offset + 2,
                          entryName(i) + " (section) ends at entry #" + std::to_string(entry.value) + ", outside #" +
                              std::to_string(i) + " to #" + std::to_string(count - 1)});
      // A section with a bad end is not pushed, so the entries after it are still measured against
      // the section outside it.
      continue;
    }
    // Sections that ended before this entry are already popped, so the top is the one enclosing
    // it. Inside #0 to #5, a section #2 may end at #5 but not at #7.
    if (!open.empty() && table.entries[open.back()].value < entry.value) {
      problems.push_back({table.name, entry.offset + 2,
                          entryName(i) + " (section) ends at entry #" + std::to_string(entry.value) +
                              ", after the end of the enclosing " + entryName(open.back())});
      continue;
    }
    if (entry.condition && table.stream.nodes[*entry.condition].kind != kSequenceKind) {
      const Node& condition = table.stream.nodes[*entry.condition];
      problems.push_back({table.name, condition.offset,
                          "the condition of " + entryName(i) + " (section) is a " + kindName(condition.kind) +
                              " node, not a sequence"});
    }
    open.push_back(i);
  }
}

// Goes from the entries to the nodes only: each offset must be the start of a phrase, kind 9, that
// is not a reference leaf.
void checkPhraseEntries(const FileSet& set, std::vector<Problem>& problems) {
  const PhraseTable& table = set.phrases;
  for (std::size_t j = 0; j < table.offsets.size(); ++j) {
    const std::optional<std::uint32_t> target = set.general.stream.nodeAt(table.offsets[j]);
    // Null when no node begins at the offset, which lets the message tell that case from a node of
    // the wrong kind.
    const Node* phrase = target ? &set.general.stream.nodes[*target] : nullptr;
    if (!phrase || phrase->kind != 9 || phrase->referenceLeaf) {
      // Entries are four bytes each with nothing before them, so entry #3 is reported at offset
      // 12.
      problems.push_back({table.name, 4 * j,
                          entryName(j) + " points at offset " + std::to_string(table.offsets[j]) +
                              (phrase ? ", a " + kindName(phrase->kind) + " node, not a phrase"
                                      : ", where no node of " + set.general.name + " begins")});
    }
  }
}

void checkNoCode(const FileSet& set, std::vector<Problem>& problems) {
  const std::string why = " although " + set.general.name + " holds no code";
  // The header count is tested as well as the entries, because it can be other than 0 while no
  // entry was read.
  if (set.conversations.declaredCount != 0 || !set.conversations.entries.empty()) {
    problems.push_back({set.conversations.name, 0, "the table has entries" + why});
  }
  if (!set.phrases.offsets.empty()) problems.push_back({set.phrases.name, 0, "the table has entries" + why});
}

// Joins label and value for the messages of compareStreams: operands 12 and "door" labelled ID and
// Name give ID 12, Name "door".
std::string describeOperands(const Node& node) {
  std::string text;
  for (std::size_t i = 0; i < node.operands.size(); ++i) {
    const Operand& operand = node.operands[i];
    if (!text.empty()) text += ", ";
    text += std::string(operandLabel(node.kind, i)) + " " +
            (operand.isText ? "\"" + operand.text + "\"" : std::to_string(operand.number));
  }
  return text.empty() ? "no operands" : text;
}

// Compares two node streams node by node and reports the first difference.
void compareStreams(const NodeStream& release, const std::string& releaseName, const NodeStream& debug,
                    const std::string& debugName, std::vector<Problem>& problems) {
  // Nodes are paired by index, not by offset, so the same node may lie at different offsets in the
  // two files. Kind, operands and number of children must agree; position records are not
  // compared.
  const std::size_t common = std::min(release.nodes.size(), debug.nodes.size());
  for (std::size_t i = 0; i < common; ++i) {
    const Node& r = release.nodes[i];
    const Node& d = debug.nodes[i];
    std::string difference;
    if (r.kind != d.kind) {
      difference = kindName(d.kind) + " node where " + releaseName + " has a " + kindName(r.kind) + " node";
    } else if (r.operands != d.operands) {
      difference = kindName(d.kind) + " node with " + describeOperands(d) + " where " + releaseName + " has " +
                   describeOperands(r);
    } else if (r.children.size() != d.children.size()) {
      difference = kindName(d.kind) + " node with " + std::to_string(d.children.size()) + " children where " +
                   releaseName + " has " + std::to_string(r.children.size());
    }
    if (!difference.empty()) {
      problems.push_back({debugName, d.offset, difference + " (offset " + std::to_string(r.offset) + ")"});
      // Stops here because one extra node shifts the pairing of those after it, and further
      // reports would mostly repeat this difference.
      return;
    }
  }
  // Reached only when the shared part agrees, so one stream is the beginning of the other.
  if (release.nodes.size() != debug.nodes.size()) {
    problems.push_back({debugName, 0,
                        std::to_string(debug.nodes.size()) + " nodes where " + releaseName + " has " +
                            std::to_string(release.nodes.size())});
  }
}

void compareConversationTables(const FileSet& release, const FileSet& debug, std::vector<Problem>& problems) {
  const ConversationTable& r = release.conversations;
  const ConversationTable& d = debug.conversations;
  // A different header count does not end the comparison; the entries are still compared one by
  // one.
  if (r.declaredCount != d.declaredCount) {
    problems.push_back({d.name, 0,
                        "the header counts " + std::to_string(d.declaredCount) + " entries where " + r.name +
                            " counts " + std::to_string(r.declaredCount)});
  }
  const std::size_t common = std::min(r.entries.size(), d.entries.size());
  for (std::size_t i = 0; i < common; ++i) {
    const TableEntry& re = r.entries[i];
    const TableEntry& de = d.entries[i];
    std::string difference;
    if (re.id != de.id || re.type != de.type) {
      difference = "id " + std::to_string(de.id) + " type " + std::to_string(de.type) + " where " + r.name +
                   " has id " + std::to_string(re.id) + " type " + std::to_string(re.type);
    } else if (re.type == 1 && re.value != de.value) {
      // A section's value is an entry index, which means the same in both tables and can be
      // compared directly.
      difference =
          "ends at entry #" + std::to_string(de.value) + " where " + r.name + " ends at #" + std::to_string(re.value);
    } else if (re.type == 0) {
      // Block values are offsets into each set's own general file, so they are compared as node
      // indices. Release offset 100 and debug offset 140 agree if both are the start of node 12.
      const auto rn = nodeAtValue(release.general.stream, re.value);
      const auto dn = nodeAtValue(debug.general.stream, de.value);
      // An offset where no node begins is passed over here; checkConversationEntries is the one
      // that reports it.
      if (rn && dn && *rn != *dn) {
        difference = "points at another node than the same entry of " + r.name;
      }
    }
    if (!difference.empty()) {
      problems.push_back({d.name, de.offset, entryName(i) + " " + difference});
      return;
    }
  }
  if (r.entries.size() != d.entries.size()) {
    problems.push_back(
        {d.name, 0,
         std::to_string(d.entries.size()) + " entries where " + r.name + " has " + std::to_string(r.entries.size())});
  }
  // The condition trees are compared only if both tables were read to the end, since a stream that
  // breaks off would differ for that reason alone.
  if (r.complete && d.complete) compareStreams(r.stream, r.name, d.stream, d.name, problems);
}

void comparePhraseTables(const FileSet& release, const FileSet& debug, std::vector<Problem>& problems) {
  const PhraseTable& r = release.phrases;
  const PhraseTable& d = debug.phrases;
  if (r.offsets.size() != d.offsets.size()) {
    problems.push_back(
        {d.name, 0,
         std::to_string(d.offsets.size()) + " entries where " + r.name + " has " + std::to_string(r.offsets.size())});
    // With different lengths the pairing by index may be shifted, so the entries are not compared.
    return;
  }
  for (std::size_t j = 0; j < r.offsets.size(); ++j) {
    // As with block entries, the offsets are turned into node indices, because the two general
    // files may place the same phrase differently.
    const auto rn = release.general.stream.nodeAt(r.offsets[j]);
    const auto dn = debug.general.stream.nodeAt(d.offsets[j]);
    if (rn && dn && *rn != *dn) {
      problems.push_back({d.name, 4 * j, entryName(j) + " points at another phrase than the same entry of " + r.name});
      return;
    }
  }
}

void compareRoomTables(const RoomTable& r, const RoomTable& d, std::vector<Problem>& problems) {
  const std::size_t common = std::min(r.rooms.size(), d.rooms.size());
  for (std::size_t i = 0; i < common; ++i) {
    const Room& rr = r.rooms[i];
    const Room& dr = d.rooms[i];
    bool same = rr.name == dr.name && rr.list == dr.list && rr.flags.size() == dr.flags.size();
    // Testing same first keeps f within both lists: the loop is entered only if the flag counts
    // are equal, and it ends at the first flag that differs.
    for (std::size_t f = 0; same && f < rr.flags.size(); ++f) {
      same = rr.flags[f].name == dr.flags[f].name && rr.flags[f].id == dr.flags[f].id &&
             rr.flags[f].type == dr.flags[f].type;
    }
    if (!same) {
      problems.push_back({d.name, dr.offset,
                          "room #" + std::to_string(i) + " \"" + dr.name + "\" differs from " + r.name +
                              " (the two room tables are identical copies)"});
      return;
    }
  }
  if (r.rooms.size() != d.rooms.size()) {
    problems.push_back(
        {d.name, 0,
         std::to_string(d.rooms.size()) + " rooms where " + r.name + " has " + std::to_string(r.rooms.size())});
  }
}

// Gives at most one problem per stream, placed at the first bad node with a count of the others,
// so a file list that is too short does not produce a message for each node. With fileCount 3,
// file numbers 0 to 2 pass; five bad nodes give one message with "4 more such nodes".
void checkPositions(const NodeStream& stream, const std::string& name, std::size_t fileCount,
                    std::vector<Problem>& problems) {
  std::size_t bad = 0;
  const Node* first = nullptr;
  for (const Node& node : stream.nodes) {
    if (!node.position) continue;
    // The exception for zero records matters only when fileCount is 0, as file 0 is in range
    // otherwise.
    const Position& p = *node.position;
    // Sequences carry a record of zeros.
    if (static_cast<std::size_t>(p.lastFile) >= fileCount && !(p.lastFile == 0 && p.lastLine == 0)) {
      if (!first) first = &node;
      ++bad;
    }
  }
  if (first) {
    problems.push_back({name, first->offset,
                        "the position record of the " + kindName(first->kind) + " node names input file " +
                            std::to_string(first->position->lastFile) + ", but \"debug.files\" lists " +
                            std::to_string(fileCount) +
                            (bad > 1 ? " (" + std::to_string(bad - 1) + " more such nodes)" : "")});
  }
}

}  // namespace

void validateFileSet(const FileSet& set, std::vector<Problem>& problems) {
  if (!set.general.complete) return;
  // Without code there are no trees to check, so only the tables are looked at, and they must be
  // empty.
  if (!set.general.hasCode) {
    checkNoCode(set, problems);
    return;
  }
  checkProgramEnd(set.general, problems);
  checkMissingChildren(set, problems);
  checkConversationEntries(set, problems);
  checkSections(set.conversations, problems);
  checkPhraseEntries(set, problems);
}

void compareFileSets(const FileSet& release, const FileSet& debug, std::vector<Problem>& problems) {
  if (!release.general.complete || !debug.general.complete) return;
  // All counters are compared, without stopping at the first difference. Each takes four bytes
  // from the start of the file, so counter 2 is reported at offset 8.
  for (std::size_t i = 0; i < kHeaderCounters; ++i) {
    if (release.general.header[i] != debug.general.header[i]) {
      problems.push_back({debug.general.name, 4 * i,
                          std::string(kHeaderCounterNames[i]) + " is " + std::to_string(debug.general.header[i]) +
                              " where " + release.general.name + " has " + std::to_string(release.general.header[i])});
    }
  }
  compareStreams(release.general.stream, release.general.name, debug.general.stream, debug.general.name, problems);
  compareConversationTables(release, debug, problems);
  comparePhraseTables(release, debug, problems);
  compareRoomTables(release.rooms, debug.rooms, problems);
}

// Covers both streams of the debug set that hold nodes: the trees of the general file and the
// conditions in the conversation table. fileCount is the number of names in "debug.files".
void checkSourceFiles(const FileSet& debug, std::size_t fileCount, std::vector<Problem>& problems) {
  checkPositions(debug.general.stream, debug.general.name, fileCount, problems);
  checkPositions(debug.conversations.stream, debug.conversations.name, fileCount, problems);
}

}  // namespace varn::dump
