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

  int count() const;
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
  void expand() const;

  const ParserValue* first_;
  std::size_t entries_;
  mutable std::vector<Item> expanded_;
  mutable bool isExpanded_ = false;
  Value result_{};
  bool hasResult_ = false;
};

}  // namespace varn
