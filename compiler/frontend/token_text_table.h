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

#include "common/flat_index.h"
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
  // The index starts with 16384 slots and doubles before it is three
  // quarters full, so lookups stay fast in very large scripts.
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
  std::size_t slotCount() const { return index_.slotCount(); }

 private:
  static std::uint32_t hashOf(std::string_view text);
  // The entry of text, or null.
  const TokenText* entryOf(std::string_view text, std::uint32_t hash) const;
  TokenText& insert(std::string_view text, int kind, std::uint32_t hash);

  FlatIndex index_{kInitialSlots};  // entry numbers by text
  std::deque<TokenText> entries_;  // stable addresses
  PackedTexts texts_;
  std::unordered_map<std::string_view, int> keywordKinds_;  // lower-case form -> code
};

}  // namespace varn
