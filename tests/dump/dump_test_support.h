// Helpers shared by the dump tests: a compact one-line form of a decoded
// subtree, and reading a whole compilation from the test builder.
#pragma once

#include <string>

#include "compiled_builder.h"
#include "compiler/dump/dump_model.h"

namespace varn::dump::testing {

// "If(Equal(Flag[ID=3], Integer[Value=1]), Sequence, Sequence)"
std::string shape(const NodeStream& stream, std::uint32_t index);

// Reads and checks both flavours and "debug.files".
Dump check(const Compilation& c);

// Every problem, one per line: "file@offset: message".
std::string problemText(const Dump& dump);

}  // namespace varn::dump::testing
