// Helpers shared by the tree builder's hooks: item access, results, dotted
// paths, literals and item sequences.
#include "compiler/tree/builder_support.h"

#include <limits>
#include <string>

#include "compiler/frontend/token_codes.h"
#include "compiler/frontend/token_text_table.h"

namespace varn {

// The range is tested before the kind is read, so any i may be passed, also the 0 with which
// findItem() says that nothing was found.
bool itemIs(const RuleItems& rule, int i, int kind) { return i >= 1 && i <= rule.count() && rule.kind(i) == kind; }

int findItem(const RuleItems& rule, int kind, int from) {
  const int count = rule.count();
  // Items are numbered from 1, so a smaller start is raised to 1 and 0 stays free to mean "none".
  for (int i = from < 1 ? 1 : from; i <= count; ++i) {
    if (rule.kind(i) == kind) return i;
  }
  return 0;
}

std::string_view itemText(const RuleItems& rule, int i) {
  // The view refers to the stored text and copies nothing, so it is valid only as long as that
  // text. A result made by setResult() has a null text and reads as empty.
  const TokenText* text = rule.item(i).value.text;
  return text ? std::string_view(text->text) : std::string_view();
}

CTreeItem* itemNode(const RuleItems& rule, int i) {
  return isSymbolKind(rule.kind(i)) ? rule.item(i).value.node : nullptr;
}

// This relies on the numbering of the kinds: nonterminals start at kSymbolProgram and token codes
// lie below it.
bool isSymbolKind(int kind) { return kind >= kSymbolProgram; }

void setResult(RuleItems& rule, CTreeItem* item) { rule.result() = Value{nullptr, item, 0}; }

void clearResult(RuleItems& rule) { rule.result() = Value{}; }

bool buildingStopped(TreeContext& ctx) { return ctx.diagnostics().errorFlag(); }

CNode* openedAt(TreeContext& ctx, CNode* node, int key) {
  node->setOpenPosition(ctx, key);
  return node;
}

DottedNames readDottedNames(const RuleItems& rule, int first) {
  DottedNames path;
  const int count = rule.count();
  // Names and dots must alternate. For the items a . b c read from 1, names becomes a, b and next
  // is 4, the position of c. A dot after the last name is consumed as well, and a run that does
  // not start with a name gives no names and next equal to first.
  bool nameExpected = true;
  int i = first;
  for (; i <= count; ++i) {
    const int kind = rule.kind(i);
    if (nameExpected && kind == kTokenIdent) {
      path.names.push_back(itemText(rule, i));
      nameExpected = false;
    } else if (!nameExpected && kind == kTokenDot) {
      nameExpected = true;
    } else {
      break;
    }
  }
  path.next = i;
  return path;
}

CTreeItem* fullPath(TreeContext& ctx, std::span<const std::string_view> names) {
  if (names.empty()) return nullptr;
  CTreeItem* chain = ctx.make<CIdent>(names.front());
  // Each step wraps the chain so far, so a.b.c becomes the attribute c of the attribute b of the
  // identifier a.
  for (std::size_t i = 1; i < names.size(); ++i) chain = ctx.make<CGetAttribute>(chain, names[i]);
  return chain;
}

ObjectPath objectPath(TreeContext& ctx, std::span<const std::string_view> names) {
  // A single name becomes the object itself and leaves last empty; with no names the object is
  // null.
  if (names.size() < 2) return {fullPath(ctx, names), {}};
  return {fullPath(ctx, names.first(names.size() - 1)), names.back()};
}

CString* makeStringLiteral(TreeContext& ctx, std::string_view literal) { return ctx.make<CString>(literal, true); }

std::string quoted(std::string_view name) {
  std::string text;
  text.reserve(name.size() + 2);
  text += '"';
  text += name;
  text += '"';
  return text;
}

std::int32_t numberValue(TreeContext& ctx, std::string_view digits) {
  constexpr std::int64_t kTop = std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') break;
    // The value is at most 2147483647 before each step, so the product with 10 stays far inside 64
    // bits and the test below sees the true number.
    value = value * 10 + (c - '0');
    if (value > kTop) {
      // The compiled files hold 32-bit numbers; a longer one would come out
      // as some other number without a word.
      ctx.diagnostics().report(Severity::Warning, "Number %s does not fit 32 bits, %d used instead",
                               {digits, static_cast<int>(kTop)});
      return static_cast<std::int32_t>(kTop);
    }
  }
  return static_cast<std::int32_t>(value);
}

CNode* arrayElement(TreeContext& ctx, std::string_view name, CTreeItem* index) {
  CNode* array = ctx.findArray(name);
  if (array->kind == NodeKind::FlagArray || array->kind == NodeKind::ExternFlagArray) {
    return ctx.make<CSlice>(array, index);
  }
  return ctx.make<CStringSlice>(array, index);
}

CNode* arithmetic(TreeContext& ctx, int operatorToken, CTreeItem* left, CTreeItem* right) {
  switch (operatorToken) {
    case kTokenMinus: return ctx.make<CSub>(left, right);
    case kTokenStar: return ctx.make<CMul>(left, right);
    case kTokenSlash: return ctx.make<CDiv>(left, right);
    // Addition has no case of its own, so any code other than the three above also yields a CAdd.
    default: return ctx.make<CAdd>(left, right);
  }
}

bool isTimerToken(int kind) { return kind >= kTokenTimer9 && kind <= kTokenTimer; }

std::string timerEventName(int kind) {
  // TIMER1 ... TIMER9 have the codes just below TIMER, in reverse order.
  if (kind == kTokenTimer) return "T";
  // The distance from TIMER is the number: TIMER3 lies three codes below it and gives "T3".
  return "T" + std::to_string(kTokenTimer - kind);
}

CSequence* sequenceOfItems(TreeContext& ctx, const RuleItems& rule, int first, int last) {
  auto* sequence = ctx.make<CSequence>();
  SequenceTail end(*sequence);
  // Both ends are clamped to the items that exist. An empty range, such as last below first, gives
  // an empty sequence and not null.
  for (int i = first < 1 ? 1 : first; i <= last && i <= rule.count(); ++i) {
    if (isSymbolKind(rule.kind(i))) end.append(ctx.arena(), rule.item(i).value.node);
  }
  return sequence;
}

}  // namespace varn
