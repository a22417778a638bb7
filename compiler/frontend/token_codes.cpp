// Readable spellings of token codes, for test output and tracing.
#include "compiler/frontend/token_codes.h"

namespace varn {

std::string_view tokenSpelling(int code) {
  switch (code) {
#define VARN_TOKEN(code, name, spelling) \
  case code:                             \
    return spelling;
#define VARN_KEYWORD(code, name, form) \
  case code:                           \
    return form;
#define VARN_KEYWORD_FORM(code, name, form)
#include "compiler/frontend/tokens.def"
#undef VARN_TOKEN
#undef VARN_KEYWORD
#undef VARN_KEYWORD_FORM
    default:
      return "?";
  }
}

}  // namespace varn
