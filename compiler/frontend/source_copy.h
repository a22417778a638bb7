// Extract-strings mode: everything the lexer scans goes to the source copy of
// its file, string literals through writeString and all other text through
// writeToken, as the scanner saw it (escape pairs included). This default
// writes the decoded text unchanged; the string-extraction writer replaces it
// to put "~%i~" in place of strings that need translation.
#pragma once

#include <ostream>
#include <string_view>

namespace varn {

class SourceCopyWriter {
 public:
  virtual ~SourceCopyWriter() = default;
  virtual void writeToken(std::ostream& copy, std::string_view scanned);
  virtual void writeString(std::ostream& copy, std::string_view literal);
  // An included file has ended; its copy receives a line break.
  virtual void endIncludedFile(std::ostream& copy);
};

}  // namespace varn
