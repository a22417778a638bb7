// Shared parts of the tree builder; the hooks themselves are in
// declaration_actions.cpp and statement_actions.cpp.
#include "compiler/tree/tree_builder.h"
