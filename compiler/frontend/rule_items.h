// The items of the rule an action belongs to, read so far, numbered from 1,
// and the rule's result slot. Built on the parser's stack entries from the
// rule's first symbol to the top; runs are expanded only when an item is
// asked for by number.
#pragma once

#include <cstddef>
#include <vector>

#include "compiler/frontend/grammar_values.h"

namespace varn {

class RuleItems {
 public:
  // The entries [first, last]; `first` is null for an action before any item.
  RuleItems(const ParserValue* first, const ParserValue* last);
  RuleItems(const RuleItems&) = delete;
  RuleItems& operator=(const RuleItems&) = delete;

  int count() const { return count_; }
  // The i-th item, 1 <= i <= count().
  const Item& item(int i) const;
  int kind(int i) const { return item(i).kind; }
  // The last item read; count() must not be 0.
  const Item& last() const;

  // The rule's result: set by an earlier action of the rule, or else the
  // value of its first item (null without items).
  Value& result();

  // All items in order; the parser keeps them for the rule that continues.
  const ItemCell* appendTo(ItemArena& arena) const;

 private:
  // Hooks run on every reduction and most rules have a few items: those are
  // copied here, so only long runs of items cost an allocation.
  static constexpr std::size_t kInlineItems = 16;

  void expand() const;

  const ParserValue* first_;
  std::size_t entries_;
  int count_ = 0;
  bool direct_ = true;  // every entry is one item: item i is entry i, nothing to expand
  mutable const Item* items_ = nullptr;  // the expanded items, once asked for
  mutable Item inline_[kInlineItems];
  mutable std::vector<Item> heap_;
  const Value* resultSlot_ = nullptr;  // the result slot of the rule's last earlier action, if any
  Value result_{};
  bool hasResult_ = false;
};

}  // namespace varn
