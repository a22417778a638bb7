// Hashing, storage and keyword lookup of the token text table.
#include "compiler/frontend/token_text_table.h"

#include <cctype>
#include <cstring>
#include <string>

#include "compiler/driver/message_tables.h"
#include "compiler/frontend/token_codes.h"

namespace varn {

// Fills the table with the keyword forms first, so that a lexeme spelled exactly like one finds
// its entry directly. A form listed twice is reported and skipped, leaving the first code in
// force.
TokenTextTable::TokenTextTable(Diagnostics& diagnostics) {
  for (const KeywordForm& keyword : kKeywordForms) {
    if (find(keyword.form)) {
      diagnostics.issueSystem(kKeywordConflict, {keyword.form});
      continue;
    }
    insert(keyword.form, keyword.code, hashOf(keyword.form));
    keywordKinds_.emplace(keyword.form, keyword.code);
  }
}

// Eight bytes at a time, multiplied and folded (a byte-wise hash cost more
// than the rest of the lookup); any spread will do, nothing outside sees it.
std::uint32_t TokenTextTable::hashOf(std::string_view text) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
  // Starting from the length separates texts whose tail bytes give the same number, such as "a"
  // and a zero byte followed by "a".
  std::uint64_t hash = text.size();
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  std::uint64_t tail = 0;
  for (; at < text.size(); ++at) tail = (tail << 8) | static_cast<unsigned char>(text[at]);
  hash = (hash ^ tail) * kMultiplier;
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

const TokenText* TokenTextTable::entryOf(std::string_view text, std::uint32_t hash) const {
  // Different texts can share a hash, so the text comparison decides.
  const std::uint32_t number = index_.find(hash, [&](std::uint32_t entry) { return entries_[entry].text == text; });
  return number == FlatIndex::kNone ? nullptr : &entries_[number];
}

const TokenText* TokenTextTable::find(std::string_view lexeme) const { return entryOf(lexeme, hashOf(lexeme)); }

TokenText& TokenTextTable::insert(std::string_view text, int kind, std::uint32_t hash) {
  // The entry's number is the size before it is added, so this has to come before emplace_back.
  // Nothing here looks for an existing entry; callers do that first.
  index_.insert(hash, static_cast<std::uint32_t>(entries_.size()));
  return entries_.emplace_back(TokenText{texts_.keep(text), kind});
}

// An entry keeps the kind it was first stored with, and `classKind` matters only for a new text. A
// first "WHILE" scanned as an identifier is looked up as "while"; if that is a keyword form, the
// entry takes its code but keeps the spelling "WHILE", so the next one is found without lowering.
const TokenText& TokenTextTable::lookup(std::string_view lexeme, int classKind) {
  const std::uint32_t hash = hashOf(lexeme);
  if (const TokenText* entry = entryOf(lexeme, hash)) return *entry;
  int kind = classKind;
  if (classKind == kTokenIdent) {
    std::string lower(lexeme);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (const auto keyword = keywordKinds_.find(lower); keyword != keywordKinds_.end()) kind = keyword->second;
  }
  return insert(lexeme, kind, hash);
}

}  // namespace varn
