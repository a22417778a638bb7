// What the parser's stacks hold. Every grammar symbol carries a Value; an Item
// is one symbol of a rule with its value. Parts of a rule that the grammar
// spells as separate productions (optional and repeated parts, the leading
// part of a long rule) keep their items as a run, so an action sees the items
// of the whole rule, numbered as the language's rules read. All of these are
// plain data: checkpoints copy the parser's stacks byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace varn {

class CTreeItem;  // the syntax-tree base class; nodes belong to the compilation
struct TokenText;

// Item kinds of the nonterminals that count as one item of the rule using
// them; token codes (tokens.def) are the kinds of terminals.
enum SymbolKind : int {
#define VARN_NONTERMINAL(code, name, rule) kSymbol##name = (code),
#include "compiler/frontend/nonterminals.def"
#undef VARN_NONTERMINAL
};

// The value of a symbol: the token text entry of an IDENT, NUMBER or STRLIT
// token, or what an action made (a node or sequence, or an integer code).
struct Value {
  const TokenText* text;
  CTreeItem* node;
  int code;
};

struct Item {
  int kind;  // token code or SymbolKind
  Value value;
};

// One cell of a run of items; runs share their older cells and never change.
struct ItemCell {
  Item item;
  const ItemCell* previous;
  std::uint32_t count;  // items in the run up to and including this one
  std::uint32_t slot;  // its place in the arena: a run's last cell is its newest
};

// How a parser stack entry contributes to the items of the rule it stands in.
enum class EntryRole : std::uint8_t {
  Token,  // one item: a terminal
  Symbol,  // one item: a nonterminal with its value
  Items,  // a part of the rule: its run of items
  Prefix,  // the leading part of the rule: its run of items and the rule's result so far
  Action,  // an action inside the rule: no item, but the rule's result after it
  Marker,  // an entry of syntax-assist operations only
};

// One parser stack entry (the grammar's semantic value type).
struct ParserValue {
  Item item;  // Token, Symbol: the item; Prefix, Action: item.value is the result slot
  const ItemCell* run;  // Items, Prefix: the last cell (null when empty)
  EntryRole role;
};

// Owns the cells of all runs until the start rule's action has read them.
// Cells are handed out in order; the parser gives back the newest ones once
// no run reaches them, and their slots are used again.
class ItemArena {
 public:
  const ItemCell* append(const ItemCell* previous, const Item& item);
  // Cells in use: the slot the next cell takes.
  std::size_t size() const { return size_; }
  // Gives back every cell from slot `size` on, if any.
  void shrinkTo(std::size_t size) {
    if (size < size_) size_ = size;
  }
  // Cells appended so far, released, given back or not.
  std::size_t cellCount() const { return appended_; }
  // The most cells in use at once.
  std::size_t peakCells() const { return peak_; }
  // Frees every cell: no run may be read afterwards.
  void release();

 private:
  static constexpr std::size_t kChunk = 4096;
  std::vector<std::unique_ptr<ItemCell[]>> chunks_;  // slot i is in chunk i / kChunk
  std::size_t size_ = 0;
  std::size_t appended_ = 0;
  std::size_t peak_ = 0;
};

}  // namespace varn
