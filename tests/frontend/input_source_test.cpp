// The input file's character stream: line-end translation and escape encoding
// must give the same characters however the bytes fall across read blocks.
#include "compiler/frontend/input_source.h"

#include <gtest/gtest.h>

#include <string>

#include "compiler/frontend/source_encoding.h"
#include "frontend_test_support.h"

namespace varn::test {
namespace {

// The encoding byte by byte: a carriage return before a line feed is dropped.
std::string expectedStream(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    encodeSourceByte(static_cast<unsigned char>(bytes[i]), out);
  }
  return out;
}

std::string readAll(const std::string& name) {
  auto source = InputSource::open(name, 0);
  std::string out;
  if (!source) return out;
  for (int c = source->peek(); c != InputSource::kEnd; c = source->peek()) {
    out += static_cast<char>(c);
    source->advance();
  }
  return out;
}

TEST(InputSourceTest, EncodesEveryByteAcrossBlockEdges) {
  ScratchDirectory scratch;
  constexpr std::size_t block = InputSource::kBlockSize;
  // Plain runs broken by every kind of byte that needs work, with carriage
  // returns (alone, before a line feed, doubled) on and next to block edges.
  std::string bytes;
  for (std::size_t i = 0; i < 3 * block + 17; ++i) bytes += static_cast<char>('a' + i % 26);
  const std::string specials[] = {"\r\n", "\r", "\r\r\n", "&", "%", "\xC3\xA9", "\x80", "\xFF", "\r&"};
  std::size_t at = 5;
  for (const std::string& special : specials) {
    bytes.replace(at, special.size(), special);
    at += 301;
  }
  bytes.replace(block - 1, 2, "\r\n");  // the pair split by the first edge
  bytes.replace(2 * block - 1, 1, "\r");  // a lone return ending the second block
  bytes += "\r";  // and one ending the file
  writeFile("mixed.a", bytes);
  EXPECT_EQ(readAll("mixed.a"), expectedStream(bytes));

  writeFile("empty.a", "");
  EXPECT_EQ(readAll("empty.a"), "");
}

}  // namespace
}  // namespace varn::test
