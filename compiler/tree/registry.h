// The declaration registry: scoped lists of the declaration nodes the parser
// actions build, searched by name. Each list is a chain of cells, the newest
// first; a cell is visible from room r when its room is 0 or r.
#pragma once

#include <cstdint>

namespace varn {

class CNode;

struct DeclCell {
  std::int32_t room = 0;  // ActiveRoom when the cell was made (0 in local lists)
  CNode* node = nullptr;
  DeclCell* next = nullptr;
};

// Which local list of a phrase or conversation: the codes addLocal takes.
enum class LocalKind { StringFlag = 0, Flag = 1, ObjectRef = 2 };

// The three local declaration lists of a phrase or conversation, in this order.
struct LocalLists {
  DeclCell* localFlags = nullptr;
  DeclCell* localStringFlags = nullptr;
  DeclCell* localObjectRefs = nullptr;

  DeclCell*& of(LocalKind kind) {
    switch (kind) {
      case LocalKind::StringFlag: return localStringFlags;
      case LocalKind::Flag: return localFlags;
      case LocalKind::ObjectRef: break;
    }
    return localObjectRefs;
  }
};

struct DeclarationRegistry {
  DeclCell* Consts = nullptr;
  DeclCell* StringConsts = nullptr;
  DeclCell* Flags = nullptr;  // flags and external flags
  DeclCell* StringFlags = nullptr;  // string flags and external string flags
  DeclCell* FlagArrays = nullptr;  // flag arrays and external flag arrays
  DeclCell* StringFlagArrays = nullptr;  // string flag arrays and external string flag arrays
  DeclCell* Lists = nullptr;  // lists, the list of every room included
  DeclCell* Objects = nullptr;
  DeclCell* ObjectRefs = nullptr;
  DeclCell* Phrases = nullptr;  // phrases and choices
  DeclCell* Conversations = nullptr;
  DeclCell* UserFuncs = nullptr;
  DeclCell* RoomSections = nullptr;  // the section of every room
};

}  // namespace varn
