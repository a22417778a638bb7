// list, extract, test and cat. Entry names become paths only through the
// safe-path helper: a name that would leave the destination is never written
// and counts as a failed file.
#include "kvpviewer/kvp_commands.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>

#include "kvpviewer/kvp_tool.h"
#include "kvpviewer/name_pattern.h"
#include "kvpviewer/safe_path.h"

namespace varn::kvp {
namespace {

namespace fs = std::filesystem;

// Each name once (a later entry hides an earlier one of the same name).
std::vector<const PackageEntry*> uniqueEntries(const PackageReader& reader) {
  std::vector<const PackageEntry*> out;
  // The set holds views, not copies, so the names must stay unchanged while the loop runs. The
  // result keeps table order, which the tab-separated listing shows as it is.
  std::set<std::string_view> seen;
  for (const PackageEntry* e : reader.entriesInTableOrder()) {
    if (seen.insert(e->name).second) out.push_back(e);
  }
  return out;
}

std::vector<const PackageEntry*> sortedEntries(const PackageReader& reader) {
  std::vector<const PackageEntry*> out = uniqueEntries(reader);
  // Names are unique by now, so the order is fully determined although std::sort is not stable.
  std::sort(out.begin(), out.end(), [](const PackageEntry* a, const PackageEntry* b) { return a->name < b->name; });
  return out;
}

// The entries that the names pick, in name order and each once; every name
// that picks nothing is reported and counted in failures.
std::vector<const PackageEntry*> pickEntries(const PackageReader& reader, const std::vector<std::string>& names,
                                             std::ostream& err, int& failures) {
  if (names.empty()) return sortedEntries(reader);
  const std::vector<const PackageEntry*> all = sortedEntries(reader);
  std::set<const PackageEntry*> picked;
  for (const std::string& given : names) {
    std::string name = given;
    // Lookups and patterns use backslashes, so "maps/a.txt" is searched as "maps\a.txt"; messages
    // still quote the name as it was given.
    std::replace(name.begin(), name.end(), '/', '\\');
    bool found = false;
    if (hasWildcards(name)) {
      for (const PackageEntry* e : all) {
        if (matchesPattern(name, e->name)) {
          picked.insert(e);
          found = true;
        }
      }
    } else if (const PackageEntry* e = reader.find(name)) {
      found = true;
      picked.insert(e);
    }
    if (!found) {
      err << "kvp: " << given << ": " << (hasWildcards(name) ? "no entry matches" : "not in the package") << '\n';
      ++failures;
    }
  }
  // The set is ordered by pointer, not by name, so the result is gathered by walking the sorted
  // list. A pointer from find() therefore gets through only if it is the same object as in that
  // list.
  std::vector<const PackageEntry*> out;
  for (const PackageEntry* e : all) {
    if (picked.count(e) != 0) out.push_back(e);
  }
  return out;
}

// One progress line on a terminal, redrawn at most ten times a second.
class Progress {
 public:
  Progress(std::ostream& err, bool enabled, std::size_t total) : err_(err), enabled_(enabled), total_(total) {}
  ~Progress() { clear(); }

  void update(std::size_t done) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    // The time limit applies only while a line is on screen: the first update, and the first one
    // after clear(), draws at once.
    if (shown_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    shown_ = true;
    err_ << "\rkvp: extracting " << done << " of " << total_ << " files" << std::flush;
  }
  // Clears the line so that a message can take its place.
  void clear() {
    // shown_ is set only by an enabled update(), so a disabled Progress writes nothing here or
    // from its destructor.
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

// kSkipped is an existing file that was kept and leaves the exit code alone; kFailed makes the
// command report failure.
enum class Outcome { kDone, kSkipped, kFailed };

// Extracts one entry to dest, making its directories; why explains a skip
// or a failure.
Outcome extractEntry(PackageReader& reader, const PackageEntry& entry, const fs::path& dest, bool overwrite,
                     std::string& why) {
  auto parts = safeComponents(entry.name);
  if (!parts) {
    why = "unsafe name: it would be written outside the destination, skipped";
    return Outcome::kFailed;
  }
  std::string path = dest.string();
  // Stops before the last part, which is the file itself: "a\b\c.txt" makes a, then a\b. Building
  // the path only from the checked parts is what keeps it inside the destination, so entry.name
  // must not be joined directly.
  for (std::size_t i = 0; i + 1 < parts->size(); ++i) {
    path = joinPath(path, (*parts)[i]);
    std::error_code ec;
    fs::create_directory(path, ec);
    // A directory that already exists is no error for create_directory; the second test catches
    // anything else standing under that name.
    if (ec || !fs::is_directory(path, ec)) {
      why = "cannot create the directory " + path;
      return Outcome::kFailed;
    }
  }
  path = joinPath(path, parts->back());
  const ExtractStatus status = reader.extract(entry.name, path, overwrite);
  if (status == ExtractStatus::kOk) return Outcome::kDone;
  if (status == ExtractStatus::kExists) {
    why = "exists, kept (--overwrite replaces it)";
    return Outcome::kSkipped;
  }
  why = describe(status);
  return Outcome::kFailed;
}

// Returns null for an unknown method, so callers must test the result before printing it.
const char* methodName(std::uint8_t method) {
  switch (method) {
    case 0: return "stored";
    case 1:
    case 2:
    case 3: return "lh7";
    case 4: return "gamma";
    default: return nullptr;
  }
}

std::string ratioText(std::int64_t packed, std::int64_t size) {
  // Avoids dividing by zero for an empty entry, and gives no ratio for a negative size either.
  // Otherwise 25 packed bytes of 200 give "12.5%".
  if (size <= 0) return "-";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f%%", 100.0 * static_cast<double>(packed) / static_cast<double>(size));
  return buf;
}

void tableRow(std::ostream& out, const std::string& size, const std::string& packed, const std::string& ratio,
              const std::string& method, const std::string& text, const std::string& name) {
  char buf[128];
  // Only the short columns go through the fixed buffer; the name can be long and is streamed
  // separately. The widths must match the dashes of the rule in listCommand.
  std::snprintf(buf, sizeof buf, "%10s  %10s  %6s  %-6s  %-4s  ", size.c_str(), packed.c_str(), ratio.c_str(),
                method.c_str(), text.c_str());
  out << buf << name << '\n';
}

// Counts what an entry unpacks to and throws it away.
class CountingSink final : public ByteSink {
 public:
  bool write(std::span<const std::uint8_t> bytes) override {
    count += static_cast<std::int64_t>(bytes.size());
    return true;
  }
  std::int64_t count = 0;
};

// Why an entry is damaged, or nothing when it unpacks whole.
std::optional<std::string> testEntry(PackageReader& reader, const PackageEntry& e, std::int64_t dataSize) {
  // The index fields are checked before anything is unpacked, so the message can name the field at
  // fault. This first test also guarantees that methodName() is not null in the message about an
  // invalid stream further down.
  if (methodName(e.method) == nullptr)
    return "method " + std::to_string(e.method) + " is unknown: nothing can be unpacked";
  if (e.textFlag > 1) return "text flag " + std::to_string(e.textFlag) + " is unknown: nothing can be unpacked";
  if (e.packedSize < 0 || e.unpackedSize < 0) return std::string("a negative size in the index");
  // The sum is taken in 64 bits and after the sign checks, so large values cannot wrap past the
  // comparison. Offset 900 with 200 packed bytes ends at 1100 and is refused for a data file of
  // 1000.
  if (e.offset < 0 || static_cast<std::int64_t>(e.offset) + e.packedSize > dataSize) {
    return "its packed data (" + std::to_string(e.packedSize) + " bytes at offset " + std::to_string(e.offset) +
           ") lies outside the data file of " + std::to_string(dataSize) + " bytes";
  }
  if (e.method == 0 && e.packedSize != e.unpackedSize) {
    return "stored, but the packed size " + std::to_string(e.packedSize) + " and the unpacked size " +
           std::to_string(e.unpackedSize) + " differ";
  }
  CountingSink sink;
  const ExtractStatus status = reader.extract(e.name, sink);
  if (status == ExtractStatus::kDamaged) {
    return std::string("the packed data is not a valid ") + methodName(e.method) + " stream";
  }
  if (status != ExtractStatus::kOk) return std::string(describe(status));
  // An OK status alone does not pass the entry: the number of bytes that reached the sink must
  // also equal the size in the index.
  if (sink.count != e.unpackedSize) {
    return "unpacks to " + std::to_string(sink.count) + " bytes, the index says " + std::to_string(e.unpackedSize);
  }
  return std::nullopt;
}

}  // namespace

int listCommand(const PackageReader& reader, bool tsv, std::ostream& out) {
  if (tsv) {
    for (const PackageEntry* e : uniqueEntries(reader)) {
      // The method and text flag are 8-bit values, which a stream would print as characters;
      // unsigned makes them numbers.
      out << e->name << '\t' << e->unpackedSize << '\t' << e->packedSize << '\t' << unsigned{e->method} << '\t'
          << unsigned{e->textFlag} << '\n';
    }
    return kExitOk;
  }
  const std::vector<const PackageEntry*> entries = sortedEntries(reader);
  const std::string rule = "----------  ----------  ------  ------  ----  ";
  tableRow(out, "Size", "Packed", "Ratio", "Method", "Text", "Name");
  out << rule << "----\n";
  std::int64_t size = 0;
  std::int64_t packed = 0;
  for (const PackageEntry* e : entries) {
    // Unknown values are still listed, marked with a question mark: method 9 shows as "?9".
    const char* method = methodName(e->method);
    const std::string text = e->textFlag == 0 ? "" : e->textFlag == 1 ? "text" : "?" + std::to_string(e->textFlag);
    tableRow(out, std::to_string(e->unpackedSize), std::to_string(e->packedSize),
             ratioText(e->packedSize, e->unpackedSize), method != nullptr ? method : "?" + std::to_string(e->method),
             text, e->name);
    size += e->unpackedSize;
    packed += e->packedSize;
  }
  out << rule << "----\n";
  // The last ratio is taken from the sums, not averaged over the rows: 100 of 200 and 10 of 800
  // bytes give 110 of 1000, so "11.0%".
  tableRow(out, std::to_string(size), std::to_string(packed), ratioText(packed, size), "", "",
           std::to_string(entries.size()) + (entries.size() == 1 ? " file" : " files"));
  return kExitOk;
}

int extractCommand(PackageReader& reader, const std::string& destination, const std::vector<std::string>& names,
                   bool overwrite, std::ostream& err, bool showProgress) {
  const fs::path dest = destination;
  std::error_code ec;
  fs::create_directories(dest, ec);
  // The error code of create_directories is not consulted; what counts is whether a directory is
  // there afterwards, whether new or old.
  if (!fs::is_directory(dest, ec)) {
    err << "kvp: cannot create the destination " << dest.string() << '\n';
    return kExitSomeFailed;
  }
  int failures = 0;
  // Names that pick nothing are already counted in failures here, so the command ends with
  // kExitSomeFailed even if every picked entry is extracted.
  const std::vector<const PackageEntry*> todo = pickEntries(reader, names, err, failures);
  Progress progress(err, showProgress, todo.size());
  std::size_t skipped = 0;
  for (std::size_t i = 0; i < todo.size(); ++i) {
    std::string why;
    const Outcome outcome = extractEntry(reader, *todo[i], dest, overwrite, why);
    if (outcome != Outcome::kDone) {
      // The message would otherwise be appended to the progress line; the next update draws that
      // line again.
      progress.clear();
      err << "kvp: " << todo[i]->name << ": " << why << '\n';
      if (outcome == Outcome::kFailed)
        ++failures;
      else
        ++skipped;
    }
    // Counts entries handled, including skipped and failed ones, so the number still reaches the
    // total.
    progress.update(i + 1);
  }
  progress.clear();
  if (skipped > 0) err << "kvp: " << skipped << " existing file(s) kept\n";
  return failures == 0 ? kExitOk : kExitSomeFailed;
}

int testCommand(PackageReader& reader, const std::string& dataPath, const std::vector<std::string>& names,
                std::ostream& out, std::ostream& err) {
  std::error_code ec;
  const auto dataSize = static_cast<std::int64_t>(fs::file_size(dataPath, ec));
  int failures = 0;
  const std::vector<const PackageEntry*> todo = pickEntries(reader, names, err, failures);
  // Kept apart from failures, which counts names that picked nothing: the summary reports only
  // damaged entries, while the exit code needs both counts to be zero.
  std::size_t damaged = 0;
  for (const PackageEntry* e : todo) {
    // If the size of the data file cannot be read, 0 stands in for it, and any entry that claims
    // packed bytes is reported as damaged.
    if (auto why = testEntry(reader, *e, ec ? 0 : dataSize)) {
      err << "kvp: " << e->name << ": " << *why << '\n';
      ++damaged;
    }
  }
  out << "tested " << todo.size() << (todo.size() == 1 ? " entry: " : " entries: ");
  if (damaged == 0)
    out << "all good\n";
  else
    out << damaged << " damaged\n";
  return failures == 0 && damaged == 0 ? kExitOk : kExitSomeFailed;
}

int catCommand(PackageReader& reader, const std::string& name, std::ostream& out, std::ostream& err) {
  int failures = 0;
  StreamSink sink(out);
  // The name may be a pattern; the entries it picks are then written one after another in name
  // order, with nothing between them. A failed entry does not stop the ones after it, and bytes it
  // has already sent to the stream stay there.
  for (const PackageEntry* e : pickEntries(reader, {name}, err, failures)) {
    const ExtractStatus status = reader.extract(e->name, sink);
    if (status != ExtractStatus::kOk) {
      // Pushes out the data written so far before the message, which keeps the two in order when
      // both streams end at the same terminal.
      out.flush();
      err << "kvp: " << e->name << ": " << describe(status) << '\n';
      ++failures;
    }
  }
  out.flush();
  return failures == 0 ? kExitOk : kExitSomeFailed;
}

}  // namespace varn::kvp
