// Nodes that hold statement sequences: the INITIAL and ERROR blocks, sections
// (also the section of every room), and the compound statements IF, SWITCH,
// WHEN and FOR.
#pragma once

#include <cstdint>
#include <string_view>

#include "compiler/tree/nodes.h"

namespace varn {

class CInitial : public CNode {
 public:
  CInitial(TreeContext& ctx, CSequence* body);
  VARN_TREE_OPERATIONS

  CSequence* body;
};

class CError : public CNode {
 public:
  CError(TreeContext& ctx, CSequence* body);
  VARN_TREE_OPERATIONS

  CSequence* body;
};

class CSection : public CNamedNode {
 public:
  CSection(TreeContext& ctx, CSequence* check, CSequence* body, std::string_view name);
  VARN_TREE_OPERATIONS

  CSequence* check;
  CSequence* body;
  CSequence* movedDeclarations = nullptr;  // filled by restructuring
  std::int32_t roomScope = 0;  // the room's scope for the section of a room
};

class CIf : public CNode {
 public:
  CIf(TreeContext& ctx, CTreeItem* condition, CSequence* thenPart, CSequence* elsePart);
  VARN_TREE_OPERATIONS

  CTreeItem* condition;
  CSequence* thenPart;
  CSequence* elsePart;  // possibly empty, never null
};

class CSwitch : public CNode {
 public:
  CSwitch(TreeContext& ctx, CTreeItem* selector, CSequence* cases, CSequence* elsePart);
  VARN_TREE_OPERATIONS

  CTreeItem* selector;
  CSequence* cases;  // of CWhen
  CSequence* elsePart;
};

class CWhen : public CNode {
 public:
  CWhen(TreeContext& ctx, CSequence* values, CSequence* body);
  VARN_TREE_OPERATIONS

  CSequence* values;  // values and CRanges
  CSequence* body;
};

class CFor : public CNode {
 public:
  CFor(TreeContext& ctx, CNode* variable, CTreeItem* initialValue, CTreeItem* condition, CSequence* step,
       CSequence* body);
  VARN_TREE_OPERATIONS

  CNode* variable;  // optional
  CTreeItem* initialValue;  // optional
  CTreeItem* condition;
  CSequence* step;
  CSequence* body;
};

}  // namespace varn
