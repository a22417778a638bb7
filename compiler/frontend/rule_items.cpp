// Reading the items of a rule off the parser's stack entries.
#include "compiler/frontend/rule_items.h"

#include <algorithm>
#include <stdexcept>

namespace varn {
namespace {

// A run that is null counts as no items, and so do Action entries, which only carry a result. The
// constructor's total and expand() must agree on this, because the item buffer is sized from the
// count.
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

// Chunks are allocated one by one and stay where they are when another is added, so the `previous`
// links and the returned pointer remain valid while the arena grows. The new cell's count is its
// predecessor's plus one, which makes a run's last cell hold the run's length.
const ItemCell* ItemArena::append(const ItemCell* previous, const Item& item) {
  if (size_ == chunks_.size() * kChunk) chunks_.push_back(std::make_unique_for_overwrite<ItemCell[]>(kChunk));
  ItemCell& cell = chunks_[size_ / kChunk][size_ % kChunk];
  cell = ItemCell{item, previous, (previous ? previous->count : 0) + 1, static_cast<std::uint32_t>(size_)};
  ++size_;
  ++appended_;
  peak_ = std::max(peak_, size_);
  return &cell;
}

// Every cell pointer handed out before is invalid after this; the appended and peak figures are
// kept.
void ItemArena::release() {
  chunks_.clear();
  chunks_.shrink_to_fit();
  size_ = 0;
}
RuleItems::RuleItems(const ParserValue* first, const ParserValue* last)
    : first_(first), entries_(first ? static_cast<std::size_t>(last - first + 1) : 0) {
  // One pass for what every rule asks: its item count and where its result is.
  std::size_t total = 0;
  for (std::size_t i = 0; i < entries_; ++i) {
    const ParserValue& entry = first_[i];
    if (entry.role != EntryRole::Token && entry.role != EntryRole::Symbol) direct_ = false;
    // Later entries overwrite earlier ones, so the slot nearest the top of the stack wins.
    if (entry.role == EntryRole::Prefix || entry.role == EntryRole::Action) resultSlot_ = &entry.item.value;
    total += itemsOf(entry);
  }
  count_ = static_cast<int>(total);
}

void RuleItems::expand() const {
  Item* items = inline_;
  if (static_cast<std::size_t>(count_) > kInlineItems) {
    heap_.resize(static_cast<std::size_t>(count_));
    items = heap_.data();
  }
  std::size_t at = 0;
  for (std::size_t i = 0; i < entries_; ++i) {
    const ParserValue& entry = first_[i];
    if (entry.role == EntryRole::Token || entry.role == EntryRole::Symbol) {
      items[at++] = entry.item;
    } else if (hasRun(entry) && entry.run) {
      // A run's cells link backwards from its last item.
      at += entry.run->count;
      std::size_t back = at;
      for (const ItemCell* cell = entry.run; cell; cell = cell->previous) items[--back] = cell->item;
    }
  }
  items_ = items;
}

const Item& RuleItems::item(int i) const {
  if (i < 1 || i > count_) throw std::out_of_range("rule item number");
  // With one item per entry the answer comes straight from the stack; otherwise the first request
  // expands all items and later ones reuse them.
  if (direct_) return first_[i - 1].item;
  if (!items_) expand();
  return items_[i - 1];
}

// Walks down from the top without expanding, since a run's pointer already is its last cell.
const Item& RuleItems::last() const {
  for (std::size_t i = entries_; i-- > 0;) {
    const ParserValue& entry = first_[i];
    if (entry.role == EntryRole::Token || entry.role == EntryRole::Symbol) return entry.item;
    if (hasRun(entry) && entry.run) return entry.run->item;
  }
  throw std::out_of_range("rule has no items");
}

// Works on a private copy made at the first call: later calls return the same copy with any
// changes, and the stack entry itself is left as it was.
Value& RuleItems::result() {
  if (hasResult_) return result_;
  hasResult_ = true;
  if (resultSlot_) {
    result_ = *resultSlot_;
    return result_;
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

// A run at the front is extended by linking new cells to it, so a list that grows by one item
// costs one new cell: run (a, b) and token c give a cell for c with count 3. Runs further on must
// be copied, as their first cell does not link to what precedes them here.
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
