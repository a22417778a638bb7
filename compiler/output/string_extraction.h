// Extract-strings mode: the source copies with every string that holds a
// byte 128..255 replaced by "~%i~" (its number in the string table), and
// the list of those strings, "%s.txt", grouped by the input file where each
// first occurs.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "compiler/frontend/source_copy.h"

namespace varn {

class Diagnostics;
class TreeContext;

// Both writers decode the scanned text (escape pairs, blank runs, double
// backslashes). A string for translation is registered under the current
// input file and line.
class StringExtractionWriter : public SourceCopyWriter {
 public:
  StringExtractionWriter(TreeContext& tree, Diagnostics& diagnostics) : tree_(tree), diagnostics_(diagnostics) {}

  void writeToken(std::ostream& copy, std::string_view scanned) override;
  void writeString(std::ostream& copy, std::string_view literal) override;

 private:
  TreeContext& tree_;
  Diagnostics& diagnostics_;
};

// The text of "%s.txt": for every input file in opening order a heading,
// then the strings whose lowest-numbered file it is, by their first line.
std::string formatStringList(TreeContext& tree, const Diagnostics& diagnostics);

// Writes the list to `path`; a file that cannot be written is reported and
// gives false.
bool writeStringList(TreeContext& tree, Diagnostics& diagnostics, const std::filesystem::path& path);

}  // namespace varn
