// The decoding of scanned script text for what leaves the compiler as text:
// the source copies of extract-strings mode and the C++ texts of external
// flags. It undoes the input layer's escape pairs, turns every run of blanks
// and line feeds into one blank and two backslashes into one.
#pragma once

#include <string>
#include <string_view>

namespace varn {

struct DecodedText {
  std::string text;
  // True when a pair stood for a byte 128..255 (not for "%" or "&" itself).
  bool hadHighByte = false;
};

DecodedText decodeScriptText(std::string_view scanned);

}  // namespace varn
