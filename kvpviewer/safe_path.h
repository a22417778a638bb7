// Building file-system paths from names that come out of a package. Every
// path the tool and the plug-in write to is made here, with the platform's
// separator, and only from components that cannot leave the destination.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varn::kvp {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// A single path component that stays where it is put: not empty, not "." or
// "..", no '/' (nor '\\' or ':' on Windows), no NUL byte, and not starting
// with a drive letter ("C:").
bool isSafeComponent(std::string_view name);

// dir + separator + name; a dir that is empty or already ends in a separator
// gets none added.
std::string joinPath(std::string_view dir, std::string_view name);

// The components of a package path ("A\\B\\C.TXT"), or nothing when one of
// them is unsafe (which also covers absolute paths, empty components and
// trailing separators).
std::optional<std::vector<std::string>> safeComponents(std::string_view packagePath);

}  // namespace varn::kvp
