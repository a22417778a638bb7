// Method 4: LZSS with gamma-coded match lengths and distances, decoded into
// the 26624-byte window.
#pragma once

#include "kvpviewer/bit_input.h"
#include "kvpviewer/slide_window.h"
#include "kvpviewer/unpack_status.h"

namespace varn::kvp {

UnpackStatus decodeGamma(BitInput& in, SlideWindow& window);

}  // namespace varn::kvp
