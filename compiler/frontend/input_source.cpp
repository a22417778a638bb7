// Block reading, line-end translation and escape encoding of input files.
#include "compiler/frontend/input_source.h"

#include <cstdint>
#include <cstring>

#include "compiler/frontend/source_encoding.h"

namespace varn {
namespace {

bool encodesAsItself(unsigned char byte) { return byte < 128 && byte != '&' && byte != '%' && byte != '\r'; }

// The same test for eight bytes at once, as most blocks are plain text
// (a byte test per byte cost more than the lexing of it).
bool encodeAsThemselves(const unsigned char* bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  // Nonzero when some byte of `word` equals `byte`.
  const auto holds = [word](unsigned char byte) {
    const std::uint64_t spread = word ^ (kOnes * byte);
    return ((spread - kOnes) & ~spread & kHighBits) != 0;
  };
  return (word & kHighBits) == 0 && !holds('&') && !holds('%') && !holds('\r');
}

}  // namespace

std::unique_ptr<InputSource> InputSource::open(const std::string& name, int fileIndex) {
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (!file) return nullptr;
  return std::unique_ptr<InputSource>(new InputSource(file, name, fileIndex));
}

InputSource::InputSource(std::FILE* file, std::string name, int fileIndex)
    : file_(file), name_(std::move(name)), fileIndex_(fileIndex) {
  copy_.open(name_ + "_", std::ios::out | std::ios::trunc);
  buffer_.reserve(2 * kBlockSize + 1);
}

InputSource::~InputSource() { std::fclose(file_); }

bool InputSource::refill() {
  buffer_.clear();
  next_ = 0;
  unsigned char block[kBlockSize];
  while (buffer_.empty() && !atEnd_) {
    const std::size_t got = std::fread(block, 1, kBlockSize, file_);
    if (got == 0) {
      atEnd_ = true;  // a read error ends the file like its end
      if (pendingReturn_) encodeSourceByte('\r', buffer_);
      pendingReturn_ = false;
      break;
    }
    for (std::size_t i = 0; i < got; ++i) {
      if (!pendingReturn_) {
        // Bytes that encode as themselves go over as one run.
        std::size_t end = i;
        while (end + 8 <= got && encodeAsThemselves(block + end)) end += 8;
        while (end < got && encodesAsItself(block[end])) ++end;
        buffer_.append(reinterpret_cast<const char*>(block + i), end - i);
        i = end;
        if (i == got) break;
      }
      const unsigned char byte = block[i];
      if (pendingReturn_) {
        pendingReturn_ = false;
        if (byte != '\n') encodeSourceByte('\r', buffer_);
      }
      if (byte == '\r') {
        pendingReturn_ = true;  // kept until the next byte shows whether a line feed follows
        continue;
      }
      encodeSourceByte(byte, buffer_);
    }
  }
  return !buffer_.empty();
}

}  // namespace varn
