// Readable spellings of token codes, for test output and tracing.
#include "compiler/frontend/token_codes.h"

namespace varn {

std::string_view tokenSpelling(int code) {
  switch (code) {
    // Left as written: the formatter joins a case label in a macro with the next #define.
    // clang-format off
#define VARN_TOKEN(code, name, spelling) \
  case code:                             \
    return spelling;
#define VARN_KEYWORD(code, name, form) \
  case code:                           \
    return form;
    // clang-format on
#define VARN_KEYWORD_FORM(code, name, form)
#include "compiler/frontend/tokens.def"
#undef VARN_TOKEN
#undef VARN_KEYWORD
#undef VARN_KEYWORD_FORM
    default: return "?";
  }
}

}  // namespace varn
