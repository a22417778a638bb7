// printf-style formatting of the output stage's own text formats (the
// definitions, the phrase list, the debugger's lists). The formats are
// constants of this program, never texts from outside, so the compiler checks
// every call against its arguments.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

namespace varn {

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
inline std::string
printfText(const char* format, ...) {
  // Most texts are short: one formatting into a local buffer, a second only
  // for a longer one.
  char local[256];
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  const int size = std::vsnprintf(local, sizeof local, format, args);
  va_end(args);
  std::string text;
  if (size > 0 && static_cast<std::size_t>(size) < sizeof local) {
    text.assign(local, static_cast<std::size_t>(size));
  } else if (size > 0) {
    text.assign(static_cast<std::size_t>(size), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
  }
  va_end(again);
  return text;
}

}  // namespace varn
