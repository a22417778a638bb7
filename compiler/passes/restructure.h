// Restructuring: takes the declarations out of an executable sequence onto a
// side list and has the definition of every declared name written, including
// the variables that stay inside conversations and phrases.
#pragma once

#include "compiler/tree/nodes.h"

namespace varn {

// Receives one declaration whose definition lines are due, in the order the
// definitions are to be written. The output stage writes them into the
// definitions header and "DEBUG.INC".
class DefinitionSink {
 public:
  virtual void outputDef(CNode& declaration) = 0;

 protected:
  ~DefinitionSink() = default;
};

// Walks sequence once, moving declaration cells to the head of sideList, and
// returns the cell that now stands for the sequence (null when every cell was
// moved out).
CSequence* restructure(CSequence* sequence, CSequence*& sideList, DefinitionSink& definitions);

}  // namespace varn
