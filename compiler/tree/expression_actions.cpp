// The tree builder's hooks for values, expressions, SOLVE, conditions, room
// conditions (whose bare names are attributes of the room being tested) and
// event conditions. The comparisons have three node classes: "<>", ">=" and
// "<=" are built as the negation of "==", "<" and ">".
#include "compiler/frontend/token_codes.h"
#include "compiler/tree/builder_support.h"
#include "compiler/tree/tree_builder.h"

namespace varn {
namespace {

bool isComparison(int kind) {
  switch (kind) {
    case kTokenEqual:
    case kTokenNotEqual:
    case kTokenGreater:
    case kTokenGreaterEqual:
    case kTokenLess:
    case kTokenLessEqual: return true;
    default: return false;
  }
}

// left op right for a comparison operator token.
CNode* comparison(TreeContext& ctx, int operatorToken, CTreeItem* left, CTreeItem* right) {
  switch (operatorToken) {
    case kTokenNotEqual: return ctx.make<CNot>(ctx.make<CEqual>(left, right));
    case kTokenGreater: return ctx.make<CGreater>(left, right);
    case kTokenGreaterEqual: return ctx.make<CNot>(ctx.make<CLess>(left, right));
    case kTokenLess: return ctx.make<CLess>(left, right);
    case kTokenLessEqual: return ctx.make<CNot>(ctx.make<CGreater>(left, right));
    default: return ctx.make<CEqual>(left, right);
  }
}

// tested [NOT] IN [ range-items ]: the items of the set run from the "[" to
// the closing "]", the rule's last item.
CNode* membership(TreeContext& ctx, const RuleItems& rule, CTreeItem* tested) {
  const int open = findItem(rule, kTokenLeftBracket, 2);
  CNode* in = ctx.make<CIn>(tested, sequenceOfItems(ctx, rule, open + 1, rule.count() - 1));
  return itemIs(rule, 2, kTokenNot) ? ctx.make<CNot>(in) : in;
}

// AND / OR between the first and the third item.
CNode* junction(TreeContext& ctx, const RuleItems& rule) {
  if (rule.kind(2) == kTokenAnd) return ctx.make<CAnd>(itemNode(rule, 1), itemNode(rule, 3));
  return ctx.make<COr>(itemNode(rule, 1), itemNode(rule, 3));
}

// STRLIT [ + value ] / (STR or STRING) ( expression ) [ + value ]
CTreeItem* stringValue(TreeContext& ctx, const RuleItems& rule) {
  if (rule.kind(1) == kTokenStringLiteral) {
    CNode* literal = makeStringLiteral(ctx, itemText(rule, 1));
    return rule.count() == 3 ? ctx.make<CConcat>(literal, itemNode(rule, 3)) : literal;
  }
  // STR ( expression ) [ + value ]: the conversion is the expression itself.
  CTreeItem* converted = itemNode(rule, 3);
  return rule.count() == 6 ? ctx.make<CConcat>(converted, itemNode(rule, 6)) : converted;
}

// The test type an IS condition's type word stands for.
std::int32_t testTypeOf(int typeWord) {
  switch (typeWord) {
    case kTokenString: return 5;
    case kTokenObject: return 61;
    case kTokenList: return 74;
    default:  // INT, FLAG
      return 3;
  }
}

}  // namespace

// value -> expression / STRLIT [ + value ] / (STR or STRING) ( expression ) [ + value ]
void TreeBuilder::value(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  if (rule.kind(1) == kSymbolExpression) return;
  setResult(rule, stringValue(tree_, rule));
}

// string-term -> STRLIT [ + value ] / (STR or STRING) ( expression ) [ + value ]
void TreeBuilder::stringTerm(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  setResult(rule, stringValue(tree_, rule));
}

// expression -> NUMBER / IDENT / IDENT [ expression ] / path / ROOM ( room-selector ) . IDENT / method-call
//             / call / ASKCH / ASKCH KEEP / list-query / solve / ( expression ) / ( on-event )
//             / expression ( * / / / + / - ) expression
void TreeBuilder::expression(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  const int first = rule.kind(1);
  if (first == kTokenNumber) {
    CNode* number = tree_.make<CInteg>(numberValue(tree_, itemText(rule, 1)));
    number->setOpenPosition(tree_, kTokenNumber);
    return setResult(rule, number);
  }
  if (first == kTokenIdent) {
    CNode* node = nullptr;
    int positions = 1;
    if (itemIs(rule, 2, kTokenLeftBracket)) {
      node = arrayElement(tree_, itemText(rule, 1), itemNode(rule, 3));
    } else {
      const DottedNames names = readDottedNames(rule, 1);
      if (names.names.size() == 1) {
        node = tree_.make<CIdent>(names.names.front());
      } else {
        const ObjectPath path = objectPath(tree_, names.names);
        node = tree_.make<CGetAttribute>(path.object, path.last);
        // One recorded name per name of the path; the first name's decides.
        positions = static_cast<int>(names.names.size());
      }
    }
    for (int i = 0; i < positions; ++i) node->setOpenPosition(tree_, kTokenIdent);
    return setResult(rule, node);
  }
  if (first == kTokenRoom) {
    CNode* node = tree_.make<CRoomGetAttribute>(itemNode(rule, 3), itemText(rule, 6));
    node->setOpenPosition(tree_, kTokenRoom);
    return setResult(rule, node);
  }
  if (first == kTokenAskch || first == kTokenAskchoice) {
    // ASKCH used as a value is the same node as the statement.
    const bool keep = itemIs(rule, 2, kTokenKeep);
    return setResult(rule, tree_.makePlainNode(keep ? NodeKind::AskChoiceKeep : NodeKind::AskChoice));
  }
  if (first == kTokenLeftParen) return setResult(rule, itemNode(rule, 2));
  if (rule.count() == 3) {
    return setResult(rule, arithmetic(tree_, rule.kind(2), itemNode(rule, 1), itemNode(rule, 3)));
  }
  // A call, method call, list query or SOLVE: its own value.
}

// solve -> SOLVE ( expression , expression [ IF condition ] ) [ KEEP TILL ( event-condition ) ]
void TreeBuilder::solve(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  auto* parts = tree_.make<CSequence>();
  SequenceTail partsEnd(*parts);
  const int close = findItem(rule, kTokenRightParen, 3);
  for (int i = 3; i < close; ++i) {
    if (rule.kind(i) != kSymbolExpression) continue;
    CTreeItem* part = itemNode(rule, i);
    if (itemIs(rule, i + 1, kTokenIf)) {
      // An expression with IF condition is solved only under that condition.
      auto* guarded = tree_.make<CSequence>();
      guarded->append(tree_.arena(), part);
      part = tree_.make<CIf>(itemNode(rule, i + 2), guarded, tree_.make<CSequence>());
    }
    partsEnd.append(tree_.arena(), part);
  }
  const int keep = findItem(rule, kTokenKeep, close + 1);
  CTreeItem* until = keep ? itemNode(rule, keep + 3) : nullptr;
  CNode* node = tree_.make<CSolve>(parts, until);
  node->setOpenPosition(tree_, kTokenSolve);
  setResult(rule, node);
}

// room-selector -> value / room-condition
void TreeBuilder::roomSelector(RuleItems& rule) {
  // The value form is built whatever the error flag.
  if (rule.kind(1) == kSymbolValue) setResult(rule, tree_.make<CEvaluateRoomName>(itemNode(rule, 1)));
}

// room-condition -> ( room-condition ) / room-condition AND room-condition / room-condition OR room-condition
//   / NOT room-condition / IDENT ( == / <> ) value / IDENT ( > / >= / < / <= ) expression
//   / IDENT [ NOT ] IN [ [ range-item { , range-item } ] ]
void TreeBuilder::roomCondition(RuleItems& rule) {
  if (buildingStopped(tree_)) return clearResult(rule);
  switch (rule.kind(1)) {
    case kTokenLeftParen: return setResult(rule, itemNode(rule, 2));
    case kTokenNot:
      // No opening position here, unlike NOT in a condition.
      return setResult(rule, tree_.make<CNot>(itemNode(rule, 2)));
    case kSymbolRoomCondition: return setResult(rule, junction(tree_, rule));
    default: break;
  }
  // The bare name is an attribute of the room being tested.
  CNode* attribute = tree_.make<CSpecialIdent>(itemText(rule, 1));
  if (isComparison(rule.kind(2))) {
    return setResult(rule, comparison(tree_, rule.kind(2), attribute, itemNode(rule, 3)));
  }
  setResult(rule, membership(tree_, rule, attribute));
}

// condition: after the type word of IS. The test type is kept in the rule's
// result for the end of the rule, whatever the error flag.
void TreeBuilder::isType(RuleItems& rule) { rule.result().code = testTypeOf(rule.kind(3)); }

// condition -> ( condition ) / TRUE / FALSE / condition AND condition / condition OR condition / NOT condition
//   / value ( == / <> ) value / expression ( > / >= / < / <= ) expression
//   / expression [ NOT ] IN [ [ range-item { , range-item } ] ]
//   / IS value ( INT / FLAG / OBJECT / LIST / STRING [ FLAG ] ) / HAS IDENT { . IDENT } [ attr-word ] IDENT
//   / AT END { IDENT . } IDENT
void TreeBuilder::condition(RuleItems& rule) {
  // AT END is built whatever the error flag.
  if (rule.kind(1) == kTokenAt) {
    const DottedNames list = readDottedNames(rule, 3);
    return setResult(rule, tree_.make<CListEnd>(fullPath(tree_, list.names)));
  }
  if (buildingStopped(tree_)) return clearResult(rule);
  switch (rule.kind(1)) {
    case kTokenLeftParen: return setResult(rule, itemNode(rule, 2));
    case kTokenTrue: return setResult(rule, tree_.makePlainNode(NodeKind::True));
    case kTokenFalse: return setResult(rule, tree_.makePlainNode(NodeKind::False));
    case kTokenNot: {
      CNode* node = tree_.make<CNot>(itemNode(rule, 2));
      node->setOpenPosition(tree_, kTokenNot);
      return setResult(rule, node);
    }
    case kTokenIs: return setResult(rule, tree_.make<CIs>(itemNode(rule, 2), rule.result().code));
    case kTokenHas: {
      const DottedNames object = readDottedNames(rule, 2);
      CNode* node = tree_.make<CHasAttribute>(fullPath(tree_, object.names), itemText(rule, rule.count()));
      node->setOpenPosition(tree_, kTokenHas);
      return setResult(rule, node);
    }
    case kSymbolCondition: return setResult(rule, junction(tree_, rule));
    default: break;
  }
  // value or expression, then a comparison or [NOT] IN
  if (isComparison(rule.kind(2))) {
    return setResult(rule, comparison(tree_, rule.kind(2), itemNode(rule, 1), itemNode(rule, 3)));
  }
  setResult(rule, membership(tree_, rule, itemNode(rule, 1)));
}

// event-condition -> IDENT / string-term / ( TIMER / TIMER1 / ... / TIMER9 ) + expression / CHECK ( condition )
//   / ( event-condition ) / event-condition AND event-condition / event-condition OR event-condition
void TreeBuilder::eventCondition(RuleItems& rule) {
  // CHECK ( condition ) and ( event-condition ) take the inner value whatever
  // the error flag.
  if (rule.kind(1) == kTokenCheck) return setResult(rule, itemNode(rule, 3));
  if (rule.kind(1) == kTokenLeftParen) return setResult(rule, itemNode(rule, 2));
  if (buildingStopped(tree_)) return clearResult(rule);
  const int first = rule.kind(1);
  if (first == kTokenIdent) return setResult(rule, tree_.make<CEvent>(quoted(itemText(rule, 1))));
  if (isTimerToken(first)) {
    return setResult(rule, tree_.make<CAdd>(tree_.make<CEvent>(timerEventName(first)), itemNode(rule, 3)));
  }
  if (first == kSymbolStringTerm) {
    // The event's name is the text in double quotes; the two quotes are
    // separate nodes, taken as they stand.
    CNode* opening = tree_.make<CString>("\"", false);
    CNode* closing = tree_.make<CString>("\"", false);
    CNode* name = tree_.make<CConcat>(tree_.make<CConcat>(opening, itemNode(rule, 1)), closing);
    return setResult(rule, tree_.make<CEvent>(static_cast<CTreeItem*>(name)));
  }
  setResult(rule, junction(tree_, rule));
}

}  // namespace varn
