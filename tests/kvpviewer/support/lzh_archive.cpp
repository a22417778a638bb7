// LZH headers: level 0 and 1 keep the name in the base header (level 1 adds
// extended headers that count towards the packed size), level 2 has a 16-bit
// total header size and keeps the name in extended header 0x01.
#include "tests/kvpviewer/support/lzh_archive.h"

#include <stdexcept>

namespace varn::kvptest {
namespace {

// Parses LZH archives into members and writes level-0 archives in the same layout. Reading goes
// through a bounds-checked, little-endian view that throws on truncation, so the parser can follow
// sizes from the archive without checks of its own. Each pass of the parser finds the header's end
// by level, follows the chain of extended headers, and then takes the packed bytes, whose end is
// the next member's start. The view keeps a reference, so the archive has to outlive it.
class Reader {
 public:
  explicit Reader(const std::vector<std::uint8_t>& b) : b_(b) {}
  void need(std::size_t pos, std::size_t n) const {
    // The position is tested first so that the subtraction cannot wrap below zero.
    if (pos > b_.size() || b_.size() - pos < n) throw std::runtime_error("LZH archive is truncated");
  }
  std::uint8_t u8(std::size_t pos) const {
    need(pos, 1);
    return b_[pos];
  }
  std::uint16_t u16(std::size_t pos) const {
    need(pos, 2);
    return static_cast<std::uint16_t>(b_[pos] | (b_[pos + 1] << 8));
  }
  std::uint32_t u32(std::size_t pos) const { return u16(pos) | (static_cast<std::uint32_t>(u16(pos + 2)) << 16); }
  std::string str(std::size_t pos, std::size_t n) const {
    need(pos, n);
    return {reinterpret_cast<const char*>(b_.data() + pos), n};
  }
  std::vector<std::uint8_t> bytes(std::size_t pos, std::size_t n) const {
    need(pos, n);
    return {b_.begin() + static_cast<std::ptrdiff_t>(pos), b_.begin() + static_cast<std::ptrdiff_t>(pos + n)};
  }

 private:
  const std::vector<std::uint8_t>& b_;
};

}  // namespace

std::vector<LzhMember> readLzhArchive(const std::vector<std::uint8_t>& archive) {
  Reader r(archive);
  std::vector<LzhMember> members;
  std::size_t pos = 0;
  // A zero byte ends the archive; running out of bytes at a member boundary is accepted too.
  while (pos < archive.size() && archive[pos] != 0) {
    LzhMember m;
    m.method = r.str(pos + 2, 5);
    std::uint32_t packedSize = r.u32(pos + 7);
    m.originalSize = r.u32(pos + 11);
    m.headerLevel = r.u8(pos + 20);
    std::size_t data = 0;
    std::size_t next = 0;  // size of the next extended header, 0: none
    std::size_t extStart = 0;  // where the extended headers start
    if (m.headerLevel == 0 || m.headerLevel == 1) {
      const std::size_t headerSize = r.u8(pos);
      const std::size_t nameLength = r.u8(pos + 21);
      m.name = r.str(pos + 22, nameLength);
      // The size byte leaves out itself and the checksum byte, hence the 2.
      data = pos + 2 + headerSize;
      if (m.headerLevel == 1) {
        // The last two bytes of a level-1 base header give the size of the first extended header.
        next = r.u16(data - 2);
        extStart = data;
      }
    } else if (m.headerLevel == 2) {
      // The level-2 size covers the whole header, extended headers included, so data needs no
      // later adjustment.
      data = pos + r.u16(pos);
      next = r.u16(pos + 24);
      extStart = pos + 26;
    } else {
      throw std::runtime_error("unknown LZH header level");
    }
    std::size_t ext = extStart;
    while (next != 0) {
      const std::size_t size = next;
      // The size counts a type byte, the body and the two-byte size of the next header. Less than
      // 3 would make the name length below wrap. A size of 8 leaves 5 name bytes, with the next
      // size at ext + 6.
      if (size < 3) throw std::runtime_error("bad LZH extended header");
      if (r.u8(ext) == 0x01) m.name = r.str(ext + 1, size - 3);
      next = r.u16(ext + size - 2);
      ext += size;
      if (m.headerLevel == 1) {
        // Level 1 counts its extended headers as packed data.
        if (packedSize < size) throw std::runtime_error("bad LZH level-1 sizes");
        packedSize -= static_cast<std::uint32_t>(size);
      }
    }
    // Level-1 data begins where the chain ended, and packedSize has already been reduced to match.
    if (m.headerLevel == 1) data = ext;
    m.packed = r.bytes(data, packedSize);
    pos = data + packedSize;
    members.push_back(std::move(m));
  }
  return members;
}

// Works bit by bit from the lowest bit. Empty input gives 0 and the single byte 0x01 gives 0xC0C1.
std::uint16_t lzhCrc16(const std::vector<std::uint8_t>& bytes) {
  std::uint16_t crc = 0;
  for (std::uint8_t b : bytes) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

// Level 0: size of the rest of the header, its byte sum, method, packed and
// original size, DOS time, attribute, level, name, CRC; data follows.
std::vector<std::uint8_t> writeLzhLevel0(const std::vector<LzhOutputMember>& members) {
  std::vector<std::uint8_t> out;
  auto put32 = [](std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
  };
  for (const LzhOutputMember& m : members) {
    // The fixed fields take 22 bytes, so a 200-byte name makes a header of 222, which still fits
    // the one-byte size.
    if (m.name.size() > 200 || m.method.size() != 5) throw std::invalid_argument("bad LZH member");
    std::vector<std::uint8_t> h(m.method.begin(), m.method.end());
    put32(h, static_cast<std::uint32_t>(m.packed.size()));
    put32(h, static_cast<std::uint32_t>(m.original.size()));
    put32(h, 0x00210000u);  // 1980-01-01 00:00
    h.push_back(0x20);  // archive attribute
    h.push_back(0);  // level 0
    h.push_back(static_cast<std::uint8_t>(m.name.size()));
    h.insert(h.end(), m.name.begin(), m.name.end());
    const std::uint16_t crc = lzhCrc16(m.original);
    h.push_back(static_cast<std::uint8_t>(crc));
    h.push_back(static_cast<std::uint8_t>(crc >> 8));
    std::uint8_t sum = 0;
    // The sum wraps modulo 256 and covers the header from the method onwards, without the size and
    // sum bytes.
    for (std::uint8_t b : h) sum = static_cast<std::uint8_t>(sum + b);
    out.push_back(static_cast<std::uint8_t>(h.size()));
    out.push_back(sum);
    out.insert(out.end(), h.begin(), h.end());
    out.insert(out.end(), m.packed.begin(), m.packed.end());
  }
  // The zero size byte that ends the archive, also written when there are no members.
  out.push_back(0);
  return out;
}

}  // namespace varn::kvptest
