// Every node class of the syntax tree and the context that builds them; what
// the tree builder and the passes include.
#pragma once

#include "compiler/tree/blocks.h"
#include "compiler/tree/declarations.h"
#include "compiler/tree/expressions.h"
#include "compiler/tree/lists.h"
#include "compiler/tree/nodes.h"
#include "compiler/tree/statements.h"
#include "compiler/tree/tree_context.h"
