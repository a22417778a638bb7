// Shared pieces of the output tests: an output file set in a scratch
// directory over a tree built by hand, and expected bytes written side by
// side for the release file and its debug copy.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "build_keys.h"
#include "common/scrambler.h"
#include "compiler/output/output_files.h"
#include "tests/tree/tree_test_support.h"

namespace varn::testing {

// Expected content of a release file and its debug copy: words, longs and
// string items go to both, position records to the debug file only.
struct PairBytes {
  std::vector<std::uint8_t> release;
  std::vector<std::uint8_t> debug;

  static void put16(std::vector<std::uint8_t>& to, std::int32_t v) {
    to.push_back(static_cast<std::uint8_t>(v & 0xFF));
    to.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  }
  static void put32(std::vector<std::uint8_t>& to, std::int32_t v) {
    put16(to, v & 0xFFFF);
    put16(to, static_cast<std::int32_t>(static_cast<std::uint32_t>(v) >> 16));
  }
  PairBytes& w(std::int32_t v) {
    put16(release, v);
    put16(debug, v);
    return *this;
  }
  PairBytes& l(std::int32_t v) {
    put32(release, v);
    put32(debug, v);
    return *this;
  }
  PairBytes& releaseOnly(std::int32_t word) {
    put16(release, word);
    return *this;
  }
  PairBytes& debugOnly(std::int32_t word) {
    put16(debug, word);
    return *this;
  }
  // A position record: first file and line, last file and line.
  PairBytes& pos(std::uint8_t firstFile, std::int32_t firstLine, std::uint8_t lastFile, std::int32_t lastLine) {
    debug.push_back(firstFile);
    put32(debug, firstLine);
    debug.push_back(lastFile);
    put32(debug, lastLine);
    return *this;
  }
  PairBytes& pos(std::int32_t line) { return pos(0, line, 0, line); }
  // Scrambled bytes, without a length.
  PairBytes& scrambled(std::string_view text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    if (!bytes.empty()) scramble(std::span<std::uint8_t>(bytes), kStringKey);
    release.insert(release.end(), bytes.begin(), bytes.end());
    debug.insert(debug.end(), bytes.begin(), bytes.end());
    return *this;
  }
  PairBytes& num(std::int32_t v) { return w(-1).w(v); }
  PairBytes& str(std::string_view text) {
    w(-2).w(static_cast<std::int32_t>(text.size()));
    return scrambled(text);
  }
  PairBytes& end() { return w(0); }
};

// One compilation's tree and an output file set over it in a scratch
// directory, opened as after a successful parse.
struct OutputFixture : ::testing::Test {
  TreeCompilation c;
  ScratchDirectory dir;
  OutputFileSet files{c.ctx, "prog", dir.path()};

  void SetUp() override { files.open(); }
  CodeGenerator& gen() { return files.generator(); }
  TreeContext& tree() { return c.ctx; }
  // Nodes built after this carry the given line (file 0, column 1).
  void atLine(int line) { c.diagnostics.position() = {0, line, 1}; }

  std::vector<std::uint8_t> bytes(const std::string& name) const { return readBytes(dir / name); }
  // A general file without its header of five longs.
  std::vector<std::uint8_t> body(const std::string& name) const {
    std::vector<std::uint8_t> all = bytes(name);
    return {all.begin() + 20, all.end()};
  }
  std::string text(const std::string& name) const {
    const std::vector<std::uint8_t> all = bytes(name);
    return {all.begin(), all.end()};
  }
};

}  // namespace varn::testing
