// A test-side writer of compiled script files, written from the format alone:
// every item goes to a release and a debug stream at once, and position
// records go to the debug stream only, as the compiler writes them. Tests
// build small compilations with it and then damage them byte by byte.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "build_keys.h"
#include "common/scrambler.h"
#include "compiler/dump/dump_model.h"
#include "compiler/dump/file_set_reader.h"

namespace varn::dump::testing {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& out, int value) {
  const auto v = static_cast<std::uint16_t>(value);
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put32(Bytes& out, std::int64_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
}
inline Bytes scrambled(std::string_view text) {
  Bytes bytes(text.begin(), text.end());
  if (!bytes.empty()) scramble(bytes, kStringKey);
  return bytes;
}

class DualWriter {
 public:
  DualWriter& word(int v) {
    return both([&](Bytes& b) { put16(b, v); });
  }
  DualWriter& lng(std::int64_t v) {
    return both([&](Bytes& b) { put32(b, v); });
  }
  DualWriter& byte(int v) {
    return both([&](Bytes& b) { b.push_back(static_cast<std::uint8_t>(v)); });
  }
  DualWriter& releaseWord(int v) {
    put16(release, v);
    return *this;
  }
  DualWriter& debugWord(int v) {
    put16(debug, v);
    return *this;
  }
  // A position record: first file and line, last file and line.
  DualWriter& pos(int firstFile, std::int64_t firstLine, int lastFile, std::int64_t lastLine) {
    debug.push_back(static_cast<std::uint8_t>(firstFile));
    put32(debug, firstLine);
    debug.push_back(static_cast<std::uint8_t>(lastFile));
    put32(debug, lastLine);
    return *this;
  }
  // Scrambled bytes without a length.
  DualWriter& rawText(std::string_view text) {
    const Bytes s = scrambled(text);
    return both([&](Bytes& b) { b.insert(b.end(), s.begin(), s.end()); });
  }

  // Node items.
  DualWriter& node(int kind, int line = 1) { return word(kind).pos(0, line, 0, line); }
  DualWriter& num(int v) { return word(-1).word(v); }
  DualWriter& str(std::string_view text) { return word(-2).word(static_cast<int>(text.size())).rawText(text); }
  DualWriter& end() { return word(0); }
  DualWriter& kids(int n) { return word(n); }
  DualWriter& seq(int count) { return word(47).pos(0, 0, 0, 0).word(count); }
  // A leaf with an id: Flag, StringFlag, UserFunc, Object ...
  DualWriter& idLeaf(int kind, int id, int line = 1) { return node(kind, line).num(id).end(); }
  DualWriter& integer(std::int64_t value, int line = 1) { return node(30, line).lng(value); }
  DualWriter& string(std::string_view text, int line = 1) {
    return node(35, line).word(static_cast<int>(text.size()) + 1).rawText(text);
  }
  // A conversation-table entry whose value is an offset in the general file
  // of each flavour (blocks) or an entry index (sections, the same in both).
  DualWriter& entry(int id, std::int64_t releaseValue, std::int64_t debugValue, int type) {
    put16(release, id);
    put32(release, releaseValue);
    release.push_back(static_cast<std::uint8_t>(type));
    put16(debug, id);
    put32(debug, debugValue);
    debug.push_back(static_cast<std::uint8_t>(type));
    return *this;
  }

  struct Mark {
    std::size_t release = 0;
    std::size_t debug = 0;
  };
  Mark here() const { return {release.size(), debug.size()}; }

  Bytes release;
  Bytes debug;

 private:
  DualWriter& both(const std::function<void(Bytes&)>& write) {
    write(release);
    write(debug);
    return *this;
  }
};

// The four files of both flavours, plus "debug.files".
struct Compilation {
  DualWriter general;
  DualWriter conversations;
  Bytes releasePhrases;
  Bytes debugPhrases;
  Bytes rooms;
  std::string sourceList = "Files 1\n\"quest.a\"\n";

  FileSetBytes releaseFiles() const {
    return {Flavour::Release,
            {"quest.gen", general.release},
            {"quest.cht", conversations.release},
            {"quest.pht", releasePhrases},
            {"quest.rht", rooms}};
  }
  FileSetBytes debugFiles() const {
    return {Flavour::Debug,
            {"DEBUG.GEN", general.debug},
            {"DEBUG.CHT", conversations.debug},
            {"DEBUG.PHT", debugPhrases},
            {"DEBUG.RHT", rooms}};
  }
  FileBytes sourceListFile() const { return {"debug.files", Bytes(sourceList.begin(), sourceList.end())}; }
};

// The smallest complete compilation: the header, `externRead` as the only
// statement of the extern read tree (none when empty), an empty extern write
// tree, and a program tree holding the initial and the error block.
Compilation smallCompilation(const std::function<void(DualWriter&)>& externRead = {});

// A compilation with every block and table: a room section holding a
// conversation with a phrase, the initial and error blocks, phrase 1 in the
// phrase table and the room with one flag in the room table.
Compilation fullCompilation();

}  // namespace varn::dump::testing
