// A place in the script: the index of its file in the list of input files
// (opening order), the line and the column, both counted from 1. Also the
// stack of positions the lexer records for opening tokens, which the tree
// builder pops to give nodes their opening position.
#pragma once

#include <vector>

namespace varn {

struct SourcePosition {
  int fileIndex = -1;  // -1: no input file is open yet
  int line = 0;
  int column = 0;
};

// The start of a keyword, name, number, string or user-function token, keyed
// by its token code.
struct RecordedPosition {
  int key = 0;
  SourcePosition position;
};

using RecordedPositions = std::vector<RecordedPosition>;

}  // namespace varn
