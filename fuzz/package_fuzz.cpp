// Fuzz target: the package reader on one package split into its two files
// (see splitInput): the plain index, scrambled here with the build's key
// before it is written, and the data file. Every entry is extracted, into
// memory through an output that stops at a bound, and the first one also
// into a file.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "build_keys.h"
#include "common/scrambler.h"
#include "fuzz/fuzz_support.h"
#include "kvpviewer/package_reader.h"

namespace {

// Keeps at most a few megabytes of an entry: a claimed size is no reason to
// hold more, and the writes past the bound fail as a full disk would.
class BoundedSink final : public varn::kvp::ByteSink {
 public:
  bool write(std::span<const std::uint8_t> bytes) override {
    written_ += bytes.size();
    return written_ <= kBound;
  }

 private:
  static constexpr std::size_t kBound = 4 << 20;
  std::size_t written_ = 0;
};

constexpr std::size_t kMaxEntries = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const varn::fuzz::InScratchDirectory scratch;
  const varn::fuzz::SplitInput parts = varn::fuzz::splitInput(data, size);
  std::vector<std::uint8_t> index(parts.first.begin(), parts.first.end());
  varn::scramble(index, varn::kPackageIndexKey);
  varn::fuzz::writeFile("pkg.kvi", index);
  varn::fuzz::writeFile("pkg.kvp", parts.second);

  varn::kvp::PackageReader reader("pkg", varn::kPackageIndexKey);
  if (!reader.isValid()) return 0;
  const std::vector<const varn::kvp::PackageEntry*> entries = reader.entriesInTableOrder();
  for (std::size_t i = 0; i < entries.size() && i < kMaxEntries; ++i) {
    BoundedSink sink;
    reader.extract(entries[i]->name, sink);
  }
  if (!entries.empty() && entries.front()->unpackedSize < (1 << 20) && entries.front()->packedSize < (1 << 20)) {
    reader.extract(entries.front()->name, "out.bin");
  }
  return 0;
}
