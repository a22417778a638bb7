// The kvp command-line tool on the package reader: list, extract, test and
// cat read a package, pack writes one. Kept apart from main() so tests can
// run it in-process.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace varn::kvp {

inline constexpr int kExitOk = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitUsage = 2;  // also an invalid package

inline constexpr const char* kKvpVersion = "kvp 1.1";

// args excludes the program name. With showProgress a long extraction keeps a
// progress line on err (main sets it when standard error is a terminal).
int runKvpTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress);

}  // namespace varn::kvp
