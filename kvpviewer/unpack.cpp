// Method dispatch, and the stored method, which copies the packed size whole.
// A data file that ends before an entry's packed data does marks the entry as
// damaged rather than handing back a silently shortened file.
#include "kvpviewer/unpack.h"

#include <algorithm>
#include <array>

#include "kvpviewer/bit_input.h"
#include "kvpviewer/gamma_decoder.h"
#include "kvpviewer/lh7_decoder.h"
#include "kvpviewer/slide_window.h"

namespace varn::kvp {
namespace {

constexpr std::uint32_t kStoredChunk = 4096;

UnpackStatus copyStored(const PackageEntry& entry, std::FILE* data, EntryOutput& out) {
  std::array<std::uint8_t, kStoredChunk> buffer{};
  std::int64_t offset = entry.offset;
  std::int64_t remaining = entry.packedSize;
  while (remaining > 0) {
    const std::uint32_t chunk = storedChunkSize(offset, remaining);
    if (std::fread(buffer.data(), 1, chunk, data) != chunk) return UnpackStatus::kDamaged;
    if (!out.write(std::span(buffer).first(chunk))) return UnpackStatus::kWriteFailed;
    offset += chunk;
    remaining -= chunk;
  }
  return UnpackStatus::kOk;
}

UnpackStatus decodeLzss(const PackageEntry& entry, std::FILE* data, EntryOutput& out) {
  BitInput in(data, entry.packedSize);
  SlideWindow window(out, entry.unpackedSize);
  const UnpackStatus status = entry.method == 4 ? decodeGamma(in, window) : decodeLh7(in, window);
  if (status != UnpackStatus::kOk) return status;
  return window.finish() ? UnpackStatus::kOk : UnpackStatus::kWriteFailed;
}

}  // namespace

std::uint32_t storedChunkSize(std::int64_t offset, std::int64_t remaining) {
  const std::int64_t toBoundary = kStoredChunk - offset % kStoredChunk;
  return static_cast<std::uint32_t>(std::min(toBoundary, remaining));
}

UnpackStatus unpackEntry(const PackageEntry& entry, std::FILE* data, ByteSink& sink) {
  if (entry.textFlag > 1) return UnpackStatus::kOk;
  if (entry.method > 4) return UnpackStatus::kOk;
  const bool needsData = entry.method == 0 ? entry.packedSize > 0 : entry.unpackedSize > 0;
  if (!needsData) return UnpackStatus::kOk;
  // A negative offset cannot be positioned to: nothing of the entry is readable.
  if (entry.offset < 0 || std::fseek(data, entry.offset, SEEK_SET) != 0) return UnpackStatus::kDamaged;
  const bool text = entry.textFlag == 1;
  if (entry.method == 0) {
    EntryOutput out(sink, text, -1);
    return copyStored(entry, data, out);
  }
  EntryOutput out(sink, text, std::max<std::int64_t>(entry.unpackedSize, 0));
  return decodeLzss(entry, data, out);
}

}  // namespace varn::kvp
