// Fuzz target: loading "strhash.cm" and "identhash.cm" (the input carries
// both, see splitInput) in a -comp_mode compilation of a small script that
// numbers flags, strings and rooms from them and saves them again. What was
// saved must then load again without damage.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "compiler/driver/compilation.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr const char* kScript =
    "DEF FLAG door = 1\nDEF STRING FLAG who = \"guard\"\nDEF CONST five = 5\nDEF LIST bag\n"
    "ROOM hall\n  DEF FLAG lamp\n  CONV talk CHECK (door == 1)\n    PRINT (\"Hello\")\n  END CONV\nEND ROOM\n"
    "userfunc Heal(INT n)\n  Res = n;\nEND USERFUNC\n";

std::string compile() {
  std::ostringstream out;
  varn::Compilation compilation(out);
  compilation.run({"prog.a", "-comp_mode"});
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const varn::fuzz::InScratchDirectory scratch;
  static const bool scriptWritten = [] {
    const std::string script = kScript;
    varn::fuzz::writeFile("prog.a", std::span(reinterpret_cast<const std::uint8_t*>(script.data()), script.size()));
    return true;
  }();
  (void)scriptWritten;
  const varn::fuzz::SplitInput parts = varn::fuzz::splitInput(data, size);
  varn::fuzz::writeFile("strhash.cm", parts.first);
  varn::fuzz::writeFile("identhash.cm", parts.second);
  compile();
  // The tables just saved are whole: a second run finds no damage in them.
  const std::string again = compile();
  if (again.find("is damaged") != std::string::npos) {
    std::fputs(again.c_str(), stderr);
    std::abort();
  }
  return 0;
}
