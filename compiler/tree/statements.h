// Statement nodes: assignments, calls, dialogue statements, objects and their
// attributes and methods, events and event handlers, rooms. The statements
// without operands are plain CNodes (see node_kinds.def).
#pragma once

#include <cstdint>
#include <string_view>

#include "compiler/tree/nodes.h"

namespace varn {

class CReturn : public CNode {
 public:
  CReturn(TreeContext& ctx, CTreeItem* value);
  VARN_TREE_OPERATIONS

  CTreeItem* value;
};

// CHINT OF target (arguments): sets the parameters of a conversation or phrase.
class CChInt : public CNode {
 public:
  CChInt(TreeContext& ctx, CNode* target, CSequence* arguments);
  VARN_TREE_OPERATIONS

  CNode* target;
  CSequence* arguments;
};

// member OF target = value.
class CSimpleChInt : public CNode {
 public:
  CSimpleChInt(TreeContext& ctx, CNode* target, CTreeItem* member, CTreeItem* value);
  VARN_TREE_OPERATIONS

  CNode* target;
  CTreeItem* member;
  CTreeItem* value;
};

class CPrintPhrase : public CNode {
 public:
  CPrintPhrase(TreeContext& ctx, CTreeItem* text);
  VARN_TREE_OPERATIONS

  CTreeItem* text;
};

class CUserCh : public CNode {
 public:
  CUserCh(TreeContext& ctx, CTreeItem* text, CTreeItem* value);
  VARN_TREE_OPERATIONS

  CTreeItem* text;
  CTreeItem* value;
};

// `id` is the running number of SOLVE statements in this compilation, from 0.
class CSolve : public CNode {
 public:
  CSolve(TreeContext& ctx, CTreeItem* first, CTreeItem* second);
  VARN_TREE_OPERATIONS

  CTreeItem* first;
  CTreeItem* second;  // optional
  std::int16_t id;
};

class CAssing : public CNode {
 public:
  CAssing(TreeContext& ctx, CTreeItem* target, CTreeItem* value);
  VARN_TREE_OPERATIONS

  CTreeItem* target;
  CTreeItem* value;
};

class CCall : public CNode {
 public:
  CCall(TreeContext& ctx, CNode* callee, CSequence* arguments, std::int32_t callMode);
  VARN_TREE_OPERATIONS

  CNode* callee;  // a CUserFunc, CPhrase or CConversation after identification
  CSequence* arguments;
  std::int32_t callMode;  // 1 for CALL ONCE
};

class CChoiceInfo : public CNode {
 public:
  CChoiceInfo(TreeContext& ctx, CTreeItem* text);
  VARN_TREE_OPERATIONS

  CTreeItem* text;
};

class CAddAttribute : public CNode {
 public:
  CAddAttribute(TreeContext& ctx, CTreeItem* object, CTreeItem* value, std::string_view attribute,
                std::int16_t attributeType);
  VARN_TREE_OPERATIONS

  CTreeItem* object;
  CTreeItem* value;
  const char* attribute;  // at most kShortAttributeSize - 1 characters
  std::int16_t attributeType;  // 0 number, 1 string, 2 reference
};

class CSetAttribute : public CNode {
 public:
  CSetAttribute(TreeContext& ctx, CTreeItem* object, CTreeItem* value, std::string_view attribute);
  VARN_TREE_OPERATIONS

  CTreeItem* object;
  CTreeItem* value;
  const char* attribute;
};

class CDelAttribute : public CNode {
 public:
  CDelAttribute(TreeContext& ctx, CTreeItem* object, std::string_view attribute);
  VARN_TREE_OPERATIONS

  CTreeItem* object;
  const char* attribute;
};

class CCopyObject : public CNode {
 public:
  CCopyObject(TreeContext& ctx, CTreeItem* destination, CTreeItem* source);
  VARN_TREE_OPERATIONS

  CTreeItem* destination;
  CTreeItem* source;
};

class CDisable : public CNode {
 public:
  CDisable(TreeContext& ctx, CTreeItem* conversation);
  VARN_TREE_OPERATIONS

  CTreeItem* conversation;
};

class CEnable : public CNode {
 public:
  CEnable(TreeContext& ctx, CTreeItem* conversation);
  VARN_TREE_OPERATIONS

  CTreeItem* conversation;
};

class CThrow : public CNode {
 public:
  CThrow(TreeContext& ctx, CTreeItem* event);
  VARN_TREE_OPERATIONS

  CTreeItem* event;
};

// ON EVENT event action [ONCE] [ALWAYS] [LAZY] [TILL n TIMES] [INDEX (i)].
// id = always + 2 * lazy + 4 * n, n the running number of event handlers
// (from 1), negated unless once is set.
class COnEvent : public CNode {
 public:
  COnEvent(TreeContext& ctx, CTreeItem* event, CTreeItem* action, bool once, bool always, bool lazy, std::int32_t count,
           CTreeItem* index);
  VARN_TREE_OPERATIONS

  CTreeItem* event;
  CTreeItem* action;
  CNode* count;  // a CInteg holding the repeat count
  std::int16_t id;
  CTreeItem* index;  // optional
};

class CAddMethod : public CNode {
 public:
  CAddMethod(TreeContext& ctx, CTreeItem* object, CTreeItem* function, std::string_view method);
  VARN_TREE_OPERATIONS

  CTreeItem* object;
  CTreeItem* function;
  const char* method;
};

class CDelMethod : public CNode {
 public:
  CDelMethod(TreeContext& ctx, CTreeItem* object, std::string_view method);
  VARN_TREE_OPERATIONS

  CTreeItem* object;
  const char* method;
};

class CCallMethod : public CNode {
 public:
  CCallMethod(TreeContext& ctx, CTreeItem* object, CSequence* arguments, std::int32_t callMode,
              std::string_view method);
  VARN_TREE_OPERATIONS

  CTreeItem* object;
  CSequence* arguments;
  std::int32_t callMode;  // 1 for CALLM ONCE
  const char* method;
};

class CCopyMethod : public CNode {
 public:
  CCopyMethod(TreeContext& ctx, CTreeItem* object, CTreeItem* source, std::string_view method,
              std::string_view copyName);
  VARN_TREE_OPERATIONS

  CTreeItem* object;
  CTreeItem* source;
  const char* method;  // both at most kShortAttributeSize - 1 characters
  const char* copyName;
};

// ENTER room: the room's name is the node's name.
class CEnterRoom : public CNamedNode {
 public:
  CEnterRoom(TreeContext& ctx, std::string_view name);
  VARN_TREE_OPERATIONS
};

// ROOM CHECK (condition) CALL roomName.
class CRoomCheck : public CNode {
 public:
  CRoomCheck(TreeContext& ctx, CTreeItem* condition, std::string_view roomName);
  VARN_TREE_OPERATIONS

  const char* roomName;  // arena-owned copy
  CTreeItem* condition;
};

class CRoomSetAttribute : public CNode {
 public:
  CRoomSetAttribute(TreeContext& ctx, CTreeItem* room, std::string_view attribute, CTreeItem* value);
  VARN_TREE_OPERATIONS

  CTreeItem* room;
  const char* attribute;
  CTreeItem* value;
};

class CClearEvent : public CNode {
 public:
  CClearEvent(TreeContext& ctx, CTreeItem* event);
  VARN_TREE_OPERATIONS

  CTreeItem* event;
};

}  // namespace varn
