// Command line, listing and extraction of the kvp tool. Entry names become
// paths only through the safe-path helper: a name that would leave the
// destination is never written and counts as a failed file.
#include "kvpviewer/kvp_tool.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>

#include "build_keys.h"
#include "kvpviewer/package_reader.h"
#include "kvpviewer/safe_path.h"

namespace varn::kvp {
namespace {

constexpr const char* kUsage =
    "usage: kvp [--key HEX] list PACKAGE\n"
    "       kvp [--key HEX] extract PACKAGE DEST [NAME...]\n"
    "PACKAGE is the .kvp or .kvi file or their common base path.\n";

struct Options {
  std::uint32_t key = kPackageIndexKey;
  std::string command;
  std::vector<std::string> operands;
};

std::optional<std::uint32_t> parseHexKey(std::string_view text) {
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    int digit = 0;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

std::optional<Options> parseOptions(const std::vector<std::string>& args) {
  Options o;
  std::size_t i = 0;
  while (i < args.size() && args[i] == "--key") {
    if (i + 1 >= args.size()) return std::nullopt;
    auto key = parseHexKey(args[i + 1]);
    if (!key) return std::nullopt;
    o.key = *key;
    i += 2;
  }
  if (i >= args.size()) return std::nullopt;
  o.command = args[i++];
  o.operands.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  if (o.command == "list" && o.operands.size() == 1) return o;
  if (o.command == "extract" && o.operands.size() >= 2) return o;
  return std::nullopt;
}

// "data.kvp", "data.KVI" and "data" all name the package "data".
std::string packageBase(const std::string& path) {
  if (path.size() >= 4) {
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (ext == ".kvp" || ext == ".kvi") return path.substr(0, path.size() - 4);
  }
  return path;
}

// One progress line on a terminal, redrawn at most ten times a second.
class Progress {
 public:
  Progress(std::ostream& err, bool enabled, std::size_t total) : err_(err), enabled_(enabled), total_(total) {}
  ~Progress() { clear(); }

  void update(std::size_t done) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    if (shown_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    shown_ = true;
    err_ << "\rkvp: extracting " << done << " of " << total_ << " files" << std::flush;
  }
  // Clears the line so that a message can take its place.
  void clear() {
    if (!shown_) return;
    err_ << "\r\033[K" << std::flush;
    shown_ = false;
  }

 private:
  std::ostream& err_;
  bool enabled_;
  std::size_t total_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point last_{};
};

// Extracts one entry to dest, making its directories. Returns the reason for
// a failure, or nothing on success.
std::optional<std::string> extractEntry(PackageReader& reader, const PackageEntry& entry,
                                        const std::filesystem::path& dest) {
  auto parts = safeComponents(entry.name);
  if (!parts) return "unsafe name: it would be written outside the destination, skipped";
  std::string path = dest.string();
  for (std::size_t i = 0; i + 1 < parts->size(); ++i) {
    path = joinPath(path, (*parts)[i]);
    std::error_code ec;
    std::filesystem::create_directory(path, ec);
    if (ec || !std::filesystem::is_directory(path, ec)) return "cannot create the directory " + path;
  }
  path = joinPath(path, parts->back());
  const ExtractStatus status = reader.extract(entry.name, path);
  if (status != ExtractStatus::kOk) return describe(status);
  return std::nullopt;
}

int listPackage(PackageReader& reader, std::ostream& out) {
  std::set<std::string> seen;
  for (const PackageEntry* e : reader.entriesInTableOrder()) {
    if (!seen.insert(e->name).second) continue;  // an earlier entry hidden by a later one
    out << e->name << '\t' << e->unpackedSize << '\t' << e->packedSize << '\t' << unsigned{e->method} << '\t'
        << unsigned{e->textFlag} << '\n';
  }
  return kExitOk;
}

int extractPackage(PackageReader& reader, const std::vector<std::string>& operands, std::ostream& err,
                   bool showProgress) {
  const std::filesystem::path dest = operands[0];
  std::error_code ec;
  std::filesystem::create_directories(dest, ec);
  if (!std::filesystem::is_directory(dest, ec)) {
    err << "kvp: cannot create the destination " << dest.string() << '\n';
    return kExitSomeFailed;
  }

  std::vector<const PackageEntry*> todo;
  int failures = 0;
  if (operands.size() == 1) {
    std::set<std::string> seen;
    for (const PackageEntry* e : reader.entriesInTableOrder()) {
      if (seen.insert(e->name).second) todo.push_back(e);
    }
  } else {
    for (std::size_t i = 1; i < operands.size(); ++i) {
      std::string name = operands[i];
      for (char& c : name) c = c == '/' ? '\\' : c;
      const PackageEntry* e = reader.find(name);
      if (e == nullptr) {
        err << "kvp: " << operands[i] << ": not in the package\n";
        ++failures;
      } else {
        todo.push_back(e);
      }
    }
  }

  Progress progress(err, showProgress, todo.size());
  for (std::size_t i = 0; i < todo.size(); ++i) {
    if (auto failure = extractEntry(reader, *todo[i], dest)) {
      progress.clear();
      err << "kvp: " << todo[i]->name << ": " << *failure << '\n';
      ++failures;
    }
    progress.update(i + 1);
  }
  return failures == 0 ? kExitOk : kExitSomeFailed;
}

}  // namespace

int runKvpTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress) {
  const auto options = parseOptions(args);
  if (!options) {
    err << kUsage;
    return kExitUsage;
  }
  const std::string& package = options->operands[0];
  PackageReader reader(packageBase(package), options->key);
  if (!reader.isValid()) {
    err << "kvp: " << package << ": invalid package (data file missing or index missing or damaged)\n";
    return kExitUsage;
  }
  if (options->command == "list") return listPackage(reader, out);
  return extractPackage(reader, std::vector<std::string>(options->operands.begin() + 1, options->operands.end()),
                        err, showProgress);
}

}  // namespace varn::kvp
