// The state identification carries while it walks the tree. The tree builder
// needs one piece of it while the script is still being parsed: attribute
// mode, under which the condition of a ROOM CHECK is identified as it is read
// (a bare name there is an attribute of the room being checked, "this").
#pragma once

#include "compiler/tree/nodes.h"

namespace varn {

class IdentifyPass {
 public:
  explicit IdentifyPass(TreeContext& treeContext) : tree(treeContext) {}
  IdentifyPass(const IdentifyPass&) = delete;
  IdentifyPass& operator=(const IdentifyPass&) = delete;

  TreeContext& tree;
  // While set, every identifier other than "this" is read as an attribute of
  // "this". Set only inside identifyInAttributeMode.
  bool attributeMode = false;
};

// Identifies item with attribute mode set and returns what takes its place.
inline CTreeItem* identifyInAttributeMode(IdentifyPass& pass, CTreeItem* item) {
  if (!item) return nullptr;
  pass.attributeMode = true;
  CTreeItem* replacement = item->identify(pass);
  pass.attributeMode = false;
  return replacement;
}

}  // namespace varn
