// Decoding of scanned script text for the source copies and the glue.
#include "compiler/output/text_decoding.h"

namespace varn {

// Rewrites scanned text in one left-to-right pass, with each step consuming one character, an
// escape pair, a blank run or a doubled backslash. A "%" or "&" at the very end has no partner and
// is copied unchanged.
DecodedText decodeScriptText(std::string_view scanned) {
  DecodedText out;
  std::string& text = out.text;
  text.reserve(scanned.size());
  for (std::size_t i = 0; i < scanned.size(); ++i) {
    const char c = scanned[i];
    const bool pairFollows = i + 1 < scanned.size();
    if ((c == '%' || c == '&') && pairFollows) {
      const auto code = static_cast<unsigned char>(scanned[++i]);
      if (c == '%' && code == '#') {
        text += '%';
      } else if (c == '&' && code == '$') {
        text += '&';
      } else {
        // Code '1' (49) gives 128 after "%" and 192 after "&".
        text += static_cast<char>((code + (c == '%' ? 79 : 143)) & 0xFF);
        out.hadHighByte = true;
      }
    } else if (c == ' ' || c == '\n') {
      while (i + 1 < scanned.size() && (scanned[i + 1] == ' ' || scanned[i + 1] == '\n')) ++i;
      text += ' ';
    } else if (c == '\\' && pairFollows && scanned[i + 1] == '\\') {
      ++i;
      text += '\\';
    } else {
      text += c;
    }
  }
  return out;
}

}  // namespace varn
