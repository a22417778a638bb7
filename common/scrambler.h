// The byte-wise, self-inverse scrambler used for strings in compiled script
// files and for package indexes. Each text starts again from the key: there is
// no chaining between texts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace varn {

// Scrambles (or, applied again, unscrambles) the bytes in place and returns
// the final state ((a << 16) | b). An empty span is left untouched and the
// key itself is returned.
std::uint32_t scramble(std::span<std::uint8_t> bytes, std::uint32_t key);

}  // namespace varn
