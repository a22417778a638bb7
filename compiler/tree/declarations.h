// Declaration nodes: constants, flags, arrays, external flags, user
// functions, conversations, phrases, objects, object references and lists.
// The numbered ones take their number from the identifier table when they are
// constructed, so a name keeps its number from one compilation to the next.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "compiler/tree/nodes.h"
#include "compiler/tree/registry.h"

namespace varn {

// Largest element counts of the arrays.
inline constexpr std::int32_t kMaxFlagArrayElements = 5000;
inline constexpr std::int32_t kMaxOtherArrayElements = 111;  // string, external and external string arrays
// Bounds an array with reversed bounds gets: lower .. lower + 11.
inline constexpr std::int32_t kReversedBoundsExtra = 11;

// System messages for bad array bounds; their texts come from the error file.
inline constexpr int kArrayBoundsReversed = 132;
inline constexpr int kArrayTooLarge = 133;

class CConst : public CNamedNode {
 public:
  CConst(TreeContext& ctx, std::string_view name, CTreeItem* value);
  VARN_TREE_OPERATIONS
  // The name as the definitions header spells it: "room_name" inside a room.
  const char* definitionName(TreeContext& ctx);

  CTreeItem* value;
  std::int32_t room;
  const char* definitionNameBuffer = nullptr;  // filled by definitionName()
};

class CStringConst : public CNamedNode {
 public:
  CStringConst(TreeContext& ctx, std::string_view name, CTreeItem* value);
  VARN_TREE_OPERATIONS
  const char* definitionName(TreeContext& ctx);

  CTreeItem* value;
  std::int32_t room;
  const char* definitionNameBuffer = nullptr;  // filled by definitionName()
};

// owned: declared as a parameter or internal or local declaration of the
// phrase or conversation being parsed; local: a LOCAL declaration, numbered
// by its owner's local list instead of the identifier table.
class CFlag : public CNamedNode {
 public:
  CFlag(TreeContext& ctx, std::string_view name, CTreeItem* initialValue, bool owned, bool local);
  VARN_TREE_OPERATIONS
  const char* definitionName(TreeContext& ctx);

  // id and room share a word.
  std::int16_t id;
  std::int32_t room;
  CTreeItem* initialValue;  // a CSkip when the declaration gives none
  const char* definitionNameBuffer = nullptr;  // filled by definitionName()
  CNode* owner = nullptr;
};

class CStringFlag : public CNamedNode {
 public:
  CStringFlag(TreeContext& ctx, std::string_view name, CTreeItem* initialValue, bool owned, bool local);
  VARN_TREE_OPERATIONS
  const char* definitionName(TreeContext& ctx);

  std::int16_t id;
  std::int32_t room;
  CTreeItem* initialValue;
  const char* definitionNameBuffer = nullptr;  // filled by definitionName()
  CNode* owner = nullptr;
};

// The four array classes check their bounds before numbering: reversed bounds
// (system message 132) become lower .. lower + 11, too many elements (133)
// are cut to the maximum. `id` is the number of the element at lowerBound.
class CFlagArray : public CNamedNode {
 public:
  CFlagArray(TreeContext& ctx, std::string_view name, std::int16_t lowerBound, std::int16_t upperBound);
  VARN_TREE_OPERATIONS
  const char* definitionName(TreeContext& ctx);

  std::int16_t lowerBound;
  std::int16_t upperBound;
  std::int16_t id;
  std::int32_t room;
  const char* definitionNameBuffer = nullptr;  // filled by definitionName()
};

class CStringFlagArray : public CNamedNode {
 public:
  CStringFlagArray(TreeContext& ctx, std::string_view name, std::int16_t lowerBound, std::int16_t upperBound);
  VARN_TREE_OPERATIONS
  const char* definitionName(TreeContext& ctx);

  std::int16_t lowerBound;
  std::int16_t upperBound;
  std::int16_t id;
  std::int32_t room;
  const char* definitionNameBuffer = nullptr;  // filled by definitionName()
};

class CExternFlagArray : public CNamedNode {
 public:
  CExternFlagArray(TreeContext& ctx, std::string_view name, std::int16_t lowerBound, std::int16_t upperBound);
  VARN_TREE_OPERATIONS
  const char* definitionName(TreeContext& ctx);

  std::int16_t lowerBound;
  std::int16_t upperBound;
  std::int16_t id;
  std::int32_t room;
  const char* definitionNameBuffer = nullptr;  // filled by definitionName()
};

class CExternStringFlagArray : public CNamedNode {
 public:
  CExternStringFlagArray(TreeContext& ctx, std::string_view name, std::int16_t lowerBound, std::int16_t upperBound);
  VARN_TREE_OPERATIONS
  const char* definitionName(TreeContext& ctx);

  std::int16_t lowerBound;
  std::int16_t upperBound;
  std::int16_t id;
  std::int32_t room;
  const char* definitionNameBuffer = nullptr;  // filled by definitionName()
};

// An external flag: the game's own variable, read through getText (a C++
// expression; the flag's name when the declaration gives none) and written
// back through setText (a format with one "%s"), or bound to two calls.
class CExtFlag : public CNamedNode {
 public:
  CExtFlag(TreeContext& ctx, std::string_view name, std::optional<std::string_view> getText,
           std::optional<std::string_view> setText, std::optional<std::string_view> includeText, CTreeItem* getCall,
           CTreeItem* setCall);
  VARN_TREE_OPERATIONS
  const char* definitionName(TreeContext& ctx);

  // id and room share a word.
  std::int16_t id;
  std::int32_t room;
  const char* getText;  // arena-owned, never null
  const char* setText;  // arena-owned, may be null
  const char* includeText;  // arena-owned, may be null
  CTreeItem* getCall;
  CTreeItem* setCall;
  const char* definitionNameBuffer = nullptr;  // filled by definitionName()
};

class CExtStringFlag : public CNamedNode {
 public:
  CExtStringFlag(TreeContext& ctx, std::string_view name, std::optional<std::string_view> getText,
                 std::optional<std::string_view> setText, std::optional<std::string_view> includeText,
                 CTreeItem* getCall, CTreeItem* setCall);
  VARN_TREE_OPERATIONS
  const char* definitionName(TreeContext& ctx);

  std::int16_t id;
  std::int32_t room;
  const char* getText;
  const char* setText;
  const char* includeText;
  CTreeItem* getCall;
  CTreeItem* setCall;
  const char* definitionNameBuffer = nullptr;  // filled by definitionName()
};

// The name is already qualified ("box::f") inside an object.
class CUserFunc : public CNamedNode {
 public:
  CUserFunc(TreeContext& ctx, std::string_view name, std::int32_t parameterCount);
  VARN_TREE_OPERATIONS

  std::int16_t id;
  std::int32_t parameterCount;
};

class CConversation : public CNamedNode {
 public:
  CConversation(TreeContext& ctx, std::string_view name, CSequence* check, CSequence* body, CSequence* declarations);
  VARN_TREE_OPERATIONS

  CSequence* check;  // the check condition; empty if none
  CSequence* body;
  CSequence* declarations;  // internal declarations
  std::int16_t id;
  LocalLists locals;  // newest first
};

// A phrase or a choice. Inside an object its key is "object::name", kept in
// qualifiedName; the tree builder later writes it over `name` too.
class CPhrase : public CNamedNode {
 public:
  CPhrase(TreeContext& ctx, std::string_view name, CSequence* body, CSequence* declarations);
  VARN_TREE_OPERATIONS

  CSequence* body;
  CSequence* declarations;  // internal declarations and the parameters
  std::int16_t id;
  LocalLists locals;
  // Arena-owned, so it lives exactly as long as the node. Only phrases have
  // one, so it is theirs rather than every named node's.
  const char* qualifiedName = nullptr;
};

class CObject : public CNamedNode {
 public:
  CObject(TreeContext& ctx, std::string_view name);
  VARN_TREE_OPERATIONS

  std::int16_t id;
  std::int32_t room;
};

class CObjectRef : public CNamedNode {
 public:
  CObjectRef(TreeContext& ctx, std::string_view name, bool owned, bool local);
  VARN_TREE_OPERATIONS

  std::int16_t id;
  std::int32_t room;
  CNode* owner = nullptr;
};

// A list, or (with roomSection set) the list that stands for a room, which is
// numbered a second time in the room-number space into roomListId.
class CListDcl : public CNode {
 public:
  CListDcl(TreeContext& ctx, std::string_view name, CNode* roomSection);
  VARN_TREE_OPERATIONS

  const char* name;
  // The numbers and the room share a word.
  std::int16_t id;
  std::int16_t roomListId = 0;
  std::int32_t room;
  CNode* roomSection;
};

}  // namespace varn
