// The tree builder's hooks for statements: the statements without operands,
// dialogue statements, IF, SWITCH, FOR, event handlers, ROOM CHECK,
// assignments and increments, calls, change-internals, and the operations on
// objects' attributes and methods. Each hook reads its rule's items by their
// kinds and sets the rule's result; once an error has been reported a hook
// builds nothing and yields null.
#include "compiler/frontend/token_codes.h"
#include "compiler/passes/identify_pass.h"
#include "compiler/tree/builder_support.h"
#include "compiler/tree/tree_builder.h"

namespace varn {
namespace {

// The arguments of a call, method call or change-internals: the items after
// the "(" at item `open` up to ")". A LEAVE becomes a new plain "Leave" node,
// a value is taken as it is, commas are skipped. Empty without parentheses.
CSequence* readArguments(TreeContext& ctx, const RuleItems& rule, int open) {
  auto* arguments = ctx.make<CSequence>();
  if (!itemIs(rule, open, kTokenLeftParen)) return arguments;
  SequenceTail argumentsEnd(*arguments);
  for (int i = open + 1; i <= rule.count() && rule.kind(i) != kTokenRightParen; ++i) {
    if (rule.kind(i) == kTokenLeave) {
      argumentsEnd.append(ctx.arena(), ctx.makePlainNode(NodeKind::Leave));
    } else if (isSymbolKind(rule.kind(i))) {
      argumentsEnd.append(ctx.arena(), itemNode(rule, i));
    }
  }
  return arguments;
}

// The target of an assignment, increment or decrement (its first items).
struct Target {
  enum class Form { Name, Element, Path, Room } form;
  DottedNames path;  // Name: one name; Element: the array; Path: all names
  CTreeItem* index = nullptr;  // Element
  CTreeItem* selector = nullptr;  // Room
  std::string_view roomAttribute;  // Room: the name after "."
  int next = 0;  // the first item after the target
};

Target readTarget(const RuleItems& rule) {
  Target target{};
  if (rule.kind(1) == kTokenRoom) {
    // ROOM ( selector ) . name
    target.form = Target::Form::Room;
    target.selector = itemNode(rule, 3);
    target.roomAttribute = itemText(rule, 6);
    target.next = 7;
  } else if (itemIs(rule, 2, kTokenLeftBracket)) {
    // name [ index ]
    target.form = Target::Form::Element;
    target.path.names.push_back(itemText(rule, 1));
    target.index = itemNode(rule, 3);
    target.next = 5;
  } else {
    target.path = readDottedNames(rule, 1);
    target.form = target.path.names.size() == 1 ? Target::Form::Name : Target::Form::Path;
    target.next = target.path.next;
  }
  return target;
}

// target op= value and target ++ / --: the target gets op(its own value,
// operand), built on separate identifier nodes but on one shared element,
// path or selector node.
CNode* updateTarget(TreeContext& ctx, const Target& target, int operatorToken, CTreeItem* operand, bool elementIsFlag) {
  switch (target.form) {
    case Target::Form::Name: {
      const std::string_view name = target.path.names.front();
      CNode* assigned = ctx.make<CIdent>(name);
      return ctx.make<CAssing>(assigned, arithmetic(ctx, operatorToken, ctx.make<CIdent>(name), operand));
    }
    case Target::Form::Element: {
      const std::string_view name = target.path.names.front();
      CNode* element =
          elementIsFlag ? ctx.make<CSlice>(ctx.findArray(name), target.index) : arrayElement(ctx, name, target.index);
      return ctx.make<CAssing>(element, arithmetic(ctx, operatorToken, element, operand));
    }
    case Target::Form::Path: {
      const ObjectPath path = objectPath(ctx, target.path.names);
      CNode* current = ctx.make<CGetAttribute>(path.object, path.last);
      return ctx.make<CSetAttribute>(path.object, arithmetic(ctx, operatorToken, current, operand), path.last);
    }
    case Target::Form::Room: {
      CNode* current = ctx.make<CRoomGetAttribute>(target.selector, target.roomAttribute);
      return ctx.make<CRoomSetAttribute>(target.selector, target.roomAttribute,
                                         arithmetic(ctx, operatorToken, current, operand));
    }
  }
  return nullptr;
}

// target = value
CNode* assignTarget(TreeContext& ctx, const Target& target, CTreeItem* value) {
  switch (target.form) {
    case Target::Form::Name: return ctx.make<CAssing>(ctx.make<CIdent>(target.path.names.front()), value);
    case Target::Form::Element:
      return ctx.make<CAssing>(arrayElement(ctx, target.path.names.front(), target.index), value);
    case Target::Form::Path: {
      const ObjectPath path = objectPath(ctx, target.path.names);
      return ctx.make<CSetAttribute>(path.object, value, path.last);
    }
    case Target::Form::Room: return ctx.make<CRoomSetAttribute>(target.selector, target.roomAttribute, value);
  }
  return nullptr;
}

// name ++ / name -- and the other targets: op(target, 1) into the target.
// An element is always a flag array's here. Only the ROOM form has a
// position.
void stepTarget(TreeContext& ctx, RuleItems& rule, int operatorToken) {
  if (buildingStopped(ctx)) return clearResult(rule);
  const Target target = readTarget(rule);
  CNode* one = ctx.make<CInteg>(1);
  CNode* result = updateTarget(ctx, target, operatorToken, one, true);
  if (target.form == Target::Form::Room) result->setOpenPosition(ctx, kTokenRoom);
  setResult(rule, result);
}

// The plain statement node of a statement without operands, or -1.
int plainStatementKind(const RuleItems& rule) {
  const bool second = rule.count() >= 2;
  switch (rule.kind(1)) {
    case kTokenAskch:
    case kTokenAskchoice: return second ? NodeKind::AskChoiceKeep : NodeKind::AskChoice;
    case kTokenWait: return second ? NodeKind::WaitKeep : NodeKind::Wait;
    case kTokenStop:
      // STOP CHAT, or STOP CHAT IMM / IMMED / IMMEDIATELY
      return rule.count() >= 3 ? NodeKind::EndChat : NodeKind::LazyEndChat;
    case kTokenClear: return itemIs(rule, 2, kTokenPhrase) ? NodeKind::ClearPhrase : NodeKind::ClearChinfo;
    case kTokenNext: return NodeKind::Next;
    case kTokenRepeat: return NodeKind::Repeat;
    case kTokenExit: return NodeKind::Exit;
    default: return -1;
  }
}

// The first ")" at or after item `from`: nested parts are single items, so
// it closes the rule's own parenthesis.
int closingParen(const RuleItems& rule, int from) { return findItem(rule, kTokenRightParen, from); }

}  // namespace

// statement -> simple-statement / if / ... / ASKCH [KEEP] / WAIT [KEEP] / STOP CHAT [IMM] / CLEAR PHRASE
//            / CLEAR CHINFO / NEXT CONV / REPEAT / EXIT / RETURN value / PRINT ( value ) / CHINFO ( value )
//            / USERCH ( value , expression )
void TreeBuilder::statement(RuleItems& rule) {
  // A statement made of one sub-rule takes its value.
  if (rule.count() == 1 && isSymbolKind(rule.kind(1))) return;
  if (buildingStopped(tree_)) return clearResult(rule);
  if (const int plain = plainStatementKind(rule); plain >= 0) {
    return setResult(rule, tree_.makePlainNode(static_cast<std::int16_t>(plain)));
  }
  switch (rule.kind(1)) {
    case kTokenReturn: return setResult(rule, openedAt(tree_, tree_.make<CReturn>(itemNode(rule, 2)), kTokenReturn));
    case kTokenPrint: return setResult(rule, openedAt(tree_, tree_.make<CPrintPhrase>(itemNode(rule, 3)), kTokenPrint));
    case kTokenChinfo:
      return setResult(rule, openedAt(tree_, tree_.make<CChoiceInfo>(itemNode(rule, 3)), kTokenChinfo));
    case kTokenUserch:
      return setResult(rule, openedAt(tree_, tree_.make<CUserCh>(itemNode(rule, 3), itemNode(rule, 5)), kTokenUserch));
    default: return clearResult(rule);
  }
}

// if -> IF ( condition ) THEN body-item / IF ( condition ) { body-item } [ ELSE { body-item } ] END IF
void TreeBuilder::ifStatement(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  CSequence* thenPart = nullptr;
  CSequence* elsePart = nullptr;
  if (itemIs(rule, 5, kTokenThen)) {
    thenPart = sequenceOfItems(tree_, rule, 6, 6);
    elsePart = tree_.make<CSequence>();
  } else {
    const int end = findItem(rule, kTokenEnd, 5);
    const int elseAt = findItem(rule, kTokenElse, 5);
    thenPart = sequenceOfItems(tree_, rule, 5, (elseAt ? elseAt : end) - 1);
    elsePart = elseAt ? sequenceOfItems(tree_, rule, elseAt + 1, end - 1) : tree_.make<CSequence>();
  }
  CNode* node = tree_.make<CIf>(itemNode(rule, 3), thenPart, elsePart);
  node->setOpenPosition(tree_, kTokenLeftParen);
  node->setOpenPosition(tree_, kTokenIf);
  setResult(rule, node);
}

// switch -> SWITCH ( expression ) { when-clause } [ ELSE { body-item } ] END SWITCH
void TreeBuilder::switchStatement(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  const int end = findItem(rule, kTokenEnd, 5);
  const int elseAt = findItem(rule, kTokenElse, 5);
  CSequence* cases = sequenceOfItems(tree_, rule, 5, (elseAt ? elseAt : end) - 1);
  CSequence* elsePart = elseAt ? sequenceOfItems(tree_, rule, elseAt + 1, end - 1) : tree_.make<CSequence>();
  CNode* node = tree_.make<CSwitch>(itemNode(rule, 3), cases, elsePart);
  node->setOpenPosition(tree_, kTokenSwitch);
  node->setOpenPosition(tree_, kTokenSwitch);
  setResult(rule, node);
}

// when-clause -> WHEN range-item { , range-item } : { body-item }
void TreeBuilder::whenClause(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  const int colon = findItem(rule, kTokenColon, 2);
  CSequence* values = sequenceOfItems(tree_, rule, 2, colon - 1);
  CSequence* body = sequenceOfItems(tree_, rule, colon + 1, rule.count());
  setResult(rule, openedAt(tree_, tree_.make<CWhen>(values, body), kTokenWhen));
}

// range-item -> expression [ .. expression ]
void TreeBuilder::rangeItem(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  if (rule.count() == 3) setResult(rule, tree_.make<CRange>(itemNode(rule, 1), itemNode(rule, 3)));
}

// for -> FOR ( [ IDENT = expression ] , condition , { body-item } ) { body-item } END FOR
void TreeBuilder::forStatement(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  const bool named = itemIs(rule, 3, kTokenIdent);
  const int firstComma = named ? 6 : 3;
  const int secondComma = firstComma + 2;
  const int close = closingParen(rule, secondComma + 1);
  const int end = findItem(rule, kTokenEnd, close + 1);
  CNode* variable = named ? tree_.make<CIdent>(itemText(rule, 3)) : nullptr;
  CTreeItem* initialValue = named ? itemNode(rule, 5) : nullptr;
  CSequence* step = sequenceOfItems(tree_, rule, secondComma + 1, close - 1);
  CSequence* body = sequenceOfItems(tree_, rule, close + 1, end - 1);
  CNode* node = tree_.make<CFor>(variable, initialValue, itemNode(rule, firstComma + 1), step, body);
  node->setOpenPosition(tree_, kTokenFor);
  node->setOpenPosition(tree_, kTokenFor);
  setResult(rule, node);
}

// on-event -> ON EVENT event-condition simple-statement [ LAZY ] [ ALWAYS / ONCE ] [ TILL NUMBER TIMES ]
//             [ INDEX ( expression ) ]
void TreeBuilder::onEvent(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  bool once = false;
  bool always = false;
  bool lazy = false;
  std::int32_t count = 0;
  CTreeItem* index = nullptr;
  for (int i = 5; i <= rule.count(); ++i) {
    switch (rule.kind(i)) {
      case kTokenAlways: always = true; break;
      case kTokenLazy: lazy = true; break;
      case kTokenOnce: once = true; break;
      case kTokenTill: count = numberValue(tree_, itemText(rule, i + 1)); break;
      case kTokenIndex: index = itemNode(rule, i + 2); break;
      default: break;
    }
  }
  CNode* node = tree_.make<COnEvent>(itemNode(rule, 3), itemNode(rule, 4), once, always, lazy, count, index);
  setResult(rule, openedAt(tree_, node, kTokenOn));
}

// room-check -> ROOM CHECK ( [ condition ] ) CALL IDENT
void TreeBuilder::roomCheck(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  // The condition is read as attributes of the room being checked, now.
  IdentifyPass pass(tree_);
  auto* condition = tree_.make<CSequence>();
  const int close = closingParen(rule, 4);
  SequenceTail conditionEnd(*condition);
  for (int i = 4; i < close; ++i) conditionEnd.append(tree_.arena(), identifyInAttributeMode(pass, itemNode(rule, i)));
  CNode* node = tree_.make<CRoomCheck>(condition, itemText(rule, rule.count()));
  setResult(rule, openedAt(tree_, node, kTokenRoom));
}

// simple-statement -> assignment / call / ... / ENABLE IDENT / DISABLE IDENT / throw / CLEAR EVENT expression
//                   / ENTER IDENT / list-add / ... / list-name CLEAR / list-name REWIND
void TreeBuilder::simpleStatement(RuleItems& rule) {
  // A simple statement made of one sub-rule takes its value.
  if (rule.count() == 1 && isSymbolKind(rule.kind(1))) return;
  if (buildingStopped(tree_)) return clearResult(rule);
  switch (rule.kind(1)) {
    case kTokenEnable:
      return setResult(rule, openedAt(tree_, tree_.make<CEnable>(tree_.make<CIdent>(itemText(rule, 2))), kTokenEnable));
    case kTokenDisable:
      return setResult(rule,
                       openedAt(tree_, tree_.make<CDisable>(tree_.make<CIdent>(itemText(rule, 2))), kTokenDisable));
    case kTokenClear: return setResult(rule, tree_.make<CClearEvent>(itemNode(rule, 3)));
    case kTokenEnter: return setResult(rule, openedAt(tree_, tree_.make<CEnterRoom>(itemText(rule, 2)), kTokenEnter));
    default: break;
  }
  // list-name CLEAR, list-name REWIND
  const DottedNames list = readDottedNames(rule, 1);
  CTreeItem* path = fullPath(tree_, list.names);
  if (itemIs(rule, list.next, kTokenRewind)) return setResult(rule, tree_.make<CListRewind>(path));
  setResult(rule, tree_.make<CListClear>(path));
}

// assignment -> target = value / target ( + / - / * / / ) = value
void TreeBuilder::assignment(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  const Target target = readTarget(rule);
  CTreeItem* value = itemNode(rule, rule.count());
  const int operatorToken = rule.kind(target.next);
  CNode* node = operatorToken == kTokenAssign ? assignTarget(tree_, target, value)
                                              : updateTarget(tree_, target, operatorToken, value, false);
  node->setOpenPosition(tree_, target.form == Target::Form::Room ? kTokenRoom : kTokenIdent);
  setResult(rule, node);
}

// increment -> target ++
void TreeBuilder::increment(RuleItems& rule) { stepTarget(tree_, rule, kTokenPlus); }

// decrement -> target --
void TreeBuilder::decrement(RuleItems& rule) { stepTarget(tree_, rule, kTokenMinus); }

// call -> CALL [ ONCE ] IDENT [ ( [ argument { , argument } ] ) ]
void TreeBuilder::call(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  const bool once = itemIs(rule, 2, kTokenOnce);
  const int name = once ? 3 : 2;
  CSequence* arguments = readArguments(tree_, rule, name + 1);
  CNode* node = tree_.make<CCall>(tree_.make<CIdent>(itemText(rule, name)), arguments, once ? 1 : 0);
  setResult(rule, openedAt(tree_, node, kTokenCall));
}

// method-call -> [ CALLM [ ONCE ] ] path ( [ argument { , argument } ] )
void TreeBuilder::methodCall(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  int first = 1;
  int callMode = 0;
  if (rule.kind(1) == kTokenCallm) {
    first = 2;
    if (itemIs(rule, 2, kTokenOnce)) {
      first = 3;
      callMode = 1;
    }
  }
  const DottedNames names = readDottedNames(rule, first);
  const ObjectPath path = objectPath(tree_, names.names);
  CSequence* arguments = readArguments(tree_, rule, names.next);
  CNode* node = tree_.make<CCallMethod>(path.object, arguments, callMode, path.last);
  setResult(rule, openedAt(tree_, node, kTokenLeftParen));
}

// change-internals -> (CHINT or CHANGEINTERNALS) OF IDENT ( ( value / LEAVE ) { LEAVE / , value } )
//                   / IDENT OF IDENT = value
void TreeBuilder::changeInternals(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  if (rule.kind(1) == kTokenIdent) {
    CNode* target = tree_.make<CIdent>(itemText(rule, 3));
    CNode* member = tree_.make<CIdent>(itemText(rule, 1));
    return setResult(rule, tree_.make<CSimpleChInt>(target, member, itemNode(rule, 5)));
  }
  // The arguments are read by their kinds, so that a LEAVE written right after
  // a value without a comma counts as the next argument.
  CSequence* arguments = readArguments(tree_, rule, 4);
  setResult(rule, tree_.make<CChInt>(tree_.make<CIdent>(itemText(rule, 3)), arguments));
}

// add-attribute -> object-prefix ADD [ attr-word ] IDENT [ = expression ]
//                / object-prefix ADD STRING [ attr-word ] IDENT [ = value ]
//                / object-prefix ADD REF [ attr-word ] IDENT = REF IDENT
void TreeBuilder::addAttribute(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  const DottedNames object = readDottedNames(rule, 1);
  int i = object.next + 1;  // after ADD
  std::int16_t type = 0;
  if (itemIs(rule, i, kTokenString)) {
    type = 1;
    ++i;
  } else if (itemIs(rule, i, kTokenRef)) {
    type = 2;
    ++i;
  }
  if (itemIs(rule, i, kTokenAttr) || itemIs(rule, i, kTokenAttribute)) ++i;
  const std::string_view name = itemText(rule, i);
  const int last = rule.count();
  const bool hasValue = isSymbolKind(rule.kind(last));
  CTreeItem* value = nullptr;
  if (type == 2) {
    value = tree_.make<CRef>(tree_.make<CIdent>(itemText(rule, last)));
  } else if (hasValue) {
    value = itemNode(rule, last);
  } else if (type == 1) {
    value = makeStringLiteral(tree_, "\"\"");
  } else {
    value = tree_.make<CInteg>(0);
  }
  CNode* node = tree_.make<CAddAttribute>(fullPath(tree_, object.names), value, name, type);
  setResult(rule, openedAt(tree_, node, kTokenAdd));
}

// delete-attribute -> object-prefix (DEL or DELETE) [ attr-word ] IDENT
void TreeBuilder::deleteAttribute(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  const DottedNames object = readDottedNames(rule, 1);
  setResult(rule, tree_.make<CDelAttribute>(fullPath(tree_, object.names), itemText(rule, rule.count())));
}

// copy-object -> object-prefix COPY IDENT
void TreeBuilder::copyObject(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  const DottedNames object = readDottedNames(rule, 1);
  CNode* source = tree_.make<CIdent>(itemText(rule, rule.count()));
  setResult(rule, openedAt(tree_, tree_.make<CCopyObject>(fullPath(tree_, object.names), source), kTokenCopy));
}

// add-method -> object-prefix ADD METHOD IDENT = IDENT
//             / object-prefix COPY METHOD IDENT = IDENT . IDENT { . IDENT }
void TreeBuilder::addMethod(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  const DottedNames object = readDottedNames(rule, 1);
  const int keyword = object.next;  // ADD or COPY
  const std::string_view method = itemText(rule, keyword + 2);
  CTreeItem* path = fullPath(tree_, object.names);
  if (rule.kind(keyword) == kTokenAdd) {
    CNode* function = tree_.make<CIdent>(itemText(rule, keyword + 4));
    return setResult(rule, openedAt(tree_, tree_.make<CAddMethod>(path, function, method), kTokenAdd));
  }
  const DottedNames sourceNames = readDottedNames(rule, keyword + 4);
  const ObjectPath source = objectPath(tree_, sourceNames.names);
  setResult(rule, openedAt(tree_, tree_.make<CCopyMethod>(path, source.object, method, source.last), kTokenCopy));
}

// delete-method -> object-prefix (DEL or DELETE) METHOD IDENT
void TreeBuilder::deleteMethod(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  const DottedNames object = readDottedNames(rule, 1);
  CNode* node = tree_.make<CDelMethod>(fullPath(tree_, object.names), itemText(rule, rule.count()));
  setResult(rule, openedAt(tree_, node, kTokenMethod));
}

// throw -> THROW [ EVENT ] ( IDENT / TIMER / TIMER1 / ... / TIMER9 / string-term )
void TreeBuilder::throwStatement(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  const int thrown = itemIs(rule, 2, kTokenEvent) ? 3 : 2;
  const int kind = rule.kind(thrown);
  CNode* event = nullptr;
  if (kind == kTokenIdent) {
    event = tree_.make<CEvent>(quoted(itemText(rule, thrown)));
  } else if (isTimerToken(kind)) {
    event = tree_.make<CEvent>(timerEventName(kind));
  } else {
    event = tree_.make<CEvent>(itemNode(rule, thrown));
  }
  setResult(rule, openedAt(tree_, tree_.make<CThrow>(event), kTokenThrow));
}

}  // namespace varn
