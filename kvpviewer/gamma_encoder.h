// Packing side of method 4: LZSS with gamma-coded match lengths (3 to 256
// bytes) and distances (1 to 15872 bytes back).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace varn::kvp {

std::vector<std::uint8_t> encodeGamma(std::span<const std::uint8_t> data);

}  // namespace varn::kvp
