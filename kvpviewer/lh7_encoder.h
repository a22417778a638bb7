// Packing side of methods 1-3: LZSS in LHA's "-lh7-" block format, with
// every match distance inside the reader's 26624-byte window, so that both
// this package reader and LHA tools decode the stream.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace varn::kvp {

std::vector<std::uint8_t> encodeLh7(std::span<const std::uint8_t> data);

}  // namespace varn::kvp
