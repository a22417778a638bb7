// The shared steps of identification: the child rule, resolve with its
// implicit flags, attribute access on rooms, the four checks and the checks
// of what can be called, and the walk over the three roots.
#include "compiler/passes/identify_pass.h"

#include <cstring>
#include <stdexcept>
#include <string_view>

#include "compiler/tree/tree.h"

namespace varn {
namespace {

// Script messages of this pass.
constexpr int kUndeclaredIdentifier = 2;
constexpr int kIncorrectAssignment = 30;
constexpr int kObjectIntoList = 32;
constexpr int kInvalidReference = 33;
constexpr int kWrongParameterCount = 36;

// Texts of the faults that have no script message of their own: the compiled
// files have no encoding for such a callee, method or target.
constexpr std::string_view kNotCallable =
    "Cannot call (%s)%s: only a user function, conversation or phrase can be called";
constexpr std::string_view kNotAMethod =
    "Cannot add (%s)%s as a method: only a user function, conversation or phrase can be one";
constexpr std::string_view kNotABlock =
    "Cannot change internals of (%s)%s: only a conversation or phrase has internals";

CNode* asNode(CTreeItem* item) { return nodeCast(item); }

int kindOf(const CTreeItem* item) {
  const auto* node = nodeCast(item);
  return node ? node->kind : static_cast<int>(NodeKind::None);
}

bool isIdentifier(const CTreeItem* item) {
  const int kind = kindOf(item);
  return kind == NodeKind::Ident || kind == NodeKind::SpecialIdent;
}

bool isCallable(int kind) {
  return kind == NodeKind::UserFunc || kind == NodeKind::Conversation || kind == NodeKind::Phrase;
}

bool isRoomList(const CTreeItem* item) {
  return kindOf(item) == NodeKind::ListDcl && static_cast<const CListDcl*>(item)->roomSection != nullptr;
}

const char* displayNameOf(const CTreeItem* item) {
  const auto* node = nodeCast(item);
  return node ? node->displayName() : "Sequence";
}

// What may be assigned to what, by the kinds of target and value.
bool assignmentAccepted(int target, int value) {
  if (target == value) return true;
  switch (value) {
    // Numbers and texts: constants, flags, string flags, external flags,
    // "AskChoice", solve, call, integer, arithmetic, string, concatenation,
    // slices, "AskChoice Keep", attribute read, list index, list count.
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
    case 24:
    case 25:
    case 27:
    case 30:
    case 31:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 48:
    case 53:
    case 58:
    case 64:
    case 85:
    case 93:
    case 95:
      switch (target) {
        case 3:
        case 5:
        case 6:
        case 93:
        case 48:
        case 53:
        case 61:
        case 74: return true;
        default: return false;
      }
    case NodeKind::Object:
      return target == NodeKind::Object || target == NodeKind::ListDcl || target == NodeKind::ObjectRef;
    case NodeKind::ListDcl: return false;
    case NodeKind::Ref:
      // A reference goes into an object reference: LOCAL OBJECT REF r = REF t.
      return target == NodeKind::ObjectRef;
    default: return true;
  }
}

}  // namespace

// --- the child rule ---

void IdentifyPass::child(CTreeItem*& field) {
  if (!field) return;
  if (kindOf(field) == NodeKind::Ident) {
    field = resolve(static_cast<CIdent&>(*field), true);
  } else {
    field = field->identify(*this);
  }
}

void IdentifyPass::child(CNode*& field) {
  CTreeItem* item = field;
  child(item);
  field = asNode(item);
}

void IdentifyPass::direct(CTreeItem*& field) {
  if (field) field = field->identify(*this);
}

void IdentifyPass::direct(CSequence*& field) {
  if (!field) return;
  CTreeItem* result = field->identify(*this);
  auto* sequence = sequenceCast(result);
  if (!sequence) throw std::logic_error("a sequence identified into something else");
  field = sequence;
}

void IdentifyPass::resolveOrIdentify(CTreeItem*& field) {
  if (isIdentifier(field)) {
    field = resolve(static_cast<CIdent&>(*field), true);
  } else {
    direct(field);
  }
}

// --- resolve ---

CTreeItem* IdentifyPass::resolve(CIdent& identifier, bool report) {
  if (attributeMode && std::strcmp(identifier.name, "this") != 0) {
    auto* self = tree.make<CIdent>("this");
    auto* read = tree.make<CGetAttribute>(self, identifier.name);
    takePosition(*self, identifier);
    takePosition(*read, identifier);
    return read;
  }
  if (CTreeItem* found = tree.findDeclaration(identifier.name, identifier.room)) {
    // A constant met before its declaration is identified still holds the
    // name it was written with: the use gets what that name denotes.
    if (kindOf(found) == NodeKind::Ident) return resolveConstantName(static_cast<CIdent&>(*found), report);
    return found;
  }
  if (identifier.kind != NodeKind::Ident) return &identifier;
  if (!report) return nullptr;
  tree.diagnostics().reportAt(identifier.position(), Severity::Error, kUndeclaredIdentifier, {identifier.name});
  // Declared on the spot, so that later uses find it and are not reported.
  auto* flag = tree.make<CFlag>(identifier.name, tree.make<CInteg>(1), false, false);
  takePosition(*flag, identifier);
  tree.pushDecl(tree.registry.Flags, flag, 0);
  implicitFlags_.insert(flag);
  return flag;
}

CTreeItem* IdentifyPass::resolveConstantName(CIdent& value, bool report) {
  // A constant whose value names itself, directly or through others, stays
  // the name: the search ends there.
  if (!constantNames_.insert(&value)) return &value;
  CTreeItem* found = resolve(value, report);
  constantNames_.erase(&value);
  return found;
}

// --- attribute access on rooms ---

CTreeItem* IdentifyPass::roomMember(CTreeItem*& object, const char* member) {
  if (!isIdentifier(object)) {
    direct(object);
    return nullptr;
  }
  auto& identifier = static_cast<CIdent&>(*object);
  CTreeItem* found = resolve(identifier, false);
  if (found && !isRoomList(found)) {
    object = found;
    return nullptr;
  }
  // A room name: its attributes are the room's own declarations (and, as
  // everywhere, the global ones). In attribute mode `found` is never null, so
  // the lookup needs no attribute-mode reading of the member.
  if (CSection* section = tree.findRoomSection(identifier.name)) {
    CTreeItem* declaration = tree.findDeclaration(member, section->roomScope);
    if (kindOf(declaration) == NodeKind::Ident) {
      declaration = resolveConstantName(static_cast<CIdent&>(*declaration), false);
    }
    if (declaration) return declaration;
  }
  object = resolve(identifier, true);
  return nullptr;
}

// --- checks ---

void IdentifyPass::checkAssignment(const CNode& assignment, CTreeItem* target, CTreeItem* value) {
  const CNode* targetNode = nodeCast(target);
  const CNode* valueNode = nodeCast(value);
  if (!targetNode || !valueNode) return;
  if (assignmentAccepted(targetNode->kind, valueNode->kind)) return;
  const std::string targetName = nameForMessage(targetNode);
  tree.diagnostics().reportAt(assignment.position(), Severity::Error, kIncorrectAssignment,
                              {targetNode->displayName(), targetName, valueNode->displayName()});
}

void IdentifyPass::checkListElement(const CNode& statement, CTreeItem* list, CTreeItem* element) {
  const int kind = kindOf(element);
  if (kind != NodeKind::ListDcl && kind != NodeKind::Object) return;
  const char* listName = kindOf(list) == NodeKind::ListDcl ? static_cast<const CListDcl*>(list)->name : "LIST";
  const std::string elementName = nameForMessage(element);
  tree.diagnostics().reportAt(statement.position(), Severity::Error, kObjectIntoList, {listName, elementName});
}

void IdentifyPass::checkReference(const CNode& reference, CTreeItem* target) {
  // In attribute mode the target is an attribute read for now; the tree's
  // identification checks the reference again, and reports it once.
  if (attributeMode) return;
  switch (kindOf(target)) {
    case NodeKind::Flag:
    case NodeKind::StringFlag:
    case NodeKind::Object:
    case NodeKind::ListDcl: return;
    default: break;
  }
  if (!firstReport(reference)) return;
  const std::string targetName = nameForMessage(target);
  tree.diagnostics().reportAt(reference.position(), Severity::Error, kInvalidReference, {targetName});
}

void IdentifyPass::checkCall(const CNode& call, CNode* callee, CSequence* arguments) {
  if (!callee) return;
  if (callee->kind == NodeKind::UserFunc) {
    const auto& function = static_cast<const CUserFunc&>(*callee);
    std::int32_t count = 0;
    for (const CSequence* cell = arguments; cell; cell = cell->next) {
      if (cell->item) ++count;
    }
    if (count != function.parameterCount && firstReport(call)) {
      tree.diagnostics().reportAt(call.position(), Severity::Warning, kWrongParameterCount, {function.name});
    }
    return;
  }
  // In attribute mode the callee is an attribute read for now; the whole
  // tree's identification checks the call again.
  if (isCallable(callee->kind) || attributeMode || isImplicit(callee) || !firstReport(call)) return;
  const std::string calleeName = nameForMessage(callee);
  tree.diagnostics().reportFormatAt(call.position(), Severity::Error, kNotCallable,
                                    {callee->displayName(), calleeName});
}

void IdentifyPass::checkMethod(const CNode& statement, CTreeItem* function) {
  const CNode* node = nodeCast(function);
  if (!node || isCallable(node->kind) || attributeMode || isImplicit(node)) return;
  const std::string functionName = nameForMessage(node);
  tree.diagnostics().reportFormatAt(statement.position(), Severity::Error, kNotAMethod,
                                    {node->displayName(), functionName});
}

void IdentifyPass::reportNotABlock(const CNode& statement, CNode& target) {
  if (isImplicit(&target) || attributeMode) return;
  const std::string targetName = nameForMessage(&target);
  tree.diagnostics().reportFormatAt(statement.position(), Severity::Error, kNotABlock,
                                    {target.displayName(), targetName});
}

// --- target declarations ---

TargetDeclarationsScope::TargetDeclarationsScope(TreeContext& tree, CSequence* declarations)
    : tree_(tree), outer_(tree.targetDeclarations) {
  tree_.targetDeclarations = declarations;
}

TargetDeclarationsScope::~TargetDeclarationsScope() { tree_.targetDeclarations = outer_; }

// --- made nodes ---

void takePosition(CNode& made, const CNode& from) {
  made.line = from.line;
  made.column = from.column;
  made.fileIndex = from.fileIndex;
  made.openLine = from.openLine;
  made.openColumn = from.openColumn;
  made.openFileIndex = from.openFileIndex;
}

// --- names in messages ---

std::string nameForMessage(const CTreeItem* item) {
  const auto* node = nodeCast(item);
  if (!node) return displayNameOf(item);
  if (const char* name = declarationNameOf(*node); name && *name) return name;
  switch (node->kind) {
    case NodeKind::Slice: return nameForMessage(static_cast<const CSlice*>(node)->array) + "[]";
    case NodeKind::StringSlice: return nameForMessage(static_cast<const CStringSlice*>(node)->array) + "[]";
    case NodeKind::Integ: return std::to_string(static_cast<const CInteg*>(node)->value);
    case NodeKind::String: return "\"" + std::string(static_cast<const CString*>(node)->text) + "\"";
    case NodeKind::GetAttribute: {
      const auto* read = static_cast<const CGetAttribute*>(node);
      return nameForMessage(read->object) + "." + read->attribute;
    }
    default: return node->displayName();
  }
}

// --- entry points ---

CTreeItem* identifyInAttributeMode(IdentifyPass& pass, CTreeItem* item) {
  if (!item) return nullptr;
  pass.attributeMode = true;
  CTreeItem* replacement = item->identify(pass);
  pass.attributeMode = false;
  return replacement;
}

void identifyProgram(TreeContext& tree) {
  IdentifyPass pass(tree);
  for (CSequence** root : {&tree.ProgramTree, &tree.ExternReadTree, &tree.ExternWriteTree}) {
    pass.direct(*root);
  }
}

}  // namespace varn
