// Typed, bounded replacement for printf over message texts.
#include "compiler/driver/message_format.h"

#include <string>
#include <type_traits>

namespace varn {

std::string MessageArg::asText() const {
  if (const auto* s = std::get_if<std::string_view>(&value_)) return std::string(*s);
  if (const auto* c = std::get_if<char>(&value_)) return std::string(1, *c);
  return std::to_string(std::get<long long>(value_));
}

std::string MessageArg::asNumber() const {
  if (const auto* n = std::get_if<long long>(&value_)) return std::to_string(*n);
  if (const auto* c = std::get_if<char>(&value_)) return std::to_string(static_cast<unsigned char>(*c));
  return std::string(std::get<std::string_view>(value_));
}

char MessageArg::asChar() const {
  if (const auto* c = std::get_if<char>(&value_)) return *c;
  if (const auto* n = std::get_if<long long>(&value_)) return static_cast<char>(*n);
  const auto& s = std::get<std::string_view>(value_);
  return s.empty() ? '\0' : s.front();
}

namespace {

// Messages are text lines: a NUL byte, from a source file, an error file or
// the "no current character" at the end of input, is left out.
void appendText(std::string& out, std::string_view text) {
  for (const char ch : text) {
    if (ch != '\0') out += ch;
  }
}

}  // namespace

std::string formatMessage(std::string_view format, MessageArgs args, std::size_t limit) {
  std::string out;
  auto next = args.begin();
  for (std::size_t i = 0; i < format.size() && out.size() < limit; ++i) {
    const char ch = format[i];
    if (ch != '%' || i + 1 == format.size()) {
      appendText(out, std::string_view(&ch, 1));
      continue;
    }
    const char conv = format[i + 1];
    if (conv == '%') {
      out += '%';
      ++i;
      continue;
    }
    const bool known = conv == 's' || conv == 'd' || conv == 'i' || conv == 'c';
    if (!known || next == args.end()) {
      out += ch;  // copied as it stands; the next character follows as text
      continue;
    }
    ++i;
    const MessageArg& arg = *next++;
    if (conv == 's') {
      appendText(out, arg.asText());
    } else if (conv == 'c') {
      const char c = arg.asChar();
      appendText(out, std::string_view(&c, 1));
    } else {
      out += arg.asNumber();
    }
  }
  if (out.size() > limit) out.resize(limit);
  return out;
}

}  // namespace varn
