// Reads the members of an LZH archive (header levels 0, 1 and 2) so that the
// raw compressed streams an independent LHA implementation wrote can be
// wrapped into packages, and writes level-0 archives around our own streams
// so that an independent LHA implementation can check them.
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

// A level-0 archive of the members (names up to 200 bytes); each header's
// CRC is that of the member's original bytes.
struct LzhOutputMember {
  std::string name;
  std::string method;  // "-lh7-", "-lh0-", ...
  std::vector<std::uint8_t> original;
  std::vector<std::uint8_t> packed;
};
std::vector<std::uint8_t> writeLzhLevel0(const std::vector<LzhOutputMember>& members);

// The CRC-16 of LZH headers (polynomial 0xA001, reflected, start 0).
std::uint16_t lzhCrc16(const std::vector<std::uint8_t>& bytes);

}  // namespace varn::kvptest
