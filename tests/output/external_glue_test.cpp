// The SET text of an external flag: which templates are accepted and how the
// flag's expression is put in.
#include "compiler/output/external_glue.h"

#include <gtest/gtest.h>

#include "compiler/output/text_decoding.h"

namespace varn::testing {
namespace {

TEST(ExternalGlue, SetTextAcceptsOneFlagAndPercentSignsOnly) {
  struct Case {
    const char* text;
    const char* bad;
  } cases[] = {
      {"SetStat(%s)", ""},          {"g = %s %% 7", ""}, {"Reset()", ""},  // no flag at all is harmless
      {"printf(\"%d\", %s)", "%d"}, {"%s = %s", "%s"},   {"g = %s %", "%"}, {"%n%s", "%n"},
  };
  for (const Case& k : cases) EXPECT_EQ(badSetConversion(k.text), k.bad) << k.text;
}

TEST(ExternalGlue, SetTextPutsTheFlagInAndHalvesPercentSigns) {
  EXPECT_EQ(expandSetText("SetStat(%s, 100 %% 3)", "Flag(hp_)"), "SetStat(Flag(hp_), 100 % 3)");
  EXPECT_EQ(expandSetText("done", "Flag(hp_)"), "done");
}

TEST(TextDecoding, UndoesPairsAndFoldsBlanksAndBackslashes) {
  struct Case {
    const char* scanned;
    std::string text;
    bool highByte;
  } cases[] = {
      {"a %# b &$ c", "a % b & c", false},
      {"caf&x", std::string("caf") + static_cast<char>(static_cast<unsigned char>('x' + 143)), true},
      {"%1", std::string(1, static_cast<char>(128)), true},
      {"a \n\n  b", "a b", false},
      {"c:\\\\dir\\x", "c:\\dir\\x", false},
      {"end %", "end %", false},  // a lone lead at the very end stays
  };
  for (const Case& k : cases) {
    const DecodedText decoded = decodeScriptText(k.scanned);
    EXPECT_EQ(decoded.text, k.text) << k.scanned;
    EXPECT_EQ(decoded.hadHighByte, k.highByte) << k.scanned;
  }
}

}  // namespace
}  // namespace varn::testing
