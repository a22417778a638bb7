// Safe path components and joining with the platform's separator.
#include "kvpviewer/safe_path.h"

namespace varn::kvp {

// Decides which names may become file-system components and joins them into paths. safeComponents
// splits at backslashes on every platform and gives up at the first part isSafeComponent refuses,
// so callers never get a partial list.
bool isSafeComponent(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
#ifdef _WIN32
  // The explicit length keeps the NUL in the set, where a plain literal would end before it.
  constexpr std::string_view kForbidden{"/\\:\0", 4};
#else
  constexpr std::string_view kForbidden{"/\0", 2};
#endif
  if (name.find_first_of(kForbidden) != std::string_view::npos) return false;
  // Outside Windows ':' is not forbidden, so this test is what refuses "C:x".
  const bool driveLetter =
      name.size() >= 2 && name[1] == ':' && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
  return !driveLetter;
}

std::string joinPath(std::string_view dir, std::string_view name) {
  std::string out(dir);
  const bool endsInSeparator = !out.empty() && (out.back() == kPathSeparator || out.back() == '/');
  if (!out.empty() && !endsInSeparator) out += kPathSeparator;
  out += name;
  return out;
}

std::optional<std::vector<std::string>> safeComponents(std::string_view packagePath) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = packagePath.find('\\', start);
    // For the last part, npos as the count takes the rest.
    const std::string_view part = packagePath.substr(start, end == std::string_view::npos ? end : end - start);
    if (!isSafeComponent(part)) return std::nullopt;
    parts.emplace_back(part);
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace varn::kvp
