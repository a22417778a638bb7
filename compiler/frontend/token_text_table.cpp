// Hashing, storage and keyword lookup of the token text table.
#include "compiler/frontend/token_text_table.h"

#include <cctype>
#include <cstring>
#include <string>

#include "compiler/driver/message_tables.h"
#include "compiler/frontend/token_codes.h"

namespace varn {

TokenTextTable::TokenTextTable(Diagnostics& diagnostics) : slots_(kInitialSlots) {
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

std::size_t TokenTextTable::placeOf(std::string_view text, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = slotIndex(hash);
  for (; slots_[at].entry != 0; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.tag == hash && entries_[slot.entry - 1].text == text) break;
  }
  return at;
}

void TokenTextTable::grow() {
  SlotVector old(slots_.size() * 2);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.entry == 0) continue;
    std::size_t at = slotIndex(slot.tag);
    while (slots_[at].entry != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

const TokenText* TokenTextTable::find(std::string_view lexeme) const {
  const Slot& slot = slots_[placeOf(lexeme, hashOf(lexeme))];
  return slot.entry == 0 ? nullptr : &entries_[slot.entry - 1];
}

TokenText& TokenTextTable::insert(std::string_view text, int kind, std::uint32_t hash) {
  if ((entries_.size() + 1) * 2 > slots_.size()) grow();
  TokenText& entry = entries_.emplace_back(TokenText{texts_.keep(text), kind});
  slots_[placeOf(text, hash)] = Slot{hash, static_cast<std::uint32_t>(entries_.size())};
  return entry;
}

const TokenText& TokenTextTable::lookup(std::string_view lexeme, int classKind) {
  const std::uint32_t hash = hashOf(lexeme);
  if (const Slot& slot = slots_[placeOf(lexeme, hash)]; slot.entry != 0) return entries_[slot.entry - 1];
  int kind = classKind;
  if (classKind == kTokenIdent) {
    std::string lower(lexeme);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (const auto keyword = keywordKinds_.find(lower); keyword != keywordKinds_.end()) kind = keyword->second;
  }
  return insert(lexeme, kind, hash);
}

}  // namespace varn
