// Restructuring of the program tree after simplification.
#include "compiler/passes/restructure.h"

namespace varn {

// Not yet built: leaves the sequence as it is.
CSequence* restructure(CSequence* sequence, CSequence*&, DefinitionSink&) { return sequence; }

}  // namespace varn
