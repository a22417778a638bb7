// The dump as JSON for other tools: the same content as the text dump, plus
// the problems found, each with its file and offset.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>

#include "compiler/dump/dump_model.h"

namespace varn::dump {

// A caller may add up to three members without the object growing (which
// would copy the trees recursively).
nlohmann::ordered_json toJson(const Dump& dump);

// Writes `json` as nlohmann's dump(indent) does (texts that are not UTF-8
// with their invalid bytes replaced), but from a stack of its own, so that
// the nesting of a deep tree costs no machine stack. A negative indent
// writes everything on one line.
void writeJson(std::ostream& out, const nlohmann::ordered_json& json, int indent);

}  // namespace varn::dump
