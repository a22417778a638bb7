// Wildcard names for the kvp tool: '*' stands for any run of bytes (across
// '\\' too) and '?' for one byte; letters match without regard to case, as
// the reader looks names up.
#pragma once

#include <string_view>

namespace varn::kvp {

bool hasWildcards(std::string_view pattern);
bool matchesPattern(std::string_view pattern, std::string_view name);

}  // namespace varn::kvp
