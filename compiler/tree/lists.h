// List statements and list queries. `list` is the path that names the list;
// the ...Mode and `all` integers tell which keyword form was written.
#pragma once

#include <cstdint>

#include "compiler/tree/nodes.h"

namespace varn {

// REPLACE [ALL] old BY new.
class CListReplace : public CNode {
 public:
  CListReplace(TreeContext& ctx, CTreeItem* listPath, CTreeItem* oldElement, CTreeItem* newElement,
               std::int32_t replaceAll);
  VARN_TREE_OPERATIONS

  CTreeItem* list;
  CTreeItem* oldItem;
  CTreeItem* newItem;
  std::int32_t all;
};

// ITER [INT|STRING] CALL f: iterMode 1 with INT or STRING.
class CListIter : public CNode {
 public:
  CListIter(TreeContext& ctx, CTreeItem* listPath, CTreeItem* call, std::int32_t mode);
  VARN_TREE_OPERATIONS

  CTreeItem* list;
  CTreeItem* callee;
  std::int32_t iterMode;
};

class CListRewind : public CNode {
 public:
  CListRewind(TreeContext& ctx, CTreeItem* listPath);
  VARN_TREE_OPERATIONS

  CTreeItem* list;
};

// SET element AT position.
class CListSet : public CNode {
 public:
  CListSet(TreeContext& ctx, CTreeItem* listPath, CTreeItem* value, CTreeItem* at);
  VARN_TREE_OPERATIONS

  CTreeItem* list;
  CTreeItem* element;
  CTreeItem* position;
};

// ADD HEAD (0), ADD NEXT (1), AT position ADD (2).
class CListAdd : public CNode {
 public:
  CListAdd(TreeContext& ctx, CTreeItem* listPath, CTreeItem* value, CTreeItem* at, std::int32_t mode);
  VARN_TREE_OPERATIONS

  CTreeItem* list;
  CTreeItem* element;
  CTreeItem* position;  // optional
  std::int32_t addMode;
};

// DELETE HEAD (0), LAST (1), AT position (2), ALL item (3), ONE item (4).
class CListDelete : public CNode {
 public:
  CListDelete(TreeContext& ctx, CTreeItem* listPath, CTreeItem* what, std::int32_t mode);
  VARN_TREE_OPERATIONS

  CTreeItem* list;
  CTreeItem* operand;  // optional
  std::int32_t deleteMode;
};

class CListEnd : public CNode {
 public:
  CListEnd(TreeContext& ctx, CTreeItem* listPath);
  VARN_TREE_OPERATIONS

  CTreeItem* list;
};

class CListGet : public CNode {
 public:
  CListGet(TreeContext& ctx, CTreeItem* listPath, CTreeItem* at);
  VARN_TREE_OPERATIONS

  CTreeItem* list;
  CTreeItem* position;
};

class CListGetIndex : public CNode {
 public:
  CListGetIndex(TreeContext& ctx, CTreeItem* listPath, CTreeItem* value);
  VARN_TREE_OPERATIONS

  CTreeItem* list;
  CTreeItem* element;
};

class CListGetNext : public CNode {
 public:
  CListGetNext(TreeContext& ctx, CTreeItem* listPath);
  VARN_TREE_OPERATIONS

  CTreeItem* list;
};

class CListCheckNext : public CNode {
 public:
  CListCheckNext(TreeContext& ctx, CTreeItem* listPath);
  VARN_TREE_OPERATIONS

  CTreeItem* list;
};

class CListGetCount : public CNode {
 public:
  CListGetCount(TreeContext& ctx, CTreeItem* listPath);
  VARN_TREE_OPERATIONS

  CTreeItem* list;
};

class CListClear : public CNode {
 public:
  CListClear(TreeContext& ctx, CTreeItem* listPath);
  VARN_TREE_OPERATIONS

  CTreeItem* list;
};

}  // namespace varn
