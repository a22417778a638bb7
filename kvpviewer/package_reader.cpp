// Opening a package (data file, scrambled index) and extracting entries.
#include "kvpviewer/package_reader.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/scrambler.h"
#include "kvpviewer/unpack.h"

namespace varn::kvp {
namespace {

// An empty file gives an empty vector, not a failure; parseIndex then rejects it for lack of a
// count field.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

ExtractStatus fromUnpack(UnpackStatus s) {
  switch (s) {
    case UnpackStatus::kOk: return ExtractStatus::kOk;
    case UnpackStatus::kDamaged: return ExtractStatus::kDamaged;
    case UnpackStatus::kWriteFailed: return ExtractStatus::kWriteFailed;
  }
  // The switch has no default, which lets compilers warn about an unhandled enumerator; a value
  // outside the enumeration counts as damage.
  return ExtractStatus::kDamaged;
}

}  // namespace

const char* describe(ExtractStatus status) {
  switch (status) {
    case ExtractStatus::kOk: return "extracted";
    case ExtractStatus::kNotFound: return "not in the package";
    case ExtractStatus::kCannotCreate: return "cannot create the output file";
    case ExtractStatus::kDamaged: return "the packed data is damaged";
    case ExtractStatus::kWriteFailed: return "writing the output file failed";
    case ExtractStatus::kExists: return "the output file exists";
  }
  return "unknown failure";
}

// Validity rests on data_ alone, so it is assigned last. Each early return leaves it null, and the
// local pointer closes the data file if it was opened.
PackageReader::PackageReader(const std::string& basePath, std::uint32_t indexKey) {
  std::unique_ptr<std::FILE, FileCloser> data(std::fopen((basePath + ".kvp").c_str(), "rb"));
  if (!data) return;
  auto index = readWholeFile(basePath + ".kvi");
  if (!index) return;
  // The writer makes the same call on the plain index, so both sides must use the same key. It
  // works in place and has to run before parseIndex.
  scramble(*index, indexKey);
  auto entries = parseIndex(*index);
  if (!entries) return;
  count_ = entries->size();
  for (PackageEntry& e : *entries) {
    // The name must be in upper case before it is hashed, since find hashes the upper-cased
    // request. The std::move below is only a cast, so the bucket is still computed from the intact
    // name.
    e.name = upperCaseName(e.name);
    buckets_[nameBucket(e.name)].push_back(std::move(e));
  }
  data_ = std::move(data);
}

PackageReader::~PackageReader() = default;

// The returned pointer refers into buckets_, which does not change after construction, so it stays
// valid as long as the reader lives.
const PackageEntry* PackageReader::find(std::string_view name) const {
  if (!isValid()) return nullptr;
  const std::string upper = upperCaseName(name);
  const auto& chain = buckets_[nameBucket(upper)];
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    // The full comparison is needed because different names share buckets: "AB" hashes to 65 * 32
    // + 66 = 2146, which is 50 modulo 131, the same bucket as "2".
    if (it->name == upper) return &*it;
  }
  return nullptr;
}

// Entries hidden by a later one of the same name are listed too, so looking up a listed name can
// lead to a different entry.
std::vector<const PackageEntry*> PackageReader::entriesInTableOrder() const {
  std::vector<const PackageEntry*> out;
  out.reserve(count_);
  for (const auto& chain : buckets_) {
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) out.push_back(&*it);
  }
  return out;
}

// Nothing is cleaned up here after a failure; whatever the sink has already received is the
// caller's concern.
ExtractStatus PackageReader::extract(std::string_view name, ByteSink& sink) {
  const PackageEntry* entry = find(name);
  if (entry == nullptr) return ExtractStatus::kNotFound;
  return fromUnpack(unpackEntry(*entry, data_.get(), sink));
}

ExtractStatus PackageReader::extract(std::string_view name, const std::string& outputPath, bool replaceExisting) {
  const PackageEntry* entry = find(name);
  if (entry == nullptr) return ExtractStatus::kNotFound;
  std::string mode = (entry->textFlag & 1) != 0 ? "w" : "wb";
  // "x" creates the file only when nothing is there, in one step.
  if (!replaceExisting) mode += 'x';
  std::FILE* out = std::fopen(outputPath.c_str(), mode.c_str());
  if (out == nullptr) {
    std::error_code ec;
    // Looking at the link itself, not its target, makes a dangling link count as existing.
    const bool exists = !replaceExisting &&
                        std::filesystem::symlink_status(outputPath, ec).type() != std::filesystem::file_type::not_found;
    return exists ? ExtractStatus::kExists : ExtractStatus::kCannotCreate;
  }
  FileSink sink(out);
  ExtractStatus status = fromUnpack(unpackEntry(*entry, data_.get(), sink));
  // Buffered output may reach the disk only in fclose, so a full disk can show up first here. An
  // earlier failure keeps its own status, and the file is closed before it is removed.
  if (std::fclose(out) != 0 && status == ExtractStatus::kOk) status = ExtractStatus::kWriteFailed;
  // A damaged or short file must not pass for the real one.
  if (status != ExtractStatus::kOk) std::remove(outputPath.c_str());
  return status;
}

}  // namespace varn::kvp
