// Reading the items of a rule off the parser's stack entries.
#include "compiler/frontend/rule_items.h"

#include <stdexcept>

namespace varn {
namespace {

std::size_t itemsOf(const ParserValue& entry) {
  switch (entry.role) {
    case EntryRole::Token:
    case EntryRole::Symbol: return 1;
    case EntryRole::Items:
    case EntryRole::Prefix: return entry.run ? entry.run->count : 0;
    default: return 0;
  }
}

bool hasRun(const ParserValue& entry) { return entry.role == EntryRole::Items || entry.role == EntryRole::Prefix; }

}  // namespace

const ItemCell* ItemArena::append(const ItemCell* previous, const Item& item) {
  if (used_ == kChunk) {
    chunks_.push_back(std::make_unique_for_overwrite<ItemCell[]>(kChunk));
    used_ = 0;
  }
  ItemCell& cell = chunks_.back()[used_++];
  cell = ItemCell{item, previous, (previous ? previous->count : 0) + 1};
  ++appended_;
  return &cell;
}

void ItemArena::release() {
  chunks_.clear();
  chunks_.shrink_to_fit();
  used_ = kChunk;
}

RuleItems::RuleItems(const ParserValue* first, const ParserValue* last)
    : first_(first), entries_(first ? static_cast<std::size_t>(last - first + 1) : 0) {}

int RuleItems::count() const {
  std::size_t total = 0;
  for (std::size_t i = 0; i < entries_; ++i) total += itemsOf(first_[i]);
  return static_cast<int>(total);
}

void RuleItems::expand() const {
  if (isExpanded_) return;
  isExpanded_ = true;
  expanded_.reserve(static_cast<std::size_t>(count()));  // one allocation, not one per doubling
  for (std::size_t i = 0; i < entries_; ++i) {
    const ParserValue& entry = first_[i];
    if (entry.role == EntryRole::Token || entry.role == EntryRole::Symbol) {
      expanded_.push_back(entry.item);
    } else if (hasRun(entry) && entry.run) {
      const std::size_t start = expanded_.size();
      expanded_.resize(start + entry.run->count);
      std::size_t at = expanded_.size();
      for (const ItemCell* cell = entry.run; cell; cell = cell->previous) expanded_[--at] = cell->item;
    }
  }
}

const Item& RuleItems::item(int i) const {
  expand();
  if (i < 1 || static_cast<std::size_t>(i) > expanded_.size()) throw std::out_of_range("rule item number");
  return expanded_[static_cast<std::size_t>(i) - 1];
}

const Item& RuleItems::last() const {
  for (std::size_t i = entries_; i-- > 0;) {
    const ParserValue& entry = first_[i];
    if (entry.role == EntryRole::Token || entry.role == EntryRole::Symbol) return entry.item;
    if (hasRun(entry) && entry.run) return entry.run->item;
  }
  throw std::out_of_range("rule has no items");
}

Value& RuleItems::result() {
  if (hasResult_) return result_;
  hasResult_ = true;
  for (std::size_t i = entries_; i-- > 0;) {
    const ParserValue& entry = first_[i];
    if (entry.role == EntryRole::Prefix || entry.role == EntryRole::Action) {
      result_ = entry.item.value;
      return result_;
    }
  }
  for (std::size_t i = 0; i < entries_; ++i) {
    const ParserValue& entry = first_[i];
    if (entry.role == EntryRole::Token || entry.role == EntryRole::Symbol) {
      result_ = entry.item.value;
      return result_;
    }
    if (hasRun(entry) && entry.run) {
      const ItemCell* cell = entry.run;
      while (cell->previous) cell = cell->previous;
      result_ = cell->item.value;
      return result_;
    }
  }
  return result_;
}

const ItemCell* RuleItems::appendTo(ItemArena& arena) const {
  std::size_t i = 0;
  const ItemCell* run = nullptr;
  if (entries_ > 0 && hasRun(first_[0])) {
    run = first_[0].run;  // shared, not copied
    i = 1;
  }
  std::vector<const ItemCell*> cells;
  for (; i < entries_; ++i) {
    const ParserValue& entry = first_[i];
    if (entry.role == EntryRole::Token || entry.role == EntryRole::Symbol) {
      run = arena.append(run, entry.item);
    } else if (hasRun(entry) && entry.run) {
      cells.clear();
      for (const ItemCell* cell = entry.run; cell; cell = cell->previous) cells.push_back(cell);
      for (auto it = cells.rbegin(); it != cells.rend(); ++it) run = arena.append(run, (*it)->item);
    }
  }
  return run;
}

}  // namespace varn
