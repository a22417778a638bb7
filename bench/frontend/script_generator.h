// Writes large valid VARN scripts for the front-end benchmark: a repeated
// unit of rooms, conversations, objects, expressions and comments with fresh
// names, until the wanted number of lines is reached.
#pragma once

#include <string>

namespace varn::bench {

std::string generateScript(int lines);

}  // namespace varn::bench
