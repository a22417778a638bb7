// The tree context: roots, numbering, string numbers, the declaration
// registry and its lookups (through the registry index), and the names every
// script starts with.
#include "compiler/tree/tree_context.h"

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>

#include "compiler/tree/tree.h"

namespace varn {
namespace {

// Script messages used here.
constexpr int kUndeclaredIdentifier = 2;
constexpr int kDuplicatedIdentifier = 29;

// A node without a name matches nothing, not even an empty name. The null test has to come first,
// because comparing a null pointer with a string view is undefined.
bool named(const CNode& node, std::string_view name) {
  const char* own = declarationNameOf(node);
  return own && name == own;
}

// Owners of other kinds throw, since the casts rest on the kind alone and would otherwise treat an
// unrelated object as one that holds locals.
LocalLists& localsOf(CNode& owner) {
  if (owner.kind == NodeKind::Phrase) return static_cast<CPhrase&>(owner).locals;
  if (owner.kind == NodeKind::Conversation) return static_cast<CConversation&>(owner).locals;
  throw std::logic_error("local declarations belong to a phrase or a conversation");
}

// Identification's extra lists: sequences of declarations, empty cells skipped.
CNode* findInSequence(CSequence* sequence, std::string_view name) {
  for (CSequence* cell = sequence; cell; cell = cell->next) {
    auto* node = nodeCast(cell->item);
    if (node && named(*node, name)) return node;
  }
  return nullptr;
}

}  // namespace

// List declarations are read through their own class, other named nodes through CNamedNode. The
// casts trust kind, so it must agree with the class the node was made as.
const char* declarationNameOf(const CNode& node) {
  if (node.kind == NodeKind::ListDcl) return static_cast<const CListDcl&>(node).name;
  if (isNamedKind(node.kind)) return static_cast<const CNamedNode&>(node).name;
  return nullptr;
}

TreeContext::TreeContext(Diagnostics& diagnostics, RecordedPositions& recordedPositions)
    : diagnostics_(diagnostics), recordedPositions_(recordedPositions) {
  // The index gets the address of each head pointer, not the current head. pushDecl and the
  // lookups later name a list by that same address, so they must be handed the registry's own
  // member and not a copy of it.
  for (DeclCell** list :
       {&registry.Consts, &registry.StringConsts, &registry.Flags, &registry.StringFlags, &registry.FlagArrays,
        &registry.StringFlagArrays, &registry.Lists, &registry.Objects, &registry.ObjectRefs, &registry.Phrases,
        &registry.Conversations, &registry.UserFuncs, &registry.RoomSections}) {
    registryIndex_.addFrequentList(list);
  }
  ProgramTree = make<CSequence>();
  ExternReadTree = make<CSequence>();
  ExternWriteTree = make<CSequence>();
  InitialBlock = make<CInitial>(make<CSequence>());
}

CNode* TreeContext::makePlainNode(std::int16_t kind) {
  // Code such as declarationNameOf casts by kind alone, so a bare CNode that carried the kind of a
  // derived class would be read as members it does not have.
  if (classNameOfKind(kind) != "CNode") throw std::logic_error("not the kind of a plain statement node");
  return make<CNode>(kind);
}

void TreeContext::appendTo(Growing which, CTreeItem* item) {
  CSequence* sequence = nullptr;
  switch (which) {
    case Growing::Program: sequence = ProgramTree; break;
    case Growing::Initial: sequence = InitialBlock->body; break;
    case Growing::ExternRead: sequence = ExternReadTree; break;
    case Growing::ExternWrite: sequence = ExternWriteTree; break;
  }
  // The enumerator's value is the index, so growingEnds_ needs a slot for every Growing value, now
  // four.
  SequenceTail& end = growingEnds_[static_cast<std::size_t>(which)];
  // A sequence put in the place of another starts from its head once.
  if (end.sequence() != sequence) end = SequenceTail(*sequence);
  end.append(arena_, item);
}

// --- numbering ---

std::optional<std::int16_t> TreeContext::lookupNumber(std::string_view key, std::int16_t space, std::int32_t room) {
  return IdentHash.lookup(key, space, room == kActiveRoom ? ActiveRoom : room);
}

void TreeContext::insertNumber(std::string_view key, std::int32_t id, std::int16_t space, std::int32_t room) {
  IdentHash.insert(key, id, space, room == kActiveRoom ? ActiveRoom : room);
}

void TreeContext::reportNumberOverflow(std::string_view what, long long number) {
  diagnostics_.report(Severity::Error, "Numbering overflow in %s: %d does not fit in 16 bits", {what, number});
}

std::optional<std::int32_t> TreeContext::giveNumbers(Counter counter, std::int32_t count) {
  std::int32_t& value = counters[counter];
  // The sums are made in long long so that they cannot overflow before they are checked.
  const long long first = value;
  const long long last = first + count - 1;
  const long long next = first + count;
  const long long counterLimit = counterBits(counter) == 16 ? INT16_MAX : INT32_MAX;
  // Report the first value that does not fit: a number, or the advanced counter.
  const long long misfit = first < INT16_MIN ? first : last > INT16_MAX ? last : next > counterLimit ? next : 0;
  if (misfit != 0) {
    reportNumberOverflow(counterName(counter), misfit);
    return std::nullopt;
  }
  // Stored only after the checks, so a refused request leaves the counter as it was. The numbers
  // given lie in the 16-bit range, which the casts in the callers rely on.
  value = static_cast<std::int32_t>(next);
  return static_cast<std::int32_t>(first);
}

std::int16_t TreeContext::numberDeclaration(std::string_view key, std::int16_t space, std::int32_t count) {
  // One room name has one scope number whatever room is active.
  const std::int32_t room = space == NumberingSpace::RoomScope ? kAnyRoom : ActiveRoom;
  // A known key yields its recorded number whatever count is now, so a block keeps the size it was
  // first given.
  if (const auto known = IdentHash.lookup(key, space, room)) return *known;
  const std::optional<Counter> counter = counterOfSpace(space);
  if (!counter) throw std::logic_error("numbering space without a counter");
  const std::optional<std::int32_t> first = giveNumbers(*counter, count);
  // Nothing is recorded on failure, so a later call with the same key asks the counter again
  // instead of finding -1 as its number.
  if (!first) return -1;
  IdentHash.insert(key, *first, space, room);
  return static_cast<std::int16_t>(*first);
}

std::int16_t TreeContext::allocateFlagBlock(std::int32_t n) {
  // No key is involved, so each successful call takes a fresh block: with NextFlag at 40 and n 12
  // the result is 40 and the counter moves to 52.
  const std::optional<std::int32_t> first = giveNumbers(Counter::NextFlag, n);
  return first ? static_cast<std::int16_t>(*first) : std::int16_t{-1};
}

// --- string table ---

std::int32_t TreeContext::findStringNumber(std::string_view text) const {
  const StrEntry* entry = StrHash.find(text);
  return entry ? entry->number : -1;
}

std::int32_t TreeContext::registerString(std::string_view text, std::int32_t fileIndex, std::int32_t line) {
  // A known text takes no new number. Its latest occurrence goes to the front, so the occurrences
  // run from newest to oldest.
  if (StrEntry* entry = StrHash.find(text)) {
    entry->occurrences.push_front({fileIndex, line});
    return entry->number;
  }
  const std::optional<std::int32_t> number = giveNumbers(Counter::NextString, 1);
  if (!number) return -1;
  StrHash.insert(text, *number).occurrences.push_front({fileIndex, line});
  return *number;
}

// --- declaration registry ---

void TreeContext::pushDecl(DeclCell*& list, CNode* node) { pushDecl(list, node, ActiveRoom); }

void TreeContext::pushDecl(DeclCell*& list, CNode* node, std::int32_t room) {
  // The old head becomes the new cell's next, so a walk meets the latest declaration first. The
  // index is told afterwards, when the head has already moved.
  list = arena_.create<DeclCell>(DeclCell{room, node, list});
  registryIndex_.pushed(&list);
}

std::int32_t TreeContext::addLocal(CNode* owner, LocalKind kind, CNamedNode* node) {
  DeclCell*& list = localsOf(*owner).of(kind);
  const std::int32_t earlier = registryIndex_.length(&list);
  // Both counts are taken before the push, or the node would count as its own duplicate. With
  // three locals on the list, two of them with this name, two warnings are reported and the result
  // is 4.
  const std::int32_t duplicates = registryIndex_.countNamed(&list, node->name);
  for (std::int32_t i = 0; i < duplicates; ++i) {
    diagnostics_.reportMessage(Severity::Warning, kDuplicatedIdentifier, {node->name});
  }
  pushDecl(list, node, 0);
  return earlier + 1;
}

CNode* TreeContext::findInList(DeclCell*& list, std::string_view name, std::int32_t room) {
  return registryIndex_.find(&list, name, room);
}

void TreeContext::renamingNode(const CNode& node) { registryIndex_.renaming(node); }

CNode* TreeContext::findInLocals(LocalLists& locals, RegistryIndex::Name& name) {
  // The first list with a match wins, so a local flag hides a local object reference of the same
  // name. The room is ignored, as addLocal stores room 0 for every local.
  for (DeclCell** list : {&locals.localFlags, &locals.localStringFlags, &locals.localObjectRefs}) {
    if (CNode* node = registryIndex_.find(list, name, kAnyRoom)) return node;
  }
  return nullptr;
}

CTreeItem* TreeContext::findDeclaration(std::string_view name, std::int32_t room) {
  // Prepared once for the dozen lists below.
  RegistryIndex::Name prepared = registryIndex_.prepare(name);
  // A constant stands for its value.
  if (CNode* constant = registryIndex_.find(&registry.Consts, prepared, room)) {
    return static_cast<CConst*>(constant)->value;
  }
  if (CNode* constant = registryIndex_.find(&registry.StringConsts, prepared, room)) {
    return static_cast<CStringConst*>(constant)->value;
  }
  // Locals of the current phrase hide those of the current conversation, and both hide the
  // registry lists searched below.
  if (CurrentPhrase) {
    if (CNode* local = findInLocals(CurrentPhrase->locals, prepared)) return local;
  }
  if (CurrentConversation) {
    if (CNode* local = findInLocals(CurrentConversation->locals, prepared)) return local;
  }
  // The order decides which declaration wins when several lists hold the name. Flag arrays and
  // string flag arrays are absent here: findArray looks those up.
  for (DeclCell** list :
       {&registry.Flags, &registry.StringFlags, &registry.Objects, &registry.ObjectRefs, &registry.Phrases,
        &registry.Conversations, &registry.UserFuncs, &registry.Lists, &registry.RoomSections}) {
    if (CNode* node = registryIndex_.find(list, prepared, room)) return node;
  }
  // Either sequence may be null, which finds nothing; the result is null when no place knows the
  // name.
  if (CNode* node = findInSequence(declarationsInView, name)) return node;
  return findInSequence(targetDeclarations, name);
}

CNode* TreeContext::findArray(std::string_view name) {
  if (CNode* array = findInList(registry.FlagArrays, name, ActiveRoom)) return array;
  if (CNode* array = findInList(registry.StringFlagArrays, name, ActiveRoom)) return array;
  diagnostics_.reportMessage(Severity::Warning, kUndeclaredIdentifier, {name});
  auto* array = make<CFlagArray>(name, std::int16_t{0}, std::int16_t{11});
  // Declared in room 0 whatever room is active. Callers get a node in every case and need no null
  // check.
  pushDecl(registry.FlagArrays, array, 0);
  return array;
}

CConversation* TreeContext::findConversation(std::string_view name) {
  if (CNode* found = findInList(registry.Conversations, name, ActiveRoom)) {
    return static_cast<CConversation*>(found);
  }
  diagnostics_.reportMessage(Severity::Error, kUndeclaredIdentifier, {name});
  auto* conversation = make<CConversation>(name, make<CSequence>(), make<CSequence>(), make<CSequence>());
  // The error does not stop the work: the caller receives a usable conversation with three
  // separate empty sequences.
  pushDecl(registry.Conversations, conversation, 0);
  return conversation;
}

CSection* TreeContext::findRoomSection(std::string_view name) {
  // Unlike findArray and findConversation this reports nothing and declares nothing; an unknown
  // name gives null, which the cast preserves.
  return static_cast<CSection*>(findInList(registry.RoomSections, name, kAnyRoom));
}

std::string_view TreeContext::roomNameByScope(std::int32_t scope) {
  // Room scopes count from 1 and room numbers from 0, one of each per room.
  if (scope <= 0) return {};
  const CNode* list = registryIndex_.findRoomList(&registry.Lists, scope);
  return list ? static_cast<const CListDcl&>(*list).name : std::string_view();
}

// --- start-up ---

void TreeContext::predeclareNames() {
  // Both names are pushed with an explicit room 0, so the result does not depend on ActiveRoom.
  auto* self = make<CObjectRef>("this", false, false);
  pushDecl(registry.ObjectRefs, self, 0);
  auto* currentRoom = make<CStringFlag>("CurrentRoom", make<CString>(" none ", false), false, false);
  pushDecl(registry.StringFlags, currentRoom, 0);
}

}  // namespace varn
