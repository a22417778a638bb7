// The token text table: one entry per distinct token text seen (names,
// numbers, string literals with their quotes), each with its token kind. The
// keyword forms are entered first, so a name that equals a keyword in any
// letter case gets that keyword's kind while keeping its written form.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "compiler/driver/diagnostics.h"

namespace varn {

struct TokenText {
  std::string text;  // as written (escape pairs and quotes included)
  int kind;  // token code
  std::size_t length() const { return text.size(); }

 private:
  friend class TokenTextTable;
  TokenText* next = nullptr;  // bucket chain
};

class TokenTextTable {
 public:
  // The table starts with 8191 buckets and doubles them when it holds more
  // than two entries per bucket, so lookups stay fast in very large scripts.
  static constexpr std::size_t kBuckets = 8191;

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
  std::size_t bucketCount() const { return buckets_.size(); }

 private:
  std::size_t bucketOf(std::string_view text) const;
  TokenText& insert(std::string_view text, int kind);
  void grow();

  std::vector<TokenText*> buckets_;
  std::deque<TokenText> entries_;  // stable addresses
  std::unordered_map<std::string_view, int> keywordKinds_;  // lower-case form -> code
};

}  // namespace varn
