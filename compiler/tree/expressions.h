// Expression and condition nodes: identifiers, numbers, strings, arithmetic,
// comparisons, array elements, attributes, events and type tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "compiler/tree/nodes.h"

namespace varn {

// The absent initial value of a flag or string flag, and the empty statement.
class CSkip : public CNode {
 public:
  explicit CSkip(TreeContext& ctx);
  VARN_TREE_OPERATIONS
};

class CIdent : public CNamedNode {
 public:
  CIdent(TreeContext& ctx, std::string_view name);
  VARN_TREE_OPERATIONS

  std::int32_t room;

 protected:
  CIdent(TreeContext& ctx, std::int16_t kind, std::string_view name);
};

// An attribute of the room a room condition tests. Shares print, identify and
// simplify with CIdent.
class CSpecialIdent : public CIdent {
 public:
  CSpecialIdent(TreeContext& ctx, std::string_view name);
  void generate(CodeGenerator& generator) override;
};

class CInteg : public CNode {
 public:
  CInteg(TreeContext& ctx, std::int32_t value);
  VARN_TREE_OPERATIONS

  std::int32_t value;
};

class CMul : public CNode {
 public:
  CMul(TreeContext& ctx, CTreeItem* left, CTreeItem* right);
  VARN_TREE_OPERATIONS

  CTreeItem* left;
  CTreeItem* right;
};

class CDiv : public CNode {
 public:
  CDiv(TreeContext& ctx, CTreeItem* left, CTreeItem* right);
  VARN_TREE_OPERATIONS

  CTreeItem* left;
  CTreeItem* right;
};

class CAdd : public CNode {
 public:
  CAdd(TreeContext& ctx, CTreeItem* left, CTreeItem* right);
  VARN_TREE_OPERATIONS

  CTreeItem* left;
  CTreeItem* right;
};

class CSub : public CNode {
 public:
  CSub(TreeContext& ctx, CTreeItem* left, CTreeItem* right);
  VARN_TREE_OPERATIONS

  CTreeItem* left;
  CTreeItem* right;
};

// A string literal. With decode, `literal` is the lexer's text with its quotes
// and escape pairs: the quotes are dropped, escape pairs become their bytes,
// runs of blanks and line breaks become one blank, "\\" becomes "\". Without
// decode the text is taken as it stands.
class CString : public CNode {
 public:
  CString(TreeContext& ctx, std::string_view literal, bool decode);
  VARN_TREE_OPERATIONS

  std::string_view textView() const { return {text, static_cast<std::size_t>(length)}; }

  char* text;  // arena-owned; generation writes a scrambled copy and leaves it as it is
  std::int16_t length;
  std::uint8_t scrambled = 0;  // set once generation has scrambled `text`
  std::int32_t stringId;  // the text's number in the string table, or -1
};

// The decoding CString applies with decode set, to the text between the quotes.
std::string decodeStringLiteral(std::string_view inner);

class CConcat : public CNode {
 public:
  CConcat(TreeContext& ctx, CTreeItem* left, CTreeItem* right);
  VARN_TREE_OPERATIONS

  CTreeItem* left;
  CTreeItem* right;
};

class CAnd : public CNode {
 public:
  CAnd(TreeContext& ctx, CTreeItem* left, CTreeItem* right);
  VARN_TREE_OPERATIONS

  CTreeItem* left;
  CTreeItem* right;
};

class COr : public CNode {
 public:
  COr(TreeContext& ctx, CTreeItem* left, CTreeItem* right);
  VARN_TREE_OPERATIONS

  CTreeItem* left;
  CTreeItem* right;
};

class CNot : public CNode {
 public:
  CNot(TreeContext& ctx, CTreeItem* operand);
  VARN_TREE_OPERATIONS

  CTreeItem* operand;
};

class CEqual : public CNode {
 public:
  CEqual(TreeContext& ctx, CTreeItem* left, CTreeItem* right);
  VARN_TREE_OPERATIONS

  CTreeItem* left;
  CTreeItem* right;
};

class CGreater : public CNode {
 public:
  CGreater(TreeContext& ctx, CTreeItem* left, CTreeItem* right);
  VARN_TREE_OPERATIONS

  CTreeItem* left;
  CTreeItem* right;
};

class CLess : public CNode {
 public:
  CLess(TreeContext& ctx, CTreeItem* left, CTreeItem* right);
  VARN_TREE_OPERATIONS

  CTreeItem* left;
  CTreeItem* right;
};

class CIn : public CNode {
 public:
  CIn(TreeContext& ctx, CTreeItem* value, CSequence* set);
  VARN_TREE_OPERATIONS

  CTreeItem* value;
  CSequence* set;  // values and CRanges
};

class CRange : public CNode {
 public:
  CRange(TreeContext& ctx, CTreeItem* low, CTreeItem* high);
  VARN_TREE_OPERATIONS

  CTreeItem* low;
  CTreeItem* high;
};

// An element of a flag array or external flag array.
class CSlice : public CNode {
 public:
  CSlice(TreeContext& ctx, CNode* array, CTreeItem* index);
  VARN_TREE_OPERATIONS

  CNode* array;
  CTreeItem* index;
};

// An element of a string flag array or external string flag array.
class CStringSlice : public CNode {
 public:
  CStringSlice(TreeContext& ctx, CNode* array, CTreeItem* index);
  VARN_TREE_OPERATIONS

  CNode* array;
  CTreeItem* index;
};

// An event, named ("\"greet\"", "T", "T3") or computed from an expression.
class CEvent : public CNode {
 public:
  CEvent(TreeContext& ctx, std::string_view name);
  CEvent(TreeContext& ctx, CTreeItem* expression);
  VARN_TREE_OPERATIONS

  const char* name;
  CTreeItem* expression;  // null for a named event
};

class CGetAttribute : public CNode {
 public:
  CGetAttribute(TreeContext& ctx, CTreeItem* object, std::string_view attribute);
  VARN_TREE_OPERATIONS

  CTreeItem* object;
  const char* attribute;
};

class CHasAttribute : public CNode {
 public:
  CHasAttribute(TreeContext& ctx, CTreeItem* object, std::string_view attribute);
  VARN_TREE_OPERATIONS

  CTreeItem* object;
  const char* attribute;
};

class CRef : public CNode {
 public:
  CRef(TreeContext& ctx, CTreeItem* target);
  VARN_TREE_OPERATIONS

  CTreeItem* target;
};

// IS value INT/FLAG (3), STRING (5), OBJECT (61), LIST (74).
class CIs : public CNode {
 public:
  CIs(TreeContext& ctx, CTreeItem* operand, std::int32_t testType);
  VARN_TREE_OPERATIONS

  CTreeItem* operand;
  std::int32_t testType;
};

class CRoomGetAttribute : public CNode {
 public:
  CRoomGetAttribute(TreeContext& ctx, CTreeItem* room, std::string_view attribute);
  VARN_TREE_OPERATIONS

  CTreeItem* room;  // a CEvaluateRoomName or a room expression
  const char* attribute;
};

class CEvaluateRoomName : public CNode {
 public:
  CEvaluateRoomName(TreeContext& ctx, CTreeItem* operand);
  VARN_TREE_OPERATIONS

  CTreeItem* operand;
};

}  // namespace varn
