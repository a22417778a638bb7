// Token codes of the scanner and the grammar, generated from tokens.def. The
// tree builder keys recorded positions by these codes.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace varn {

enum TokenCode : int {
#define VARN_TOKEN(code, name, spelling) kToken##name = (code),
#define VARN_KEYWORD(code, name, form) kToken##name = (code),
#define VARN_KEYWORD_FORM(code, name, form)
#include "compiler/frontend/tokens.def"
#undef VARN_TOKEN
#undef VARN_KEYWORD
#undef VARN_KEYWORD_FORM
};

inline constexpr int kFirstKeywordCode = kTokenTimes;
inline constexpr int kLastKeywordCode = kTokenDefine;
inline constexpr int kTokenCodeLimit = kTokenLexicalError + 1;

constexpr bool isKeywordCode(int code) { return code >= kFirstKeywordCode && code <= kLastKeywordCode; }

// One written form of a keyword.
struct KeywordForm {
  std::string_view form;  // lower case
  int code;
};

inline constexpr std::array kKeywordForms = {
#define VARN_TOKEN(code, name, spelling)
#define VARN_KEYWORD(code, name, form) KeywordForm{form, code},
#define VARN_KEYWORD_FORM(code, name, form) KeywordForm{form, code},
#include "compiler/frontend/tokens.def"
#undef VARN_TOKEN
#undef VARN_KEYWORD
#undef VARN_KEYWORD_FORM
};

// A readable name for a code: the operator's spelling, the class's name or the
// keyword's first written form; "?" for an unknown code.
std::string_view tokenSpelling(int code);

}  // namespace varn
