// Damaged and hostile files never crash the reader or the printers: every
// prefix of every file of a sound compilation, and every byte inverted in
// turn, is read, checked and printed (CI runs this under ASan and UBSan).
#include <gtest/gtest.h>

#include <sstream>

#include "compiler/dump/dump_reader.h"
#include "compiler/dump/json_printer.h"
#include "compiler/dump/text_printer.h"
#include "dump_test_support.h"

namespace varn::dump::testing {
namespace {

// The eight files of a compilation, by the file each damage goes to.
std::vector<Bytes*> filesOf(Compilation& c) {
  return {&c.general.release, &c.general.debug, &c.conversations.release, &c.conversations.debug, &c.releasePhrases,
          &c.debugPhrases,    &c.rooms};
}

// Reads, checks and prints; returns the number of problems.
std::size_t readAndPrint(const Compilation& c) {
  const Dump dump = check(c);
  std::ostringstream out;
  printText(out, dump, {true});
  out << toJson(dump).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return dump.problems.size();
}

TEST(Robustness, EveryTruncationIsReported) {
  const Compilation sound = fullCompilation();
  ASSERT_EQ(readAndPrint(sound), 0u);
  for (std::size_t f = 0; f < 7; ++f) {
    Compilation probe = sound;
    const std::size_t size = filesOf(probe)[f]->size();
    for (std::size_t cut = 0; cut < size; ++cut) {
      Compilation damaged = sound;
      filesOf(damaged)[f]->resize(cut);
      EXPECT_GT(readAndPrint(damaged), 0u) << "file " << f << " cut to " << cut << " bytes";
    }
  }
}

TEST(Robustness, InvertedBytesNeverCrash) {
  const Compilation sound = fullCompilation();
  std::size_t reported = 0;
  std::size_t probes = 0;
  for (std::size_t f = 0; f < 7; ++f) {
    Compilation probe = sound;
    const std::size_t size = filesOf(probe)[f]->size();
    for (std::size_t at = 0; at < size; ++at) {
      for (int mask : {0xFF, 0x01, 0x80}) {
        Compilation damaged = sound;
        auto& byte = (*filesOf(damaged)[f])[at];
        byte = static_cast<std::uint8_t>(byte ^ mask);
        reported += readAndPrint(damaged) > 0 ? 1 : 0;
        ++probes;
      }
    }
  }
  // Text bytes and line numbers may change without breaking anything; most
  // other changes must be caught.
  EXPECT_GT(reported * 2, probes);
}

}  // namespace
}  // namespace varn::dump::testing
