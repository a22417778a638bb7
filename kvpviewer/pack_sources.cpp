// Walking the operands and turning file-system paths into package names. A
// path as given must stay relative and must not climb out with "..", since
// its name is where extraction will write the file later.
#include "kvpviewer/pack_sources.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "kvpviewer/name_pattern.h"

namespace varn::kvp {
namespace {

namespace fs = std::filesystem;

// The package name of a relative path, or an empty string (with why set)
// when the path cannot become one.
std::string packageName(const fs::path& relative, std::string& why) {
  // Both tests are needed because a Windows path like "C:a.txt" has a root name but no root
  // directory, so it is not absolute and yet not plainly relative either.
  if (relative.has_root_name() || relative.has_root_directory()) {
    why = "an absolute path cannot be a name in the package; pack its folder instead";
    return {};
  }
  std::string name;
  for (const fs::path& part : relative) {
    const std::string s = part.string();
    // A trailing separator yields an empty last part and "./" yields ".", so "./docs//a.txt" still
    // becomes "docs\a.txt".
    if (s.empty() || s == ".") continue;
    if (s == "..") {
      why = "a path with \"..\" cannot be a name in the package";
      return {};
    }
    // Where '\\' is an ordinary character in file names, a single file called "a\b" would read in
    // the package as file b inside directory a.
    if (s.find('\\') != std::string::npos) {
      why = "a file name with '\\' cannot be a name in the package";
      return {};
    }
    if (!name.empty()) name += '\\';
    name += s;
  }
  // Reached with nothing collected for a path such as ".". Setting why here means an empty result
  // comes with a reason, so callers need only test for emptiness.
  if (name.empty()) why = "no file name";
  return name;
}

class Collector {
 public:
  Collector(const std::vector<std::string>& textPatterns, const std::vector<std::string>& excluded)
      : patterns_(textPatterns) {
    // packageName joins parts with '\\', so the patterns must use the same separator before they
    // are compared with names.
    for (std::string& p : patterns_) std::replace(p.begin(), p.end(), '/', '\\');
    for (const std::string& e : excluded) {
      std::error_code ec;
      // The weakly canonical form also works for a file that does not exist yet, so a package
      // about to be created can be listed here.
      const fs::path canonical = fs::weakly_canonical(e, ec);
      if (!ec) excluded_.push_back(canonical);
    }
  }

  // Adds one file under the given package name.
  bool addFile(const fs::path& path, const std::string& name) {
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(path, ec);
    // Leaving out an excluded file counts as success. Comparing canonical paths catches it however
    // the operand spelled it.
    if (!ec && std::find(excluded_.begin(), excluded_.end(), canonical) != excluded_.end()) return true;
    bool text = false;
    for (const std::string& p : patterns_) text = text || matchesPattern(p, name);
    result.inputs.push_back({name, path.string(), text});
    return true;
  }

  // Adds the regular files below dir, named prefix + their path inside it.
  bool addFolder(const fs::path& dir, const std::string& prefix) {
    // Files are gathered here first, so a folder that fails halfway adds none of its files to
    // result.
    std::vector<std::pair<std::string, fs::path>> found;
    std::error_code ec;
    fs::recursive_directory_iterator it(dir, ec);
    // A failed increment turns the iterator into the end iterator, so only ec, checked after the
    // loop, tells a read error from a finished walk. The per-entry checks use statError to keep
    // the two apart.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      std::error_code statError;
      if (it->is_directory(statError)) continue;
      const fs::path relative = it->path().lexically_relative(dir);
      if (!it->is_regular_file(statError)) {
        result.error = it->path().string() + ": not a regular file";
        return false;
      }
      std::string why;
      const std::string name = packageName(relative, why);
      if (name.empty()) {
        result.error = it->path().string() + ": " + why;
        return false;
      }
      // With prefix "maps", the file a/b.txt below dir is named "maps\a\b.txt".
      found.emplace_back(prefix.empty() ? name : prefix + '\\' + name, it->path());
    }
    if (ec) {
      result.error = dir.string() + ": cannot read the folder (" + ec.message() + ")";
      return false;
    }
    // The order of directory iteration is unspecified; sorting by name makes the order of the
    // entries repeatable.
    std::sort(found.begin(), found.end());
    for (const auto& [name, path] : found) addFile(path, name);
    return true;
  }

  PackSources result;

 private:
  std::vector<std::string> patterns_;
  std::vector<fs::path> excluded_;
};

}  // namespace

PackSources collectPackSources(const std::vector<std::string>& operands, const std::vector<std::string>& textPatterns,
                               const std::vector<std::string>& excluded) {
  Collector c(textPatterns, excluded);
  std::error_code ec;
  // For a lone folder "data", data/a.txt is named "a.txt"; given along with a second operand it is
  // "data\a.txt". An error in ec is ignored because the loop below examines the operand again and
  // reports it.
  if (operands.size() == 1 && fs::is_directory(operands[0], ec)) {
    c.addFolder(operands[0], "");
    // result is a member, not a local variable, so without the explicit move it would be copied.
    return std::move(c.result);
  }
  for (const std::string& op : operands) {
    const fs::path path(op);
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
      c.result.error = op + ": no such file or folder";
      return std::move(c.result);
    }
    std::string why;
    // Normalising first lets "maps/../a.txt" through as "a.txt", while "../a.txt" keeps its ".."
    // and is refused.
    const std::string name = packageName(path.lexically_normal(), why);
    if (name.empty()) {
      c.result.error = op + ": " + why;
      return std::move(c.result);
    }
    if (fs::is_directory(status)) {
      // The inputs of earlier operands stay in the result on failure, so a caller must look at
      // error before using them.
      if (!c.addFolder(path, name)) return std::move(c.result);
    } else if (fs::is_regular_file(status)) {
      c.addFile(path, name);
    } else {
      c.result.error = op + ": not a regular file";
      return std::move(c.result);
    }
  }
  return std::move(c.result);
}

}  // namespace varn::kvp
