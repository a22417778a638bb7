// A small -lh7- block writer for tests: the caller chooses the three code
// length tables and the symbols (no match search), so tests can make streams
// with long codes, exact distances, several blocks and deliberate faults.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/kvpviewer/support/bit_writer.h"

namespace varn::kvptest {

// Canonical codes for a table of lengths: shorter codes first, then by symbol.
class CanonicalCode {
 public:
  explicit CanonicalCode(std::vector<std::uint8_t> lengths);
  void put(BitWriter& out, int symbol) const;
  const std::vector<std::uint8_t>& lengths() const { return lengths_; }

 private:
  std::vector<std::uint8_t> lengths_;
  std::vector<std::uint32_t> codes_;
};

class Lh7Writer {
 public:
  // Complete codes: code-length symbols 0-12 take 4 bits and 13-18 five;
  // literals 0 and 1 take 8 bits and the rest nine; positions 0-14 take 4
  // bits and 15-16 five.
  static std::vector<std::uint8_t> defaultLengthCode();
  static std::vector<std::uint8_t> defaultLiterals();
  static std::vector<std::uint8_t> defaultPositions();

  Lh7Writer() : Lh7Writer(defaultLengthCode(), defaultLiterals(), defaultPositions()) {}
  Lh7Writer(std::vector<std::uint8_t> lengthCode, std::vector<std::uint8_t> literals,
            std::vector<std::uint8_t> positions);

  // Writes a block header: the symbol count and the three tables.
  void startBlock(std::uint16_t symbolCount);
  void literal(std::uint8_t byte);
  // length 3-256, distance 1-65536.
  void match(std::uint32_t length, std::uint32_t distance);

  BitWriter& bits() { return out_; }
  const std::vector<std::uint8_t>& bytes() const { return out_.bytes(); }

 private:
  void putSmallLengths(const std::vector<std::uint8_t>& lengths, int countBits, int zeroRunAfter);
  void putLiteralLengths();

  BitWriter out_;
  CanonicalCode lengthCode_;
  CanonicalCode literals_;
  CanonicalCode positions_;
};

}  // namespace varn::kvptest
