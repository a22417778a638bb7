// Reading the command line into the compilation settings and the diagnostics
// limits. Options may stand before and after the input file name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "compiler/driver/diagnostics.h"
#include "compiler/driver/settings.h"

namespace varn {

// The usage text printed by -help.
extern const char* const kUsageText;

// Called for the first argument that is not an option, at the moment it is
// read (the input file is opened at once); a failure is reported by the callee.
using InputFileHandler = std::function<void(const std::string& name)>;

// Processes the arguments (without the program name) from left to right.
// Options are lower-cased from their second character in place. Stops early
// when -help is met (settings.help is then set).
void readCommandLine(std::vector<std::string>& args, CompilationSettings& settings, Diagnostics& diagnostics,
                     const InputFileHandler& openInput);

// The output base name for an input path: the file name without directory
// and extension (dir/prog.a gives prog).
std::string outputBaseNameFor(const std::string& inputPath);

}  // namespace varn
