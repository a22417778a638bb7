// Hashing and keyword lookup of the token text table.
#include "compiler/frontend/token_text_table.h"

#include <cctype>
#include <cstdint>
#include <cstring>

#include "compiler/driver/message_tables.h"
#include "compiler/frontend/token_codes.h"

namespace varn {

TokenTextTable::TokenTextTable(Diagnostics& diagnostics) : buckets_(kBuckets, nullptr) {
  for (const KeywordForm& keyword : kKeywordForms) {
    if (find(keyword.form)) {
      diagnostics.issueSystem(kKeywordConflict, {keyword.form});
      continue;
    }
    insert(keyword.form, keyword.code);
    keywordKinds_.emplace(keyword.form, keyword.code);
  }
}

// Eight bytes at a time, multiplied and folded (a byte-wise hash cost more
// than the rest of the lookup); any spread over the buckets will do, nothing
// outside sees it.
std::size_t TokenTextTable::bucketOf(std::string_view text) const {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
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
  hash ^= hash >> 32;
  return static_cast<std::size_t>(hash % buckets_.size());
}

void TokenTextTable::grow() {
  buckets_.assign(2 * buckets_.size() + 1, nullptr);
  for (TokenText& entry : entries_) {
    TokenText*& head = buckets_[bucketOf(entry.text)];
    entry.next = head;
    head = &entry;
  }
}

const TokenText* TokenTextTable::find(std::string_view lexeme) const {
  for (const TokenText* entry = buckets_[bucketOf(lexeme)]; entry; entry = entry->next) {
    if (entry->text == lexeme) return entry;
  }
  return nullptr;
}

TokenText& TokenTextTable::insert(std::string_view text, int kind) {
  if (entries_.size() >= 2 * buckets_.size()) grow();
  TokenText& entry = entries_.emplace_back();
  entry.text = text;
  entry.kind = kind;
  TokenText*& head = buckets_[bucketOf(text)];
  entry.next = head;
  head = &entry;
  return entry;
}

const TokenText& TokenTextTable::lookup(std::string_view lexeme, int classKind) {
  if (const TokenText* entry = find(lexeme)) return *entry;
  int kind = classKind;
  if (classKind == kTokenIdent) {
    std::string lower(lexeme);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (const auto keyword = keywordKinds_.find(lower); keyword != keywordKinds_.end()) kind = keyword->second;
  }
  return insert(lexeme, kind);
}

}  // namespace varn
