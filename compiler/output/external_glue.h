// The external-flag glue: the extern declarations of the game's variables in
// the definitions header, and InitExternalFlagsA / RestoreExternalFlagsA at
// the end of "UserFunc.Inc", which copy external flags between the game's
// C++ variables and the interpreter's own copies.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace varn {

class OutputFile;
class TreeContext;

// Written once when the compilation closes, after the epilogue of
// "UserFunc.Inc". `header` is null when the parse failed (no output files):
// the extern declarations are then left out. Reverses the four registry
// lists of flags and arrays, which end up in declaration order.
void writeExternalGlue(TreeContext& tree, std::ostream& userFunctions, OutputFile* header);

// A SET text is a format with one argument: "%s" stands for the flag's
// expression and "%%" for a percent sign. Returns the first conversion that
// is neither (or a second "%s"), empty when the template is sound. The
// template is already decoded.
std::string badSetConversion(std::string_view setText);

// The decoded SET text with "%s" replaced by `flag` and "%%" by "%".
std::string expandSetText(std::string_view setText, std::string_view flag);

}  // namespace varn
