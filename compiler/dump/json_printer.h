// The dump as JSON for other tools: the same content as the text dump, plus
// the problems found, each with its file and offset.
#pragma once

#include <nlohmann/json.hpp>

#include "compiler/dump/dump_model.h"

namespace varn::dump {

nlohmann::ordered_json toJson(const Dump& dump);

}  // namespace varn::dump
