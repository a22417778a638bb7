// A place in the script: the index of its file in the list of input files
// (opening order), the line and the column, both counted from 1.
#pragma once

namespace varn {

struct SourcePosition {
  int fileIndex = -1;  // -1: no input file is open yet
  int line = 0;
  int column = 0;
};

}  // namespace varn
