// Methods 1, 2 and 3: static-Huffman LZSS in the block format of LHA's
// "-lh7-" method, decoded into the 26624-byte window.
#pragma once

#include "kvpviewer/bit_input.h"
#include "kvpviewer/slide_window.h"
#include "kvpviewer/unpack_status.h"

namespace varn::kvp {

UnpackStatus decodeLh7(BitInput& in, SlideWindow& window);

}  // namespace varn::kvp
