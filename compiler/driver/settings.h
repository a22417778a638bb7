// Compilation settings: read from the command line before any input is read
// and constant afterwards.
#pragma once

#include <optional>
#include <string>

namespace varn {

struct CompilationSettings {
  std::optional<std::string> inputFile;
  std::string outputBaseName;
  bool outputBaseNameFromOption = false;  // set by -outputfile: the input name no longer decides it
  bool trace = false;
  bool extractStrings = false;
  bool compatibilityMode = false;
  bool assist = false;  // accepted and stored; nothing reads it
  std::optional<std::string> assistFile;  // accepted and stored; nothing reads it
  bool help = false;
};

}  // namespace varn
