// An encoder for method 4 (gamma-coded LZSS), written for tests: greedy
// matching over hash chains, lengths 3 to 256 and distances 1 to 15872.
#pragma once

#include <cstdint>
#include <vector>

namespace varn::kvptest {

std::vector<std::uint8_t> encodeGamma(const std::vector<std::uint8_t>& data);

}  // namespace varn::kvptest
