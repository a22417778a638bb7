// The kvp tool's commands on an open package (list, extract, test, cat) and
// pack, which writes one. Each returns the tool's exit status.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "kvpviewer/package_reader.h"
#include "kvpviewer/package_writer.h"

namespace varn::kvp {

// The readable table (sorted by name, with a header and a totals line), or
// with tsv one tab-separated line per entry in table order.
int listCommand(const PackageReader& reader, bool tsv, std::ostream& out);

// Every entry, or those the names (wildcards allowed, '/' for '\\') pick,
// unpacked under dest. Existing files are kept and reported unless overwrite.
int extractCommand(PackageReader& reader, const std::string& dest, const std::vector<std::string>& names,
                   bool overwrite, std::ostream& err, bool showProgress);

// Unpacks the picked entries without writing them; each damaged one is named
// with the reason on err, a summary goes to out. dataPath is the ".kvp".
int testCommand(PackageReader& reader, const std::string& dataPath, const std::vector<std::string>& names,
                std::ostream& out, std::ostream& err);

// Writes the picked entries' bytes to out, one after another.
int catCommand(PackageReader& reader, const std::string& name, std::ostream& out, std::ostream& err);

int packCommand(const std::string& base, const std::vector<std::string>& sources, PackMethod method,
                const std::vector<std::string>& textPatterns, std::uint32_t key, std::ostream& out, std::ostream& err);

}  // namespace varn::kvp
