// Encoding and decoding of the source escape pairs.
#include "compiler/frontend/source_encoding.h"

namespace varn {

// For example, byte 150 becomes "%G" (150 - 79 = 71) and byte 228 becomes "&U" (228 + 113 - 256 =
// 85). "#" and "$" are characters 35 and 36, below the 49..112 used for high bytes, so the pairs
// for "%" and "&" stay distinct.
void encodeSourceByte(unsigned char byte, std::string& out) {
  if (byte >= 192) {
    out += '&';
    out += static_cast<char>(byte + 113 - 256);
  } else if (byte >= 128) {
    out += '%';
    out += static_cast<char>(byte - 79);
  } else if (byte == '&') {
    out += "&$";
  } else if (byte == '%') {
    out += "%#";
  } else {
    out += static_cast<char>(byte);
  }
}

std::string decodeSourceText(std::string_view encoded) {
  std::string out;
  out.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    const char c = encoded[i];
    if (!isEscapeLead(c) || i + 1 == encoded.size()) {
      out += c;
      continue;
    }
    const unsigned char next = static_cast<unsigned char>(encoded[++i]);
    if (c == '%') {
      out += next == '#' ? '%' : static_cast<char>((next + 79) & 0xFF);
    } else {
      out += next == '$' ? '&' : static_cast<char>((next + 143) & 0xFF);
    }
  }
  return out;
}

}  // namespace varn
