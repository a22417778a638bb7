// Fuzz target: varndump's reading and checking of one compiled file set, and
// both of its printers, all in memory. The input's first byte chooses the
// flavour (bit 0 set: the debug files, whose nodes carry positions); the rest
// holds the general file, the conversation and phrase tables, each behind
// its length (see splitInput), and the room table.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <streambuf>
#include <vector>

#include "build_keys.h"
#include "compiler/dump/dump_reader.h"
#include "compiler/dump/json_printer.h"
#include "compiler/dump/text_printer.h"
#include "fuzz/fuzz_support.h"

namespace {

// Takes in everything and keeps nothing.
class NullBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

varn::dump::FileBytes fileOf(const char* name, std::span<const std::uint8_t> bytes) {
  return {name, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return -1;
  const bool debug = (data[0] & 1) != 0;
  const varn::fuzz::SplitInput general = varn::fuzz::splitInput(data + 1, size - 1);
  const varn::fuzz::SplitInput conversations = varn::fuzz::splitInput(general.second.data(), general.second.size());
  const varn::fuzz::SplitInput phrases =
      varn::fuzz::splitInput(conversations.second.data(), conversations.second.size());

  varn::dump::FileSetBytes files;
  files.flavour = debug ? varn::dump::Flavour::Debug : varn::dump::Flavour::Release;
  files.general = fileOf(debug ? "DEBUG.GEN" : "prog.gen", general.first);
  files.conversations = fileOf(debug ? "DEBUG.CHT" : "prog.cht", conversations.first);
  files.phrases = fileOf(debug ? "DEBUG.PHT" : "prog.pht", phrases.first);
  files.rooms = fileOf(debug ? "DEBUG.RHT" : "prog.rht", phrases.second);
  std::optional<varn::dump::FileSetBytes> release;
  std::optional<varn::dump::FileSetBytes> debugFiles;
  (debug ? debugFiles : release) = std::move(files);

  const varn::dump::Dump dump = varn::dump::checkFiles(release, debugFiles, std::nullopt, varn::kStringKey);
  NullBuffer nothing;
  std::ostream out(&nothing);
  varn::dump::printText(out, dump, {true});
  varn::dump::writeJson(out, varn::dump::toJson(dump), 2);
  return 0;
}
