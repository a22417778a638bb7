// Reads the members of an LZH archive (header levels 0, 1 and 2) so that the
// raw compressed streams an independent LHA implementation wrote can be
// wrapped into packages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varn::kvptest {

struct LzhMember {
  std::string name;
  std::string method;  // "-lh7-", "-lh0-", ...
  int headerLevel = 0;
  std::uint32_t originalSize = 0;
  std::vector<std::uint8_t> packed;  // the compressed stream, no headers
};

// Throws std::runtime_error on a malformed archive.
std::vector<LzhMember> readLzhArchive(const std::vector<std::uint8_t>& archive);

}  // namespace varn::kvptest
