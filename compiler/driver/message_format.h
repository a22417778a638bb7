// Formatting of message texts. Texts may come from the user's error file, so
// they are never handed to printf: this formatter knows %s, %d, %i, %c and %%,
// takes its arguments from a typed list, and cuts the result at a limit.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace varn {

class MessageArg {
 public:
  MessageArg(int value) : value_(static_cast<long long>(value)) {}
  MessageArg(long value) : value_(static_cast<long long>(value)) {}
  MessageArg(long long value) : value_(value) {}
  MessageArg(char value) : value_(value) {}
  MessageArg(const char* value) : value_(std::string_view(value ? value : "")) {}
  MessageArg(std::string_view value) : value_(value) {}
  MessageArg(const std::string& value) : value_(std::string_view(value)) {}

  // The argument as a conversion would print it.
  std::string asText() const;
  std::string asNumber() const;
  char asChar() const;

 private:
  std::variant<long long, char, std::string_view> value_;
};

using MessageArgs = std::initializer_list<MessageArg>;

// The longest formatted message text; longer results are cut.
inline constexpr std::size_t kMessageBufferSize = 1024;

// Replaces each conversion in `format` by the next argument. A conversion
// without an argument left, or one this formatter does not know, is copied as
// it stands. NUL bytes are left out (a "%c" of NUL prints no character). The
// result is cut after `limit` bytes.
std::string formatMessage(std::string_view format, MessageArgs args, std::size_t limit = kMessageBufferSize);

}  // namespace varn
