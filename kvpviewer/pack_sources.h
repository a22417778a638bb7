// What `kvp pack` puts into a package: a single folder operand gives the
// files below it, named by their paths inside it; otherwise every file is
// named by its path as given and every folder adds the files below it with
// its path in front. Names use '\\' between directories.
#pragma once

#include <string>
#include <vector>

#include "kvpviewer/package_writer.h"

namespace varn::kvp {

struct PackSources {
  std::vector<PackInput> inputs;  // in name order within each operand
  std::string error;  // set when an operand cannot be packed
};

// Entries whose names match one of textPatterns (wildcards, '/' may stand
// for '\\') are marked as text. Files that are the package's own
// ".kvp"/".kvi" (excluded) are left out.
PackSources collectPackSources(const std::vector<std::string>& operands, const std::vector<std::string>& textPatterns,
                               const std::vector<std::string>& excluded);

}  // namespace varn::kvp
