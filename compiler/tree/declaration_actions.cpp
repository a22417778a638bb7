// The tree builder's actions for the program's structure and its declarations:
// the program and its INITIAL and ERROR blocks, rooms, sections, flags,
// arrays, external flags, lists, constants, objects, conversations, phrases,
// choices, internal and local declarations, user functions and the calls of
// external-flag bindings. Each action reads the items of its rule, builds and
// registers nodes in the tree context and sets the rule's result.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "compiler/frontend/token_codes.h"
#include "compiler/frontend/token_text_table.h"
#include "compiler/output/external_glue.h"
#include "compiler/passes/simplify_pass.h"
#include "compiler/tree/builder_support.h"
#include "compiler/tree/tree.h"
#include "compiler/tree/tree_builder.h"

namespace varn {
namespace {

// Script messages of the declaration actions.
constexpr int kArrayBoundsNotConstant = 1;
constexpr int kDuplicatedIdentifier = 29;

// Bounds an array gets when its bounds are not usable numbers.
constexpr std::int16_t kFallbackLowerBound = 0;
constexpr std::int16_t kFallbackUpperBound = 11;

// --- reading the items of a rule (the rest is in builder_support.h) ---

// The item after "=" when the rule gives a value after the item at `nameIndex`.
std::optional<int> valueAfter(RuleItems& rule, int nameIndex) {
  if (itemIs(rule, nameIndex + 1, kTokenAssign) && nameIndex + 2 <= rule.count()) return nameIndex + 2;
  return std::nullopt;
}

// A string literal's text without its first and last character (the quotes),
// escape pairs left as they are.
std::string_view withoutQuotes(std::string_view literal) {
  if (literal.size() < 2) return {};
  return literal.substr(1, literal.size() - 2);
}

CNode* asNode(CTreeItem* item) { return nodeCast(item); }

// --- shared building steps ---

// Actions that build nodes do nothing once an error has been reported.
bool building(TreeContext& tree) { return !buildingStopped(tree); }

// Warning 29 when the name is already in view from the active room.
void checkDuplicate(TreeContext& tree, std::string_view name) {
  if (tree.findDeclaration(name, tree.ActiveRoom)) {
    tree.diagnostics().reportMessage(Severity::Warning, kDuplicatedIdentifier, {name});
  }
}

// The duplicate check, then the push onto the registry list.
void registerDeclaration(TreeContext& tree, DeclCell*& list, CNode& node, std::string_view name) {
  checkDuplicate(tree, name);
  tree.pushDecl(list, &node);
}

void appendInitial(TreeContext& tree, CTreeItem* statement) { tree.appendTo(TreeContext::Growing::Initial, statement); }

// A decoded string of the name in double quotes, that is the name itself.
CString* quotedName(TreeContext& tree, std::string_view name) { return makeStringLiteral(tree, quoted(name)); }

CString* emptyString(TreeContext& tree) { return tree.make<CString>("\"\"", true); }

// The name qualified by the object being declared: "box::name" inside box.
std::string ownerQualified(const TreeContext& tree, std::string_view name) {
  std::string qualified;
  if (tree.CurrentOwnerName) {
    qualified = *tree.CurrentOwnerName;
    qualified += "::";
  }
  qualified += name;
  return qualified;
}

// The first END (or, for a room, INITIAL) at or after `from`, else one past the last item.
int endOfBody(RuleItems& rule, int from, bool stopAtInitial = false) {
  for (int i = from; i <= rule.count(); ++i) {
    if (rule.kind(i) == kTokenEnd || (stopAtInitial && rule.kind(i) == kTokenInitial)) return i;
  }
  return rule.count() + 1;
}

// Items from `from` up to END: internal declarations to `declarations`, the
// rest to `body`.
void splitBlockItems(TreeContext& tree, RuleItems& rule, int from, CSequence& body, CSequence& declarations) {
  const int end = endOfBody(rule, from);
  SequenceTail bodyEnd(body);
  SequenceTail declarationsEnd(declarations);
  for (int i = from; i < end; ++i) {
    SequenceTail& target = rule.kind(i) == kSymbolInternalDeclaration ? declarationsEnd : bodyEnd;
    target.append(tree.arena(), itemNode(rule, i));
  }
}

// The check sequence of a section or conversation: the condition between the
// parentheses, when there is one. Returns the sequence and the index of ")".
CSequence* checkClause(TreeContext& tree, RuleItems& rule, int& closeIndex) {
  auto* check = tree.make<CSequence>();
  const int open = findItem(rule, kTokenLeftParen);
  closeIndex = findItem(rule, kTokenRightParen, open + 1);
  SequenceTail checkEnd(*check);
  for (int i = open + 1; i < closeIndex; ++i) {
    if (rule.kind(i) == kSymbolCondition) checkEnd.append(tree.arena(), itemNode(rule, i));
  }
  return check;
}

// --- array bounds ---

// The integer a bound expression folds to with the constant evaluation of
// the simplification pass (a number, a constant's value, arithmetic on such
// values); none when it does not fold to an integer.
std::optional<std::int32_t> foldInteger(SimplifyPass& pass, CTreeItem* item) {
  const CNode* folded = asNode(evaluate(pass, item));
  if (!folded || folded->kind != NodeKind::Integ) return std::nullopt;
  return static_cast<const CInteg*>(folded)->value;
}

struct ArrayBounds {
  std::int16_t lower = kFallbackLowerBound;
  std::int16_t upper = kFallbackUpperBound;
};

// Folds both bounds. Bounds that are not constant get warning 1; constant
// bounds outside the 16 bits the bounds are kept in are reported by name
// rather than wrapped. Either way the array gets the bounds 0 and 11.
ArrayBounds foldBounds(TreeContext& tree, std::string_view arrayName, CTreeItem* lowerItem, CTreeItem* upperItem) {
  SimplifyPass pass(tree);
  const auto lower = foldInteger(pass, lowerItem);
  const auto upper = foldInteger(pass, upperItem);
  if (!lower || !upper) {
    tree.diagnostics().reportMessage(Severity::Warning, kArrayBoundsNotConstant);
    return {};
  }
  for (const std::int32_t bound : {*lower, *upper}) {
    if (bound < std::numeric_limits<std::int16_t>::min() || bound > std::numeric_limits<std::int16_t>::max()) {
      tree.diagnostics().report(Severity::Warning, "ARRAY bound %d of %s does not fit in 16 bits; using 0 .. 11",
                                {bound, arrayName});
      return {};
    }
  }
  return {static_cast<std::int16_t>(*lower), static_cast<std::int16_t>(*upper)};
}

// --- flag declarations ---

// Which of the flag-declaration forms a rule is, and where its name stands.
struct FlagForm {
  bool external = false;
  bool string = false;
  bool array = false;
  bool list = false;
  int nameIndex = 0;
};

FlagForm flagFormOf(RuleItems& rule) {
  FlagForm form;
  for (int i = 1; i <= rule.count() && form.nameIndex == 0; ++i) {
    switch (rule.kind(i)) {
      case kTokenExtern:
      case kTokenExternal: form.external = true; break;
      case kTokenString: form.string = true; break;
      case kTokenFlag: form.nameIndex = i + 1; break;
      case kTokenList:
        form.list = true;
        form.nameIndex = i + 1;
        break;
      default: break;
    }
  }
  form.array = findItem(rule, kTokenArray) != 0;
  return form;
}

// DEF [EXTERN] [STRING] FLAG name ARRAY [ lower .. upper ]
CNode* buildArray(TreeContext& tree, RuleItems& rule, const FlagForm& form) {
  const std::string_view name = itemText(rule, form.nameIndex);
  const int open = findItem(rule, kTokenLeftBracket);
  const int range = findItem(rule, kTokenDotDot, open + 1);
  const ArrayBounds bounds = foldBounds(tree, name, itemNode(rule, open + 1), itemNode(rule, range + 1));
  CNode* array = nullptr;
  if (form.external && form.string) {
    array = tree.make<CExternStringFlagArray>(name, bounds.lower, bounds.upper);
  } else if (form.external) {
    array = tree.make<CExternFlagArray>(name, bounds.lower, bounds.upper);
  } else if (form.string) {
    array = tree.make<CStringFlagArray>(name, bounds.lower, bounds.upper);
  } else {
    array = tree.make<CFlagArray>(name, bounds.lower, bounds.upper);
  }
  auto& list = form.string ? tree.registry.StringFlagArrays : tree.registry.FlagArrays;
  registerDeclaration(tree, list, *array, static_cast<CNamedNode*>(array)->name);
  return array;
}

// DEF [STRING] FLAG name [= value]: a given value is also assigned to the new
// flag when the game starts.
CNode* buildFlag(TreeContext& tree, RuleItems& rule, const FlagForm& form) {
  const std::string_view name = itemText(rule, form.nameIndex);
  const std::optional<int> valueIndex = valueAfter(rule, form.nameIndex);
  CTreeItem* value = valueIndex ? itemNode(rule, *valueIndex) : tree.make<CSkip>();
  CNamedNode* flag = nullptr;
  if (form.string) {
    flag = tree.make<CStringFlag>(name, value, false, false);
  } else {
    flag = tree.make<CFlag>(name, value, false, false);
  }
  if (valueIndex) appendInitial(tree, tree.make<CAssing>(flag, value));
  registerDeclaration(tree, form.string ? tree.registry.StringFlags : tree.registry.Flags, *flag, flag->name);
  return flag;
}

// Where the SET text of the external flag being built starts: the string
// recorded right after the last SET keyword. The parser has read at most one
// token past the declaration, so that keyword is the declaration's own; the
// current position would point at the next declaration, maybe in another file.
SourcePosition setTextPosition(TreeContext& tree) {
  const RecordedPositions& recorded = tree.recordedPositions();
  for (std::size_t i = recorded.size(); i-- > 0;) {
    if (recorded[i].key != kTokenSet) continue;
    if (i + 1 < recorded.size() && recorded[i + 1].key == kTokenStringLiteral) return recorded[i + 1].position;
    break;
  }
  return tree.diagnostics().position();
}

// DEF EXTERN [STRING] FLAG name [binding] [INCLUDE file], the binding being
// GET text SET text, BIND text, or BIND CALL GET reading-call SET writing-call.
CNode* buildExternalFlag(TreeContext& tree, RuleItems& rule, const FlagForm& form) {
  const std::string_view name = itemText(rule, form.nameIndex);
  std::optional<std::string_view> getText;
  std::optional<std::string_view> setText;
  std::optional<std::string_view> includeText;
  CTreeItem* readingCall = nullptr;
  CTreeItem* writingCall = nullptr;
  for (int i = form.nameIndex + 1; i < rule.count(); ++i) {
    const int kind = rule.kind(i);
    const int next = rule.kind(i + 1);
    if (kind == kTokenGet && next == kSymbolFunctionReference) {
      readingCall = itemNode(rule, i + 1);
    } else if (kind == kTokenSet && next == kSymbolFunctionReference) {
      writingCall = itemNode(rule, i + 1);
    } else if ((kind == kTokenGet || kind == kTokenBind) && next == kTokenStringLiteral) {
      getText = withoutQuotes(itemText(rule, i + 1));
    } else if (kind == kTokenSet && next == kTokenStringLiteral) {
      setText = withoutQuotes(itemText(rule, i + 1));
    } else if (kind == kTokenInclude && next == kTokenStringLiteral) {
      includeText = withoutQuotes(itemText(rule, i + 1));
    }
  }
  if (setText) {
    // The SET text becomes C++ through a format with one argument; any other
    // conversion would reach the game build as a stray format.
    const std::string decoded = decodeStringLiteral(*setText);
    const std::string bad = badSetConversion(decoded);
    if (!bad.empty()) {
      tree.diagnostics().reportFormatAt(setTextPosition(tree), Severity::Error,
                                        "Invalid SET text \"%s\" of external flag %s: %s is not allowed, only one "
                                        "%%s (the flag) and %%%% (a percent sign)",
                                        {decoded, name, bad});
      // Nothing of it reaches "UserFunc.Inc": the flag is copied back plainly.
      setText.reset();
    }
  }
  if (readingCall || writingCall) {
    // The flag is read when the game starts and wherever the reading tree
    // runs; both assignments share the call.
    tree.appendTo(TreeContext::Growing::ExternRead, tree.make<CAssing>(tree.make<CIdent>(name), readingCall));
    appendInitial(tree, tree.make<CAssing>(tree.make<CIdent>(name), readingCall));
    tree.appendTo(TreeContext::Growing::ExternWrite, writingCall);
  }
  CNamedNode* flag = nullptr;
  if (form.string) {
    flag = tree.make<CExtStringFlag>(name, getText, setText, includeText, readingCall, writingCall);
  } else {
    flag = tree.make<CExtFlag>(name, getText, setText, includeText, readingCall, writingCall);
  }
  registerDeclaration(tree, form.string ? tree.registry.StringFlags : tree.registry.Flags, *flag, flag->name);
  return flag;
}

// --- phrases and objects ---

// A parameter of a phrase or choice: a flag or string flag owned by it.
CNode* buildParameter(TreeContext& tree, std::string_view name, bool isString) {
  if (isString) return tree.make<CStringFlag>(name, tree.make<CSkip>(), true, false);
  return tree.make<CFlag>(name, tree.make<CSkip>(), true, false);
}

// The parameters between "(" (item `open`) and ")", appended to
// `declarations`; returns the index after ")".
int appendParameters(TreeContext& tree, RuleItems& rule, int open, CSequence& declarations) {
  int i = open + 1;
  SequenceTail declarationsEnd(declarations);
  for (; i <= rule.count() && rule.kind(i) != kTokenRightParen; ++i) {
    if (rule.kind(i) == kTokenComma) continue;
    const bool isString = rule.kind(i) == kTokenString;
    if (isString) ++i;
    declarationsEnd.append(tree.arena(), buildParameter(tree, itemText(rule, i), isString));
  }
  return i + 1;
}

// An object's member attribute: ATTR name [= expression], STRING ATTR name
// [= value] or REF ATTR name = REF target. The object is filled in by the
// object's declaration, which knows its name.
CAddAttribute* buildAttribute(TreeContext& tree, RuleItems& rule) {
  const int assign = findItem(rule, kTokenAssign);
  const std::string_view attribute = itemText(rule, assign ? assign - 1 : rule.count());
  if (rule.kind(1) == kTokenRef) {
    CTreeItem* target = tree.make<CRef>(tree.make<CIdent>(itemText(rule, rule.count())));
    return tree.make<CAddAttribute>(nullptr, target, attribute, std::int16_t{2});
  }
  if (rule.kind(1) == kTokenString) {
    CTreeItem* value = assign ? itemNode(rule, assign + 1) : emptyString(tree);
    return tree.make<CAddAttribute>(nullptr, value, attribute, std::int16_t{1});
  }
  CTreeItem* value = assign ? itemNode(rule, assign + 1) : tree.make<CInteg>(0);
  return tree.make<CAddAttribute>(nullptr, value, attribute, std::int16_t{0});
}

// A method's name as the object's methods know it: without "object::".
std::string_view unqualifiedMethodName(const CPhrase& phrase, std::string_view objectName) {
  std::string_view name = phrase.name;
  if (name.size() > objectName.size() + 2 && name.starts_with(objectName) &&
      name.substr(objectName.size(), 2) == "::") {
    name.remove_prefix(objectName.size() + 2);
  }
  return name;
}

std::string upperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace

// ------------------------------------------------------------ the program

// program -> { top-declaration } ...: after each top-declaration, whatever
// the error flag.
void TreeBuilder::programDeclaration(RuleItems& rule) {
  if (CTreeItem* declaration = rule.last().value.node) tree_.appendTo(TreeContext::Growing::Program, declaration);
}

// The start rule. The phase sequence that follows (Compilation::runPhases)
// takes the roots from the tree context; the rule's own value is the program
// tree, or null after an error, when the passes are skipped.
void TreeBuilder::program(RuleItems& rule) {
  if (!building(tree_)) {
    clearResult(rule);
    return;
  }
  setResult(rule, tree_.ProgramTree);
}

// top-declaration -> declaration / user-function / room-declaration
void TreeBuilder::topDeclaration(RuleItems& rule) {
  if (!building(tree_)) clearResult(rule);
}

// user-function -> USERFUNC-BODY: the lexer has copied it and left its name
// and parameter count with the "UserFunc.Inc" writer (a builder run without
// one cannot name the function and builds nothing).
void TreeBuilder::userFunction(RuleItems& rule) {
  if (!building(tree_) || !userFunctions_) {
    clearResult(rule);
    return;
  }
  const std::string name = ownerQualified(tree_, userFunctions_->lastFunctionName());
  auto* function = tree_.make<CUserFunc>(name, userFunctions_->lastParameterCount());
  registerDeclaration(tree_, tree_.registry.UserFuncs, *function, function->name);
  function->setOpenPosition(tree_, kTokenUserFuncBody);
  setResult(rule, function);
}

// initial-block -> INITIAL { statement } END INITIAL: the statements follow
// everything the declarations have put into the initial block.
void TreeBuilder::initialBlock(RuleItems& rule) {
  if (building(tree_)) {
    const int end = endOfBody(rule, 2);
    for (int i = 2; i < end; ++i) appendInitial(tree_, itemNode(rule, i));
  }
  clearResult(rule);
}

// error-block -> ERROR { statement } END ERROR
void TreeBuilder::errorBlock(RuleItems& rule) {
  if (building(tree_)) {
    tree_.ErrorBlock = tree_.make<CError>(sequenceOfItems(tree_, rule, 2, endOfBody(rule, 2) - 1));
  }
  clearResult(rule);
}

// ------------------------------------------------------------------ rooms

// room-declaration: after ROOM name, whatever the error flag. One room name
// has one scope number in every room; everything declared until the room's
// end is made in that scope.
void TreeBuilder::roomName(RuleItems& rule) {
  tree_.ActiveRoom = tree_.numberDeclaration(itemText(rule, 2), NumberingSpace::RoomScope, 1);
}

// After each statement of the INITIAL part of a room, whatever the error flag.
void TreeBuilder::roomInitialStatement(RuleItems& rule) {
  if (CTreeItem* statement = rule.last().value.node) appendInitial(tree_, statement);
}

// room-declaration -> ROOM name { declaration } [ INITIAL ... END INITIAL ] END ROOM:
// the room becomes a section that runs while the player is in it, and a list
// of the room's name that the registry alone reaches.
void TreeBuilder::roomDeclaration(RuleItems& rule) {
  const std::int32_t scope = tree_.ActiveRoom;
  tree_.ActiveRoom = 0;
  if (!building(tree_)) {
    clearResult(rule);
    return;
  }
  const std::string_view name = itemText(rule, 2);
  auto* check = tree_.make<CSequence>();
  CTreeItem* currentRoom = tree_.make<CIdent>("CurrentRoom");
  check->append(tree_.arena(), tree_.make<CEqual>(currentRoom, quotedName(tree_, upperCase(name))));
  CSequence* body = sequenceOfItems(tree_, rule, 3, endOfBody(rule, 3, true) - 1);
  auto* section = tree_.make<CSection>(check, body, name);
  auto* list = tree_.make<CListDcl>(name, section);
  registerDeclaration(tree_, tree_.registry.Lists, *list, list->name);
  section->setOpenPosition(tree_, kTokenRoom);
  section->roomScope = scope;
  tree_.pushDecl(tree_.registry.RoomSections, section);
  setResult(rule, section);
}

// ----------------------------------------------------------- declarations

// declaration -> phrase-or-choice / ... / flag-declaration. A conversation is
// registered here, once it is complete.
void TreeBuilder::declaration(RuleItems& rule) {
  if (!building(tree_)) {
    clearResult(rule);
    return;
  }
  if (rule.kind(1) != kSymbolConversationDeclaration) return;
  if (auto* conversation = static_cast<CConversation*>(itemNode(rule, 1))) {
    registerDeclaration(tree_, tree_.registry.Conversations, *conversation, conversation->name);
  }
}

// phrase-or-choice -> phrase-declaration / choice-declaration
void TreeBuilder::phraseOrChoice(RuleItems& rule) {
  if (!building(tree_)) clearResult(rule);
}

// section-declaration -> SECTION [ name ] CHECK ( [ condition ] ) { declaration } END SECTION.
// A name after SECTION is accepted and not used.
void TreeBuilder::sectionDeclaration(RuleItems& rule) {
  if (!building(tree_)) {
    clearResult(rule);
    return;
  }
  int close = 0;
  CSequence* check = checkClause(tree_, rule, close);
  CSequence* body = sequenceOfItems(tree_, rule, close + 1, endOfBody(rule, close + 1) - 1);
  auto* section = tree_.make<CSection>(check, body, "");
  section->setOpenPosition(tree_, kTokenSection);
  setResult(rule, section);
}

// conversation-declaration: after CONV name. The conversation exists (and
// has its number) while its body is read, so its locals can belong to it.
void TreeBuilder::conversationName(RuleItems& rule) {
  if (!building(tree_)) {
    clearResult(rule);
    return;
  }
  const std::string_view name = itemText(rule, 2);
  tree_.CurrentBlockName = name;
  tree_.CurrentConversation = tree_.make<CConversation>(name, nullptr, nullptr, nullptr);
  setResult(rule, tree_.CurrentConversation);
}

// conversation-declaration -> CONV name CHECK ( [ condition ] )
//                             { body-item / internal-declaration } END CONV
void TreeBuilder::conversationDeclaration(RuleItems& rule) {
  CConversation* conversation = tree_.CurrentConversation;
  if (!building(tree_) || !conversation) {
    clearResult(rule);
    return;
  }
  int close = 0;
  CSequence* check = checkClause(tree_, rule, close);
  auto* body = tree_.make<CSequence>();
  auto* declarations = tree_.make<CSequence>();
  splitBlockItems(tree_, rule, close + 1, *body, *declarations);
  conversation->setName(tree_, itemText(rule, 2));
  conversation->check = check;
  conversation->body = body;
  conversation->declarations = declarations;
  // The first call finds the closing CONV, the second the opening one.
  conversation->setOpenPosition(tree_, kTokenConv);
  conversation->setOpenPosition(tree_, kTokenConv);
  tree_.CurrentConversation = nullptr;
  setResult(rule, conversation);
}

// phrase-declaration: after PHRASE name, whatever the error flag. The phrase
// takes its number under its qualified name now.
void TreeBuilder::phraseName(RuleItems& rule) {
  tree_.CurrentPhrase = tree_.make<CPhrase>(itemText(rule, 2), nullptr, nullptr);
}

// phrase-declaration: after the parameter list, or the name without one.
void TreeBuilder::phraseHead(RuleItems& rule) {
  if (!building(tree_)) {
    clearResult(rule);
    return;
  }
  tree_.CurrentBlockName = itemText(rule, 2);
}

// phrase-declaration -> PHRASE name [ parameter-list ]
//                       { body-item / internal-declaration } END PHRASE
void TreeBuilder::phraseDeclaration(RuleItems& rule) { finishPhrase(rule, kTokenPhrase, false); }

// choice-declaration: after CHOICE name.
void TreeBuilder::choiceName(RuleItems& rule) {
  if (!building(tree_)) {
    clearResult(rule);
    return;
  }
  const std::string_view name = itemText(rule, 2);
  tree_.CurrentBlockName = name;
  tree_.CurrentPhrase = tree_.make<CPhrase>(name, nullptr, nullptr);
}

// choice-declaration: after the parameter list, or the name without one.
void TreeBuilder::choiceHead(RuleItems& rule) { phraseHead(rule); }

// choice-declaration -> CHOICE name [ parameter-list ]
//                       { body-item / internal-declaration } END CHOICE
void TreeBuilder::choiceDeclaration(RuleItems& rule) { finishPhrase(rule, kTokenChoice, true); }

// The end of a phrase or choice: its parameters, body and declarations, its
// qualified name, and its registration. A choice is no longer the current
// phrase when its name is checked for duplicates; a phrase still is.
void TreeBuilder::finishPhrase(RuleItems& rule, int positionKey, bool closeBeforeCheck) {
  CPhrase* phrase = tree_.CurrentPhrase;
  if (!building(tree_) || !phrase) {
    clearResult(rule);
    return;
  }
  auto* body = tree_.make<CSequence>();
  auto* declarations = tree_.make<CSequence>();
  int next = 3;
  if (itemIs(rule, 3, kTokenLeftParen)) next = appendParameters(tree_, rule, 3, *declarations);
  splitBlockItems(tree_, rule, next, *body, *declarations);
  phrase->setName(tree_, ownerQualified(tree_, itemText(rule, 2)));
  phrase->body = body;
  phrase->declarations = declarations;
  if (closeBeforeCheck) tree_.CurrentPhrase = nullptr;
  registerDeclaration(tree_, tree_.registry.Phrases, *phrase, phrase->name);
  tree_.CurrentPhrase = nullptr;
  // The first call finds the closing keyword, the second the opening one.
  phrase->setOpenPosition(tree_, positionKey);
  phrase->setOpenPosition(tree_, positionKey);
  setResult(rule, phrase);
}

// object-reference-declaration -> DEF OBJECT REF name
void TreeBuilder::objectReferenceDeclaration(RuleItems& rule) {
  if (!building(tree_)) {
    clearResult(rule);
    return;
  }
  auto* reference = tree_.make<CObjectRef>(itemText(rule, 4), false, false);
  registerDeclaration(tree_, tree_.registry.ObjectRefs, *reference, reference->name);
  setResult(rule, reference);
}

// object-declaration: after DEF OBJECT name. The object is the rule's value
// from here on; its display name is its first attribute.
void TreeBuilder::objectName(RuleItems& rule) {
  if (!building(tree_)) return;
  auto* object = tree_.make<CObject>(itemText(rule, 3));
  setResult(rule, object);
  registerDeclaration(tree_, tree_.registry.Objects, *object, object->name);
  appendInitial(tree_, tree_.make<CAddAttribute>(tree_.make<CIdent>(object->name), quotedName(tree_, object->name),
                                                 "DISPLAYNAME", std::int16_t{1}));
  tree_.CurrentOwnerName = object->name;
}

// object-member -> phrase-or-choice / attribute: an attribute becomes the
// statement that adds it, whatever the error flag; a phrase keeps its own
// value.
void TreeBuilder::objectMember(RuleItems& rule) {
  if (rule.kind(1) == kSymbolPhraseOrChoice) return;
  setResult(rule, buildAttribute(tree_, rule));
}

// object-declaration: after each member, whatever the error flag. Attributes
// are added to the object when the game starts; a phrase goes into the
// program and becomes a method of the object.
void TreeBuilder::objectAfterMember(RuleItems& rule) {
  CNode* member = asNode(rule.last().value.node);
  if (!member) return;
  const std::string_view owner = itemText(rule, 3);
  if (member->kind == NodeKind::AddAttribute) {
    auto* attribute = static_cast<CAddAttribute*>(member);
    attribute->object = tree_.make<CIdent>(owner);
    appendInitial(tree_, attribute);
  } else if (member->kind == NodeKind::Phrase) {
    auto* phrase = static_cast<CPhrase*>(member);
    tree_.appendTo(TreeContext::Growing::Program, phrase);
    CTreeItem* object = rule.result().node;
    appendInitial(tree_, tree_.make<CAddMethod>(object, phrase, unqualifiedMethodName(*phrase, owner)));
  }
}

// object-declaration: after INITIAL, whatever the error flag. The object's
// INITIAL part runs with "this" standing for the object.
void TreeBuilder::objectInitial(RuleItems& rule) {
  appendInitial(tree_, tree_.make<CAssing>(tree_.make<CIdent>("this"), rule.result().node));
}

// object-declaration: after each statement of its INITIAL part, whatever the error flag.
void TreeBuilder::objectInitialStatement(RuleItems& rule) {
  if (CTreeItem* statement = rule.last().value.node) appendInitial(tree_, statement);
}

// object-declaration: after END INITIAL, whatever the error flag.
void TreeBuilder::objectInitialEnd(RuleItems& rule) {
  appendInitial(tree_, tree_.make<CAssing>(rule.result().node, tree_.make<CIdent>("this")));
}

// object-declaration -> DEF OBJECT name [ BEGIN { object-member }
//                       [ INITIAL { statement } END INITIAL ] END ]
void TreeBuilder::objectDeclaration(RuleItems& rule) {
  tree_.CurrentOwnerName.reset();
  if (!building(tree_)) clearResult(rule);
}

// const-declaration -> DEF CONST name [ = expression ] / DEF STRING CONST name [ = value ].
// A constant without a value is numbered: -11111, -11110, ... kept from run to run.
void TreeBuilder::constDeclaration(RuleItems& rule) {
  if (!building(tree_)) {
    clearResult(rule);
    return;
  }
  const bool isString = rule.kind(2) == kTokenString;
  const int nameIndex = isString ? 4 : 3;
  const std::string_view name = itemText(rule, nameIndex);
  const std::optional<int> valueIndex = valueAfter(rule, nameIndex);
  CNode* constant = nullptr;
  if (isString) {
    CTreeItem* value = valueIndex ? itemNode(rule, *valueIndex) : emptyString(tree_);
    auto* stringConst = tree_.make<CStringConst>(name, value);
    registerDeclaration(tree_, tree_.registry.StringConsts, *stringConst, stringConst->name);
    stringConst->setOpenPosition(tree_, kTokenString);
    constant = stringConst;
  } else {
    CTreeItem* value = nullptr;
    if (valueIndex) {
      value = itemNode(rule, *valueIndex);
    } else {
      value = tree_.make<CInteg>(tree_.numberDeclaration(name, NumberingSpace::AutoConst, 1));
    }
    auto* integerConst = tree_.make<CConst>(name, value);
    registerDeclaration(tree_, tree_.registry.Consts, *integerConst, integerConst->name);
    integerConst->setOpenPosition(tree_, kTokenConst);
    constant = integerConst;
  }
  setResult(rule, constant);
}

// flag-declaration: flags, string flags, arrays, external flags and lists.
void TreeBuilder::flagDeclaration(RuleItems& rule) {
  if (!building(tree_)) {
    clearResult(rule);
    return;
  }
  const FlagForm form = flagFormOf(rule);
  CNode* declaration = nullptr;
  int positionKey = form.string ? kTokenString : kTokenFlag;
  if (form.list) {
    auto* list = tree_.make<CListDcl>(itemText(rule, form.nameIndex), nullptr);
    registerDeclaration(tree_, tree_.registry.Lists, *list, list->name);
    declaration = list;
    positionKey = kTokenList;
  } else if (form.array) {
    declaration = buildArray(tree_, rule, form);
  } else if (form.external) {
    declaration = buildExternalFlag(tree_, rule, form);
  } else {
    declaration = buildFlag(tree_, rule, form);
  }
  declaration->setOpenPosition(tree_, positionKey);
  setResult(rule, declaration);
}

// function-reference -> name ( [ value { , value } ] ): a call of an external
// flag's binding.
void TreeBuilder::functionReference(RuleItems& rule) {
  if (!building(tree_)) {
    clearResult(rule);
    return;
  }
  auto* arguments = tree_.make<CSequence>();
  SequenceTail argumentsEnd(*arguments);
  for (int i = 3; i <= rule.count(); ++i) {
    if (rule.kind(i) == kSymbolValue) argumentsEnd.append(tree_.arena(), itemNode(rule, i));
  }
  auto* call = tree_.make<CCall>(tree_.make<CIdent>(itemText(rule, 1)), arguments, 0);
  call->setOpenPosition(tree_, kTokenLeftParen);
  setResult(rule, call);
}

// local-declaration -> LOCAL name [ = expression ] / LOCAL STRING name [ = value ]
//                    / LOCAL OBJECT REF name [ = REF target ]
// The local is numbered by its owner's local list; the statement left in the
// body is its initialisation (or nothing).
void TreeBuilder::localDeclaration(RuleItems& rule) {
  if (!building(tree_)) {
    clearResult(rule);
    return;
  }
  const int nameIndex = findItem(rule, kTokenIdent);
  const std::string_view name = itemText(rule, nameIndex);
  const std::optional<int> valueIndex = valueAfter(rule, nameIndex);
  CNode* statement = nullptr;
  if (rule.kind(2) == kTokenObject) {
    tree_.make<CObjectRef>(name, true, true);
    if (valueIndex) {
      CTreeItem* target = tree_.make<CRef>(tree_.make<CIdent>(itemText(rule, rule.count())));
      statement = tree_.make<CAssing>(tree_.make<CIdent>(name), target);
    }
  } else {
    CTreeItem* value = valueIndex ? itemNode(rule, *valueIndex) : nullptr;
    CTreeItem* initial = valueIndex ? value : tree_.make<CSkip>();
    if (rule.kind(2) == kTokenString) {
      tree_.make<CStringFlag>(name, initial, true, true);
    } else {
      tree_.make<CFlag>(name, initial, true, true);
    }
    if (valueIndex) statement = tree_.make<CAssing>(tree_.make<CIdent>(name), value);
  }
  if (!statement) statement = tree_.make<CSkip>();
  statement->setOpenPosition(tree_, kTokenLocal);
  setResult(rule, statement);
}

// internal-declaration -> INTERNAL name [ = expression ] / INTERNAL STRING name [ = value ]:
// a parameter of the phrase or conversation being read; a given value is set
// when the game starts.
void TreeBuilder::internalDeclaration(RuleItems& rule) {
  if (!building(tree_)) {
    clearResult(rule);
    return;
  }
  const bool isString = rule.kind(2) == kTokenString;
  const int nameIndex = isString ? 3 : 2;
  const std::string_view name = itemText(rule, nameIndex);
  const std::optional<int> valueIndex = valueAfter(rule, nameIndex);
  CTreeItem* initial = valueIndex ? itemNode(rule, *valueIndex) : tree_.make<CSkip>();
  CNode* declaration = nullptr;
  if (isString) {
    declaration = tree_.make<CStringFlag>(name, initial, true, false);
  } else {
    declaration = tree_.make<CFlag>(name, initial, true, false);
  }
  if (valueIndex) {
    // The block is found under the name it is registered with: a method's
    // phrase under its qualified name ("box::open").
    const std::string_view block = tree_.CurrentPhrase && tree_.CurrentPhrase->qualifiedName
                                       ? std::string_view(tree_.CurrentPhrase->qualifiedName)
                                       : std::string_view(tree_.CurrentBlockName);
    appendInitial(tree_, tree_.make<CSimpleChInt>(tree_.make<CIdent>(block), tree_.make<CIdent>(name), initial));
  }
  declaration->setOpenPosition(tree_, kTokenInternal);
  setResult(rule, declaration);
}

}  // namespace varn
