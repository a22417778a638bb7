// Constructors of the declaration nodes: numbering from the identifier table,
// owners and local lists, array bound checks, definition names.
#include "compiler/tree/declarations.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "compiler/tree/blocks.h"
#include "compiler/tree/tree_context.h"

namespace varn {
namespace {

// The phrase being parsed, else the conversation being parsed, else none.
CNode* currentOwner(TreeContext& ctx) {
  // The phrase is tested first, so a declaration made while both pointers are set belongs to the
  // phrase and not to the conversation around it.
  if (ctx.CurrentPhrase) return ctx.CurrentPhrase;
  if (ctx.CurrentConversation) return ctx.CurrentConversation;
  return nullptr;
}

// Flags, string flags and object references: an owned one belongs to the
// current phrase or conversation; a local one is numbered by its owner's
// local list (or -1 without an owner); any other is numbered in the
// identifier table, keyed "owner~name" when it has an owner.
template <class Declaration>
void numberOwnedDeclaration(TreeContext& ctx, Declaration& node, bool owned, bool local, LocalKind listKind,
                            std::int16_t space) {
  // Room and owner are set before the branches below because each of them returns on its own; even
  // a local without an owner leaves here with its room recorded.
  node.room = ctx.ActiveRoom;
  node.owner = owned ? currentOwner(ctx) : nullptr;
  if (local) {
    if (!node.owner) {
      // With no owner there is no local list to count in, so the node gets this fixed number and
      // neither a list nor the identifier table is touched.
      node.id = -1;
      return;
    }
    const std::int32_t position = ctx.addLocal(node.owner, listKind, &node);
    // Local numbers are negative: position 3 becomes -3. The limit is 32768 and not 32767 because
    // -32768 still fits 16 bits, while 32769 is reported as -32769. The position stays in 32 bits
    // until this test, since the cast below would hide the excess.
    if (position > 32768) ctx.reportNumberOverflow(node.name, -static_cast<long long>(position));
    node.id = static_cast<std::int16_t>(-position);
    return;
  }
  if (!node.owner) {
    node.id = ctx.numberDeclaration(node.name, space, 1);
    return;
  }
  // The cast relies on currentOwner() returning a phrase or a conversation; both derive from
  // CNamedNode.
  const auto& owner = static_cast<const CNamedNode&>(*node.owner);
  const auto* phrase = owner.kind == NodeKind::Phrase ? static_cast<const CPhrase*>(&owner) : nullptr;
  // A phrase inside an object goes by its qualified name, so phrases of the same name in two
  // objects keep separate keys. A flag "seen" gets "box::open~seen" in phrase open of object box,
  // and "talk~seen" in conversation talk. Only the table sees this key; the node's own name stays
  // plain.
  std::string key = phrase && phrase->qualifiedName ? phrase->qualifiedName : owner.name;
  key += '~';
  key += node.name;
  node.id = ctx.numberDeclaration(key, space, 1);
}

// Clamps the bounds (system messages 132 and 133 name the array) and numbers
// the array's block of elements.
template <class Array>
void numberArray(TreeContext& ctx, Array& array, std::int16_t lower, std::int16_t upper, std::int32_t maximum) {
  // Sums and differences of bounds are taken in 32 bits: -32768 to 32767 is 65536 elements, which
  // a 16-bit count could not hold. Equal bounds are valid and give one element.
  std::int32_t high = upper;
  if (upper < lower) {
    // Bounds 10 to 5 become 10 to 21, twelve elements, which is below both maximums, so this
    // branch needs no size check. With lower 32760 the upper bound stops at 32767 and eight
    // elements remain.
    ctx.diagnostics().issueSystem(kArrayBoundsReversed, {array.name});
    // Near the top of the 16-bit range the extra elements stop at 32767
    // rather than wrapping into a negative upper bound.
    high = std::min<std::int32_t>(lower + kReversedBoundsExtra, INT16_MAX);
  } else if (static_cast<std::int32_t>(upper) - lower + 1 > maximum) {
    ctx.diagnostics().issueSystem(kArrayTooLarge, {array.name});
    // Bounds 0 to 200 with a maximum of 111 become 0 to 110. The result is below the upper bound
    // that was passed in, so it fits 16 bits.
    high = lower + maximum - 1;
  }
  array.lowerBound = lower;
  array.upperBound = static_cast<std::int16_t>(high);
  array.room = ctx.ActiveRoom;
  // This comes after the clamping so that the block has as many numbers as the array has elements:
  // 10 to 21 asks for 12. The node's kind serves as the numbering space.
  array.id = ctx.numberDeclaration(array.name, array.kind, high - lower + 1);
}

// "room_name" inside a room, else the plain name.
template <class Declaration>
const char* fillDefinitionName(TreeContext& ctx, Declaration& node) {
  // The room is the one recorded when the node was built, so the spelling does not depend on which
  // room is active at the time of the call.
  const std::string_view roomName = ctx.roomNameByScope(node.room);
  // Outside a room the node's own name is returned and the buffer stays null.
  if (roomName.empty()) return node.name;
  std::string spelled(roomName);
  spelled += '_';
  spelled += node.name;
  // Stored once; a name that has to be cut is cut (and reported) on every call.
  if (!node.definitionNameBuffer || spelled.size() >= kDefinitionNameSize) {
    node.definitionNameBuffer = storeText(ctx, spelled, kDefinitionNameSize, "Definition name").data();
  }
  return node.definitionNameBuffer;
}

// External flags: the getter defaults to the flag's own name.
template <class External>
void setExternalTexts(TreeContext& ctx, External& node, std::optional<std::string_view> getText,
                      std::optional<std::string_view> setText, std::optional<std::string_view> includeText) {
  NodeArena& arena = ctx.arena();
  // Only an absent getter falls back to the name; one that is present but empty is copied as it
  // is.
  node.getText = arena.copyText(getText ? *getText : std::string_view(node.name));
  // Null means that the declaration gave no text, which keeps that case apart from an empty one.
  node.setText = setText ? arena.copyText(*setText) : nullptr;
  node.includeText = includeText ? arena.copyText(*includeText) : nullptr;
  node.room = ctx.ActiveRoom;
}

}  // namespace

// Constants take no number from the identifier table. The room is kept for definitionName(), which
// may run after the active room has changed.
CConst::CConst(TreeContext& ctx, std::string_view declaredName, CTreeItem* valueItem)
    : CNamedNode(ctx, NodeKind::Const, declaredName), value(valueItem), room(ctx.ActiveRoom) {}

const char* CConst::definitionName(TreeContext& ctx) { return fillDefinitionName(ctx, *this); }

CStringConst::CStringConst(TreeContext& ctx, std::string_view declaredName, CTreeItem* valueItem)
    : CNamedNode(ctx, NodeKind::StringConst, declaredName), value(valueItem), room(ctx.ActiveRoom) {}

const char* CStringConst::definitionName(TreeContext& ctx) { return fillDefinitionName(ctx, *this); }

// The initializer list leaves id and room unset; numberOwnedDeclaration() fills them, along with
// the owner.
CFlag::CFlag(TreeContext& ctx, std::string_view declaredName, CTreeItem* initial, bool owned, bool local)
    : CNamedNode(ctx, NodeKind::Flag, declaredName), initialValue(initial) {
  numberOwnedDeclaration(ctx, *this, owned, local, LocalKind::Flag, NumberingSpace::Flag);
}

const char* CFlag::definitionName(TreeContext& ctx) { return fillDefinitionName(ctx, *this); }

CStringFlag::CStringFlag(TreeContext& ctx, std::string_view declaredName, CTreeItem* initial, bool owned, bool local)
    : CNamedNode(ctx, NodeKind::StringFlag, declaredName), initialValue(initial) {
  numberOwnedDeclaration(ctx, *this, owned, local, LocalKind::StringFlag, NumberingSpace::StringFlag);
}

const char* CStringFlag::definitionName(TreeContext& ctx) { return fillDefinitionName(ctx, *this); }

// Flag arrays have the larger limit: 0 to 4999 is accepted, 0 to 5000 is cut to 4999.
CFlagArray::CFlagArray(TreeContext& ctx, std::string_view declaredName, std::int16_t lower, std::int16_t upper)
    : CNamedNode(ctx, NodeKind::FlagArray, declaredName) {
  numberArray(ctx, *this, lower, upper, kMaxFlagArrayElements);
}

const char* CFlagArray::definitionName(TreeContext& ctx) { return fillDefinitionName(ctx, *this); }

// The smaller limit applies here: 1 to 111 is accepted, 1 to 112 is cut back to 111.
CStringFlagArray::CStringFlagArray(TreeContext& ctx, std::string_view declaredName, std::int16_t lower,
                                   std::int16_t upper)
    : CNamedNode(ctx, NodeKind::StringFlagArray, declaredName) {
  numberArray(ctx, *this, lower, upper, kMaxOtherArrayElements);
}

const char* CStringFlagArray::definitionName(TreeContext& ctx) { return fillDefinitionName(ctx, *this); }

CExternFlagArray::CExternFlagArray(TreeContext& ctx, std::string_view declaredName, std::int16_t lower,
                                   std::int16_t upper)
    : CNamedNode(ctx, NodeKind::ExternFlagArray, declaredName) {
  numberArray(ctx, *this, lower, upper, kMaxOtherArrayElements);
}

const char* CExternFlagArray::definitionName(TreeContext& ctx) { return fillDefinitionName(ctx, *this); }

CExternStringFlagArray::CExternStringFlagArray(TreeContext& ctx, std::string_view declaredName, std::int16_t lower,
                                               std::int16_t upper)
    : CNamedNode(ctx, NodeKind::ExternStringFlagArray, declaredName) {
  numberArray(ctx, *this, lower, upper, kMaxOtherArrayElements);
}

const char* CExternStringFlagArray::definitionName(TreeContext& ctx) { return fillDefinitionName(ctx, *this); }

// Texts and calls are stored side by side, with no check here that only one of the two forms was
// given.
CExtFlag::CExtFlag(TreeContext& ctx, std::string_view declaredName, std::optional<std::string_view> getterText,
                   std::optional<std::string_view> setterText, std::optional<std::string_view> includeFile,
                   CTreeItem* readingCall, CTreeItem* writingCall)
    : CNamedNode(ctx, NodeKind::ExtFlag, declaredName), getCall(readingCall), setCall(writingCall) {
  id = ctx.numberDeclaration(this->name, NumberingSpace::ExtFlag, 1);
  // This call also sets the room, which the initializer list leaves out.
  setExternalTexts(ctx, *this, getterText, setterText, includeFile);
}

const char* CExtFlag::definitionName(TreeContext& ctx) { return fillDefinitionName(ctx, *this); }

CExtStringFlag::CExtStringFlag(TreeContext& ctx, std::string_view declaredName,
                               std::optional<std::string_view> getterText, std::optional<std::string_view> setterText,
                               std::optional<std::string_view> includeFile, CTreeItem* readingCall,
                               CTreeItem* writingCall)
    : CNamedNode(ctx, NodeKind::ExtStringFlag, declaredName), getCall(readingCall), setCall(writingCall) {
  id = ctx.numberDeclaration(this->name, NumberingSpace::ExtStringFlag, 1);
  setExternalTexts(ctx, *this, getterText, setterText, includeFile);
}

const char* CExtStringFlag::definitionName(TreeContext& ctx) { return fillDefinitionName(ctx, *this); }

CUserFunc::CUserFunc(TreeContext& ctx, std::string_view declaredName, std::int32_t parameters)
    : CNamedNode(ctx, NodeKind::UserFunc, declaredName), parameterCount(parameters) {
  id = ctx.numberDeclaration(this->name, NumberingSpace::UserFunc, 1);
}

CConversation::CConversation(TreeContext& ctx, std::string_view declaredName, CSequence* checkPart, CSequence* bodyPart,
                             CSequence* declarationPart)
    : CNamedNode(ctx, NodeKind::Conversation, declaredName),
      check(checkPart),
      body(bodyPart),
      declarations(declarationPart) {
  // The key is the bare name, with no room or owner in front.
  id = ctx.numberDeclaration(this->name, NumberingSpace::Conversation, 1);
}

CPhrase::CPhrase(TreeContext& ctx, std::string_view declaredName, CSequence* bodyPart, CSequence* declarationPart)
    : CNamedNode(ctx, NodeKind::Phrase, declaredName), body(bodyPart), declarations(declarationPart) {
  // The key is "box::open" for phrase open when the current owner name is box, and plain "open"
  // when there is none.
  std::string key;
  if (ctx.CurrentOwnerName) {
    key = *ctx.CurrentOwnerName;
    key += "::";
  }
  key += this->name;
  // The key is a local string, so the node needs a copy in the arena. It is set outside objects
  // too, where it equals the plain name.
  qualifiedName = ctx.arena().copyText(key);
  id = ctx.numberDeclaration(key, NumberingSpace::Phrase, 1);
}

CObject::CObject(TreeContext& ctx, std::string_view declaredName)
    : CNamedNode(ctx, NodeKind::Object, declaredName), room(ctx.ActiveRoom) {
  // The room is recorded on the node but is not part of the key.
  id = ctx.numberDeclaration(this->name, NumberingSpace::Object, 1);
}

CObjectRef::CObjectRef(TreeContext& ctx, std::string_view declaredName, bool owned, bool local)
    : CNamedNode(ctx, NodeKind::ObjectRef, declaredName) {
  numberOwnedDeclaration(ctx, *this, owned, local, LocalKind::ObjectRef, NumberingSpace::ObjectRef);
}

CListDcl::CListDcl(TreeContext& ctx, std::string_view listName, CNode* section)
    : CNode(ctx, NodeKind::ListDcl), room(ctx.ActiveRoom), roomSection(section) {
  // A list is not a CNamedNode, so it stores its own name. This must precede the numbering, which
  // uses the stored and possibly shortened name as its key.
  name = storeText(ctx, listName, kLongNameSize, "List name").data();
  id = ctx.numberDeclaration(name, NumberingSpace::List, 1);
  // The same name is numbered in a second space, so the two numbers are independent. An ordinary
  // list keeps 0 here.
  if (roomSection) roomListId = ctx.numberDeclaration(name, NumberingSpace::RoomNumber, 1);
}

}  // namespace varn
