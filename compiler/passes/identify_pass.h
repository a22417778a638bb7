// Identification: the pass that replaces every identifier by the declaration
// it names and checks assignments, list elements, references and call
// arguments. This header holds the pass's state and the shared steps every
// class's identify uses (the child rule, resolve, attribute access on rooms,
// the checks). The tree builder needs one piece of it while the script is
// still being parsed: attribute mode, under which the condition of a ROOM
// CHECK is identified as it is read (a bare name there is an attribute of the
// room being checked, "this").
#pragma once

#include <string>

#include "compiler/tree/nodes.h"
#include "compiler/tree/pointer_set.h"

namespace varn {

class CIdent;
class CSequence;

class IdentifyPass {
 public:
  explicit IdentifyPass(TreeContext& treeContext) : tree(treeContext) {}
  IdentifyPass(const IdentifyPass&) = delete;
  IdentifyPass& operator=(const IdentifyPass&) = delete;

  TreeContext& tree;
  // While set, every identifier other than "this" is read as an attribute of
  // "this". Set only inside identifyInAttributeMode.
  bool attributeMode = false;

  // --- identifying children ---
  // The child rule: a CIdent (kind 21, not a CSpecialIdent) is resolved with
  // an undeclared name reported; anything else identifies itself. A null
  // field is left alone.
  void child(CTreeItem*& field);
  void child(CNode*& field);
  // A child identified directly: a bare CIdent here stays as it is.
  void direct(CTreeItem*& field);
  void direct(CSequence*& field);
  // An identifier is resolved with an undeclared name reported, without the
  // kind test of the child rule; any other node identifies itself.
  void resolveOrIdentify(CTreeItem*& field);

  // The replacement of an identifier: a new attribute read of "this" in
  // attribute mode, else the declaration the name finds in the identifier's
  // room. An undeclared CIdent gives null, or with report, error 2 and an
  // implicit flag that later uses of the name find.
  CTreeItem* resolve(CIdent& identifier, bool report);
  // What the bare name a constant's value still is denotes (the constant's
  // declaration has not been identified yet).
  CTreeItem* resolveConstantName(CIdent& value, bool report);

  // Attribute access on rooms for the object of an attribute read or write or
  // a method call: the room's own declaration of `member` when the object
  // names a room that declares it (the caller then replaces its node), else
  // null after the object has been replaced as usual.
  CTreeItem* roomMember(CTreeItem*& object, const char* member);

  // --- checks ---
  // Error 30 unless a value of the value's kind may be assigned to the target.
  void checkAssignment(const CNode& assignment, CTreeItem* target, CTreeItem* value);
  // Error 32 when the element is an object or a list itself.
  void checkListElement(const CNode& statement, CTreeItem* list, CTreeItem* element);
  // Error 33 unless the target can be referenced.
  void checkReference(const CNode& reference, CTreeItem* target);
  // Warning 36 for a user function called with another number of arguments,
  // and an error for a callee that cannot be called at all.
  void checkCall(const CNode& call, CNode* callee, CSequence* arguments);
  // An error for a method that is no user function, conversation or phrase.
  void checkMethod(const CNode& statement, CTreeItem* function);
  // For a change-internals target that is neither a conversation nor a
  // phrase: an error, unless the target is an implicit flag (its name has
  // already been reported as undeclared).
  void reportNotABlock(const CNode& statement, CNode& target);

  // True once for each node: guards the declarations that are reachable from
  // many places of the graph (and from their own initial values).
  bool firstVisit(const CNode& node) { return identified_.insert(&node); }
  bool isImplicit(const CNode* node) const { return node && implicitFlags_.contains(node); }
  // True the first time a finding is reported on node: a value the tree
  // shares (a flag's initial value is also the value of its initial
  // assignment) is identified from each place, but reported once.
  bool firstReport(const CNode& node) { return reported_.insert(&node); }

 private:
  // Flat sets: identified_ takes in every declaration the pass reaches.
  PointerSet<CNode> implicitFlags_;
  PointerSet<CNode> reported_;
  PointerSet<CIdent> constantNames_;  // being resolved, against cycles
  PointerSet<CNode> identified_;
};

// The target declarations a change-internals statement sets for the time its
// operands are identified; what was set before comes back afterwards.
class TargetDeclarationsScope {
 public:
  TargetDeclarationsScope(TreeContext& tree, CSequence* declarations);
  ~TargetDeclarationsScope();
  TargetDeclarationsScope(const TargetDeclarationsScope&) = delete;
  TargetDeclarationsScope& operator=(const TargetDeclarationsScope&) = delete;

 private:
  TreeContext& tree_;
  CSequence* outer_;
};

// Gives a node the pass makes the positions of the node it stands for.
void takePosition(CNode& made, const CNode& from);

// How messages name a node: its name, or for a node without one (a slice, a
// number, an expression) what the script wrote or the node's display name.
std::string nameForMessage(const CTreeItem* item);

// Identifies item with attribute mode set and returns what takes its place.
CTreeItem* identifyInAttributeMode(IdentifyPass& pass, CTreeItem* item);

// Identifies the three roots, ProgramTree, ExternReadTree and
// ExternWriteTree, in this order; each result replaces its root.
void identifyProgram(TreeContext& tree);

}  // namespace varn
