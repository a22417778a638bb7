// The package reader: the open data file (".kvp") and a 131-bucket hash table
// of the entries of the unscrambled index (".kvi"), names in upper case. Of
// two entries with the same name the later one is found.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kvpviewer/entry_output.h"
#include "kvpviewer/package_index.h"
#include "kvpviewer/unpack_status.h"

namespace varn::kvp {

enum class ExtractStatus {
  kOk,
  kNotFound,  // no entry of that name
  kCannotCreate,  // the output file could not be created
  kDamaged,  // the packed data is damaged; the partial output is removed
  kWriteFailed,  // writing the output failed; the partial output is removed
  kExists,  // the output file exists and was to be kept
};

// A short English reason for a failed extraction, for messages.
const char* describe(ExtractStatus status);

class PackageReader {
 public:
  // Opens basePath + ".kvp" and reads basePath + ".kvi" with the given key.
  // The reader is invalid when the data file cannot be opened or the index is
  // missing, empty or shorter than it claims.
  explicit PackageReader(const std::string& basePath, std::uint32_t indexKey);
  ~PackageReader();
  PackageReader(const PackageReader&) = delete;
  PackageReader& operator=(const PackageReader&) = delete;

  bool isValid() const { return data_ != nullptr; }
  std::size_t entryCount() const { return count_; }

  bool contains(std::string_view name) const { return find(name) != nullptr; }
  // The entry a name (in any case) refers to, or null.
  const PackageEntry* find(std::string_view name) const;
  // Bucket 0 to 130, each chain from its head (the latest entry first).
  std::vector<const PackageEntry*> entriesInTableOrder() const;

  // Unpacks the named entry into a sink.
  ExtractStatus extract(std::string_view name, ByteSink& sink);
  // Unpacks the named entry into a new file at outputPath (text mode when bit
  // 0 of the text flag is set). Without replaceExisting an existing file (or
  // link) at outputPath is left alone and the result is kExists.
  ExtractStatus extract(std::string_view name, const std::string& outputPath, bool replaceExisting = true);

 private:
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };

  std::unique_ptr<std::FILE, FileCloser> data_;
  std::size_t count_ = 0;
  // Each bucket keeps its entries in index order; the chain's head is the back.
  std::array<std::vector<PackageEntry>, kBucketCount> buckets_;
};

}  // namespace varn::kvp
