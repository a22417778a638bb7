// Unpacks one entry from an open data file into a sink, by the entry's text
// flag and method. This is the single unpacking state of an extraction.
#pragma once

#include <cstdint>
#include <cstdio>

#include "kvpviewer/entry_output.h"
#include "kvpviewer/package_index.h"
#include "kvpviewer/unpack_status.h"

namespace varn::kvp {

// Entries whose text flag is neither 0 nor 1, or whose method is unknown,
// write nothing and succeed.
UnpackStatus unpackEntry(const PackageEntry& entry, std::FILE* data, ByteSink& sink);

// The stored method reads its data in chunks that end on 4096-byte boundaries
// of the data file: the size of the next chunk at offset with remaining bytes.
std::uint32_t storedChunkSize(std::int64_t offset, std::int64_t remaining);

}  // namespace varn::kvp
