// The escape encoding of source bytes: the scanner only ever sees characters
// below 128, so bytes 128..255, "%" and "&" travel as two-character pairs.
// Everything that needs the script's own bytes back decodes them.
#pragma once

#include <string>
#include <string_view>

namespace varn {

// Appends the encoded form of one source byte to `out`:
//   192..255 -> "&" + (byte + 113 - 256)   (characters 49..112)
//   128..191 -> "%" + (byte - 79)          (characters 49..112)
//   "&"      -> "&$",  "%" -> "%#"
void encodeSourceByte(unsigned char byte, std::string& out);

// The other way: "%#" -> "%", "%c" -> c + 79, "&$" -> "&", "&c" -> c + 143
// (modulo 256). A lone "%" or "&" at the very end stays as it is.
std::string decodeSourceText(std::string_view encoded);

// True when `c` begins an escape pair.
constexpr bool isEscapeLead(int c) { return c == '%' || c == '&'; }

}  // namespace varn
