// The token text table: one entry per distinct token text seen (names,
// numbers, string literals with their quotes), each with its token kind. The
// keyword forms are entered first, so a name that equals a keyword in any
// letter case gets that keyword's kind while keeping its written form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/large_block.h"
#include "common/packed_texts.h"
#include "compiler/driver/diagnostics.h"

namespace varn {

struct TokenText {
  std::string_view text;  // as written (escape pairs and quotes included); owned by the table
  int kind;  // token code
  std::size_t length() const { return text.size(); }
};

class TokenTextTable {
 public:
  // The index starts with 16384 slots and doubles before it is half full, so
  // lookups stay fast in very large scripts.
  static constexpr std::size_t kInitialSlots = 16384;

  // Installs the keyword forms; a form that is already present is reported
  // with system message 407 and not installed.
  explicit TokenTextTable(Diagnostics& diagnostics);
  TokenTextTable(const TokenTextTable&) = delete;
  TokenTextTable& operator=(const TokenTextTable&) = delete;

  // The entry for `lexeme`, made on first sight. `classKind` (IDENT, NUMBER
  // or STRLIT) is the kind of a new entry unless the lexeme is a name that
  // equals a keyword form ignoring letter case.
  const TokenText& lookup(std::string_view lexeme, int classKind);
  const TokenText* find(std::string_view lexeme) const;
  std::size_t size() const { return entries_.size(); }
  std::size_t slotCount() const { return slots_.size(); }

 private:
  // One slot of the open-addressing index: the entry's number plus one (0:
  // empty) and its text's hash, so that most probes that miss never read the
  // entry.
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t entry = 0;
  };

  static std::uint32_t hashOf(std::string_view text);
  // A slot's place comes from its tag alone, so growing reads no text.
  std::size_t slotIndex(std::uint32_t tag) const { return tag & (slots_.size() - 1); }
  // The place of the slot holding text, or of the empty slot where it would go.
  std::size_t placeOf(std::string_view text, std::uint32_t hash) const;
  TokenText& insert(std::string_view text, int kind, std::uint32_t hash);
  void grow();

  using SlotVector = std::vector<Slot, LargePageAllocator<Slot>>;
  SlotVector slots_;  // a power of two in size, at most half used; probed at random
  std::deque<TokenText> entries_;  // stable addresses
  PackedTexts texts_;
  std::unordered_map<std::string_view, int> keywordKinds_;  // lower-case form -> code
};

}  // namespace varn
