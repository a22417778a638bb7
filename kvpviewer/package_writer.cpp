// Package writing with every limit of the index checked before anything is
// renamed into place: name lengths, unsafe or repeated names and sizes or
// offsets past the signed 32-bit fields.
#include "kvpviewer/package_writer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unordered_set>

#include "common/scrambler.h"
#include "kvpviewer/gamma_encoder.h"
#include "kvpviewer/lh7_encoder.h"
#include "kvpviewer/safe_path.h"

namespace varn::kvp {
namespace {

namespace fs = std::filesystem;

// Writes the lowest byte first, as parseIndex reads it: 258 becomes 02 01 00 00. The unsigned copy
// keeps the shifts free of sign bits.
void putI32(std::vector<std::uint8_t>& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

// The field order must match parseIndex exactly. An entry named "A.TXT" takes 1 + 5 + 14 = 20
// bytes.
std::vector<std::uint8_t> plainIndex(const std::vector<PackageEntry>& entries) {
  std::vector<std::uint8_t> index;
  putI32(index, static_cast<std::int32_t>(entries.size()));
  for (const PackageEntry& e : entries) {
    // The length has a single byte. checkEntryName has already limited names to 255 bytes; a
    // longer one would be cut to its low byte and put every later field out of step.
    index.push_back(static_cast<std::uint8_t>(e.name.size()));
    index.insert(index.end(), e.name.begin(), e.name.end());
    putI32(index, e.offset);
    putI32(index, e.packedSize);
    putI32(index, e.unpackedSize);
    index.push_back(e.textFlag);
    index.push_back(e.method);
  }
  return index;
}

// A new file next to the final one, created exclusively so that nothing
// else is ever overwritten; removed again unless kept.
class TempFile {
 public:
  // The "x" mode makes fopen fail on an existing file, so a leftover ".part0" moves the search on
  // to ".part1". After 1000 failed attempts the object stays closed, which isOpen reports.
  explicit TempFile(const std::string& finalPath) : finalPath_(finalPath) {
    for (int i = 0; i < 1000 && file_ == nullptr; ++i) {
      path_ = finalPath + ".part" + std::to_string(i);
      file_ = std::fopen(path_.c_str(), "wbx");
    }
    // Remembered separately because close() clears file_, and the destructor must still know that
    // there is a file to remove.
    created_ = file_ != nullptr;
  }
  // This covers every early return of writePackage: the file is closed first, then deleted unless
  // commit succeeded.
  ~TempFile() {
    if (file_ != nullptr) std::fclose(file_);
    if (created_ && !kept_) std::remove(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  bool write(std::span<const std::uint8_t> bytes) {
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
  }
  // The stream is gone after fclose even when that fails, so file_ is cleared either way to keep
  // the destructor from closing it again. Call it only while the file is open.
  bool close() {
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
  }
  // Call this after close(), so that all buffered bytes are written before the file takes its
  // final name. If the rename fails, kept_ stays false and the destructor removes the temporary
  // file.
  bool commit() {
    std::error_code ec;
    fs::rename(path_, finalPath_, ec);
    kept_ = !ec;
    return kept_;
  }

 private:
  std::string finalPath_;
  std::string path_;
  std::FILE* file_ = nullptr;
  bool created_ = false;
  bool kept_ = false;
};

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& error) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) {
    error = path + ": cannot read it (" + ec.message() + ")";
    return false;
  }
  // Checked before the buffer is sized, so an oversized file costs no memory. It also guarantees
  // that unpackedSize fits its signed 32-bit field.
  if (size > static_cast<std::uintmax_t>(kMaxPackageBytes)) {
    error = path + ": larger than 2 GiB, which a package entry cannot hold";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  out.resize(static_cast<std::size_t>(size));
  // A file that shrank since its size was taken makes read fail, and one that grew leaves a byte
  // for peek to find. An empty file passes: reading zero bytes succeeds and peek meets the end.
  if (!in || !in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size)) ||
      in.peek() != std::char_traits<char>::eof()) {
    error = path + ": cannot read it, or it changed while being read";
    return false;
  }
  return true;
}

bool hasHighBytes(std::span<const std::uint8_t> data) {
  for (std::uint8_t b : data) {
    if (b > 127) return true;
  }
  return false;
}

}  // namespace

PackedData packData(std::span<const std::uint8_t> data, PackMethod method) {
  PackedData packed;
  if (method == PackMethod::kLh7) {
    packed = {kMethodLh7, encodeLh7(data)};
  } else if (method == PackMethod::kGamma) {
    packed = {kMethodGamma, encodeGamma(data)};
  }
  // 100 bytes packed to 99 stay packed; packed to 100 they are stored. The separate test for
  // kStored matters because packed.bytes is still empty then, and 0 >= 100 would not trigger the
  // copy. Empty input always ends up stored.
  if (method == PackMethod::kStored || packed.bytes.size() >= data.size()) {
    packed = {kMethodStored, std::vector<std::uint8_t>(data.begin(), data.end())};
  }
  return packed;
}

// An empty result means the name is fine, the opposite of packageName, where empty means failure.
std::string checkEntryName(const std::string& name) {
  if (name.empty()) return "an empty name";
  if (name.size() > kMaxNameLength) return "the name is longer than 255 bytes";
  if (!safeComponents(name)) return "an unsafe name (absolute, a drive letter, \"..\", \".\" or an empty part)";
  return {};
}

PackResult writePackage(const std::string& basePath, const std::vector<PackInput>& inputs, PackMethod method,
                        std::uint32_t indexKey) {
  PackResult result;
  std::unordered_set<std::string> seen;
  // All names are checked before any file is created or read, so a bad name in the last input
  // costs no packing work.
  for (const PackInput& in : inputs) {
    if (std::string why = checkEntryName(in.name); !why.empty()) {
      result.error = in.name + ": " + why;
      return result;
    }
    // The reader looks names up in upper case: a second name that differs
    // only in case would hide the first.
    if (!seen.insert(upperCaseName(in.name)).second) {
      result.error = in.name + ": the package already has an entry of this name (names ignore case)";
      return result;
    }
  }
  // plainIndex writes the number of entries as a signed 32-bit count, which this limit keeps from
  // overflowing.
  if (inputs.size() > static_cast<std::size_t>(kMaxPackageBytes)) {
    result.error = "too many files for one package";
    return result;
  }

  TempFile data(basePath + ".kvp");
  TempFile index(basePath + ".kvi");
  if (!data.isOpen() || !index.isOpen()) {
    result.error = basePath + ": cannot create the package files";
    return result;
  }
  // Kept in 64 bits so that the sum can be tested before it is narrowed: 2000000000 + 200000000
  // exceeds 2147483647 and is refused, where 32-bit arithmetic would overflow.
  std::int64_t offset = 0;
  std::vector<std::uint8_t> contents;
  for (const PackInput& in : inputs) {
    if (!readWholeFile(in.path, contents, result.error)) return result;
    bool text = in.text;
    if (text && hasHighBytes(contents)) {
      result.warnings.push_back(in.name + ": has bytes above 127, packed as binary so that none is changed");
      // Only the flag changes; the contents are packed the same way for text and binary.
      text = false;
    }
    PackedData packed = packData(contents, method);
    if (offset + static_cast<std::int64_t>(packed.bytes.size()) > kMaxPackageBytes) {
      result.error = in.name + ": the data file would grow past 2 GiB, which the index cannot address";
      return result;
    }
    if (!data.write(packed.bytes)) {
      result.error = basePath + ".kvp: writing failed";
      return result;
    }
    PackageEntry e;
    e.name = in.name;
    // The start of this entry's bytes, taken before offset moves on. Packed sizes of 10, 0 and 5
    // give offsets 0, 10 and 10.
    e.offset = static_cast<std::int32_t>(offset);
    e.packedSize = static_cast<std::int32_t>(packed.bytes.size());
    e.unpackedSize = static_cast<std::int32_t>(contents.size());
    e.textFlag = text ? 1 : 0;
    e.method = packed.method;
    result.entries.push_back(std::move(e));
    offset += static_cast<std::int64_t>(packed.bytes.size());
  }

  std::vector<std::uint8_t> plain = plainIndex(result.entries);
  scramble(plain, indexKey);
  // Closing belongs to the checks because buffered bytes may fail to reach the disk only then.
  // Both files must pass before either is renamed.
  if (!index.write(plain) || !index.close() || !data.close()) {
    result.error = basePath + ": writing the package failed";
    return result;
  }
  // The data file goes first: an index never describes data that is not there.
  if (!data.commit() || !index.commit()) {
    result.error = basePath + ": cannot put the package files in place";
    return result;
  }
  // Set only after both renames. On failure, entries may already describe some inputs, so callers
  // must test ok first.
  result.ok = true;
  return result;
}

}  // namespace varn::kvp
