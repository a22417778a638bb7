// The unit repeated by generateScript; every name carries the unit's number,
// and every name is declared, so the script passes identification.
#include "script_generator.h"

namespace varn::bench {
namespace {

// 33 lines; "#" stands for the unit's number.
constexpr const char* kUnit =
    "DEF FLAG f# = # // a flag\n"
    "DEF STRING FLAG s# = \"text #\"\n"
    "DEF FLAG a# ARRAY [0 .. 10]\n"
    "DEF CONST k# = # * 2 + 1\n"
    "DEF LIST l#\n"
    "ROOM room#\n"
    "  DEF FLAG lamp\n"
    "  CONV talk# CHECK (f# == 1 AND lamp > 0 OR NOT s# <> \"x\")\n"
    "    /* greet the player */\n"
    "    PRINT (\"Hello \" + STR(f#))\n"
    "    IF (a#[1] >= 2) THEN EXIT\n"
    "    SWITCH (f#)\n"
    "      WHEN 1, 2 .. 3: f#++\n"
    "      ELSE WAIT\n"
    "    END SWITCH\n"
    "    FOR (f# = 0, f# < 10, f#++) lamp = lamp + f# * 2 END FOR\n"
    "    ON EVENT TIMER + 5 CALL react# (1, LEAVE) ONCE\n"
    "    l# ADD HEAD REF obj#\n"
    "  END CONV\n"
    "  INITIAL\n"
    "    lamp = 1\n"
    "  END INITIAL\n"
    "END ROOM\n"
    "DEF OBJECT obj# BEGIN\n"
    "  ATTR hp = 10\n"
    "  STRING ATTR title = \"Sir\"\n"
    "  PHRASE hit(STRING who) this.hp -= 1 END PHRASE\n"
    "END\n"
    "userfunc react#(INT a, INT b)\n"
    "  Res = a + b + #;\n"
    "END USERFUNC\n"
    "PHRASE p# LOCAL n = obj#.hp * 2 USERCH (\"ok\", n) END PHRASE\n"
    "\n";

}  // namespace

// Appends whole units until at least the wanted number of lines is written, so the result is
// rounded up to a multiple of 33: for 100 lines it writes units 0 to 3, which makes 132. A request
// for 0 gives an empty script; lines must not be negative, as it is cast to an unsigned size
// below.
std::string generateScript(int lines) {
  const std::string unit = kUnit;
  int unitLines = 0;
  // Counted from the text itself, so the total stays right when the unit is edited.
  for (const char c : unit) unitLines += c == '\n';
  std::string script;
  // An estimate of 32 bytes a line to save reallocations; the string still grows if the names need
  // more.
  script.reserve(static_cast<std::size_t>(lines) * 32);
  int written = 0;
  for (int number = 0; written < lines; ++number) {
    const std::string name = std::to_string(number);
    for (const char c : unit) {
      // Each "#" is replaced, in values as well as names: unit 7 has "DEF CONST k7 = 7 * 2 + 1".
      if (c == '#') {
        script += name;
      } else {
        script += c;
      }
    }
    written += unitLines;
  }
  return script;
}

}  // namespace varn::bench
