// What the tree builder's hooks share: reading the items of a rule (token
// texts, nodes, keyword positions), the rule's result, the two shapes of a
// dotted path (fullPath and objectPath), string literals and numbers, and
// sequences made of a run of items.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/frontend/rule_items.h"
#include "compiler/tree/tree.h"

namespace varn {

// --- items ---
// True when item i exists and has that kind (token code or kSymbol...).
bool itemIs(const RuleItems& rule, int i, int kind);
// The first item of that kind at or after `from`; 0 when there is none.
int findItem(const RuleItems& rule, int kind, int from = 1);
// The text of an IDENT, NUMBER or STRLIT item as written; empty for others.
std::string_view itemText(const RuleItems& rule, int i);
// The node or sequence a nonterminal item carries; null for tokens.
CTreeItem* itemNode(const RuleItems& rule, int i);
// True for the kinds of nonterminals (their items carry built values).
bool isSymbolKind(int kind);

// --- the rule's result ---
void setResult(RuleItems& rule, CTreeItem* item);
// The result becomes null: what an action yields once the error flag is set.
void clearResult(RuleItems& rule);
// True once an error has been reported: actions then build nothing.
bool buildingStopped(TreeContext& ctx);
// Gives node the opening position recorded under key (setOpenPosition) and
// returns it.
CNode* openedAt(TreeContext& ctx, CNode* node, int key);

// --- dotted paths ---
// The names of a dotted path read from item `first` on: every IDENT of the
// run of IDENT and "." items; `next` is the first item after the run.
struct DottedNames {
  std::vector<std::string_view> names;
  int next = 0;
};
// A name directly after a name ends the run (HAS a.b c: a, b).
DottedNames readDottedNames(const RuleItems& rule, int first);

// A list or value named by the whole path: a CIdent of the first name, then
// one CGetAttribute per further name on the chain so far. names is not empty.
CTreeItem* fullPath(TreeContext& ctx, std::span<const std::string_view> names);

// An object followed by the name an operation concerns: the chain of all
// names but the last, the last kept apart. names holds at least two names.
struct ObjectPath {
  CTreeItem* object;
  std::string_view last;
};
ObjectPath objectPath(TreeContext& ctx, std::span<const std::string_view> names);

// --- texts and numbers ---
// A string literal as the lexer delivered it, quotes and escape pairs
// included, as a decoded CString.
CString* makeStringLiteral(TreeContext& ctx, std::string_view literal);
// A name wrapped in double quotes, the form event names and quoted texts take.
std::string quoted(std::string_view name);
// The decimal value of a NUMBER token. Values past the 32-bit range are
// reported and held at its top.
std::int32_t numberValue(TreeContext& ctx, std::string_view digits);

// --- nodes several rules build ---
// The element name[index]: a CSlice when the array findArray gives is a flag
// array or an external flag array, else a CStringSlice.
CNode* arrayElement(TreeContext& ctx, std::string_view name, CTreeItem* index);
// CAdd, CSub, CMul or CDiv for the operator token "+", "-", "*" or "/".
CNode* arithmetic(TreeContext& ctx, int operatorToken, CTreeItem* left, CTreeItem* right);
// TIMER and TIMER1 to TIMER9, and the names of their events: "T", "T1" ... "T9".
bool isTimerToken(int kind);
std::string timerEventName(int kind);

// --- sequences ---
// A new sequence of the values of the nonterminal items in [first, last], in
// order; token items (commas, keywords) are skipped.
CSequence* sequenceOfItems(TreeContext& ctx, const RuleItems& rule, int first, int last);

}  // namespace varn
