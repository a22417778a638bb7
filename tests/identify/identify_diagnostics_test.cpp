// What identification reports: a table of small scripts against the exact
// diagnostic lines they give (undeclared names, the assignment, list element,
// reference and parameter count checks, unknown rooms, and the callees,
// methods and change-internals targets the compiled files cannot hold).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend_test_support.h"
#include "identify_test_support.h"

namespace varn::test {
namespace {

// Feeds small scripts to identification and compares the complete list of diagnostics with the
// expected lines. Each test passes a table of cases to expectDiagnostics, which builds a new
// script object per case, so nothing declared in one case is seen in the next. Most positions lie
// after the token that follows the faulty item, because the parser has read one token ahead by
// then. An error in the last statement of a block is therefore often given at column 4 of the next
// line, just past END.
struct DiagnosticCase {
  const char* what;
  std::string script;
  std::vector<std::string> lines;
};

void expectDiagnostics(const std::vector<DiagnosticCase>& cases) {
  for (const DiagnosticCase& c : cases) {
    // Declared before the script, so it is destroyed after it at the end of each round.
    ScratchDirectory scratch;
    auto script = identifyScript(c.script);
    // Parsing must succeed even in the cases that expect errors, so the lines compared next come
    // from identification and not from a syntax error. A failure here does not stop the loop, and
    // the case's text tells which one it was.
    EXPECT_TRUE(script->parsed) << c.what << "\n" << script->out.str();
    // The whole list is compared in order, so an extra, missing or repeated message fails the
    // case. An empty list states that the script gives no diagnostics at all.
    EXPECT_EQ(script->diagnosticLines(), c.lines) << c.what << "\n" << c.script;
  }
}

TEST(IdentifyDiagnostics, UndeclaredNames) {
  expectDiagnostics({
      {"an undeclared name is reported once, at its first use",
       "DEF FLAG y\nINITIAL\ny = x\ny = x + 1\nEND INITIAL\n",
       {errorLine(4, 2, "Undeclared identifier \"x\"")}},
      {"a parameter and a local are found inside their phrase only",
       "PHRASE p (a)\nLOCAL b = a\nEND PHRASE\nPHRASE q\nLOCAL c = a + b\nEND PHRASE\n",
       {errorLine(5, 14, "Undeclared identifier \"a\""), errorLine(6, 4, "Undeclared identifier \"b\"")}},
      {"a conversation's internals are in view in its check and body, its locals in its body",
       "CONV c CHECK (n == 1)\nINTERNAL n\nLOCAL k = n\nk = 2\nEND CONV\n",
       {}},
      {"a conversation's check is identified before its locals are in view",
       "CONV c CHECK (k == 1)\nLOCAL k\nEND CONV\n",
       {errorLine(1, 19, "Undeclared identifier \"k\"")}},
      {"a phrase reached first through a call inside another block sees none of the caller's names",
       "PHRASE b\nINTERNAL n\nEND PHRASE\nCONV caller CHECK ()\nLOCAL k = 1\nCHINT OF b (hall.greet())\n"
       "END CONV\nROOM hall\nPHRASE greet\nk = n\nEND PHRASE\nEND ROOM\n",
       {errorLine(11, 4, "Undeclared identifier \"n\""), errorLine(11, 4, "Undeclared identifier \"k\"")}},
      {"the flag of a room is not seen outside it",
       "ROOM hall\nDEF FLAG lamp\nEND ROOM\nDEF FLAG y\nINITIAL\ny = lamp\nEND INITIAL\n",
       {errorLine(7, 4, "Undeclared identifier \"lamp\"")}},
      {"DISABLE of an undeclared conversation reports it where the input ends",
       "INITIAL\nDISABLE talk\nEND INITIAL\n",
       {errorLine(4, 1, "Undeclared identifier \"talk\"")}},
      {"ENABLE finds a declared conversation", "CONV talk CHECK ()\nEND CONV\nINITIAL\nENABLE talk\nEND INITIAL\n", {}},
      {"ENABLE and DISABLE in a room find the room's own conversation",
       "ROOM hall\nCONV talk CHECK ()\nEND CONV\nPHRASE p\nDISABLE talk\nEND PHRASE\n"
       "INITIAL\nENABLE talk\nEND INITIAL\nEND ROOM\n",
       {}},
      {"a room's conversation is not seen outside the room",
       "ROOM hall\nCONV talk CHECK ()\nEND CONV\nEND ROOM\nINITIAL\nDISABLE talk\nEND INITIAL\n",
       {errorLine(8, 1, "Undeclared identifier \"talk\"")}},
  });
}

TEST(IdentifyDiagnostics, Assignments) {
  const std::string declarations =
      "DEF FLAG f\nDEF STRING FLAG s\nDEF OBJECT o\nDEF OBJECT REF r\nDEF LIST l\nDEF CONST n = 5\n"
      "DEF FLAG a ARRAY [0 .. 3]\n";
  // A message names the target by kind and name but the value by kind alone, as in (Flag)f =
  // (Object). The constant n is replaced by its value, so it appears as (Integer)5, and an array
  // element appears as (Slice)a[] without its index. The first case lists what is allowed,
  // including a text into a flag and an object into a list.
  expectDiagnostics({
      {"numbers, texts and objects where they belong",
       declarations + "INITIAL\nf = 1\ns = \"x\" + f\nf = s\nr = o\nl = o\no = o\na[1] = f\nl = l\nEND INITIAL\n",
       {}},
      {"an object into a flag",
       declarations + "INITIAL\nf = o\nEND INITIAL\n",
       {errorLine(10, 4, "Incorrect assignment: (Flag)f = (Object)")}},
      {"a list into a flag and into an object",
       declarations + "INITIAL\nf = l\no = l\nEND INITIAL\n",
       {errorLine(10, 2, "Incorrect assignment: (Flag)f = (ListDcl)"),
        errorLine(11, 4, "Incorrect assignment: (Object)o = (ListDcl)")}},
      {"a number into an object reference",
       declarations + "INITIAL\nr = 1\nEND INITIAL\n",
       {errorLine(10, 4, "Incorrect assignment: (ObjectRef)r = (Integer)")}},
      {"a target without a name is shown by what it is",
       declarations + "INITIAL\nn = o\na[2] = o\nEND INITIAL\n",
       {errorLine(10, 2, "Incorrect assignment: (Integer)5 = (Object)"),
        errorLine(11, 4, "Incorrect assignment: (Slice)a[] = (Object)")}},
      {"a reference goes into an object reference",
       declarations + "PHRASE p\nLOCAL OBJECT REF q = REF o\nEND PHRASE\n",
       {}},
  });
}

TEST(IdentifyDiagnostics, ListElementsAndReferences) {
  const std::string declarations =
      "DEF OBJECT o\nDEF LIST l\nDEF LIST m\nDEF FLAG f\nDEF CONST n = 5\n"
      "DEF OBJECT box BEGIN\nATTR items\nEND\n";
  // Adding the object o itself is an error while REF o is accepted, and the same holds for the
  // list m. REPLACE tests both of its items, so each of its two statements has one bad operand. An
  // invalid reference is placed directly after its name, without a token read ahead: REF p ends at
  // column 16 of its line and is reported at 17. In a ROOM CHECK condition o is taken as this.o,
  // so the declared object o does not make the reference valid.
  expectDiagnostics({
      {"references and values enter lists",
       declarations + "INITIAL\nl ADD HEAD REF o\nl ADD NEXT f\nl SET REF m AT 1\nl REPLACE REF o BY REF m\n"
                      "END INITIAL\n",
       {}},
      {"an object or a list itself does not",
       declarations + "INITIAL\nl ADD HEAD o\nl AT 2 ADD m\nl SET o AT 1\nEND INITIAL\n",
       {errorLine(11, 2, "Objects can be added into list only by reference. List: l  Object: o"),
        errorLine(12, 2, "Objects can be added into list only by reference. List: l  Object: m"),
        errorLine(13, 4, "Objects can be added into list only by reference. List: l  Object: o")}},
      {"REPLACE checks the old and the new item",
       declarations + "INITIAL\nl REPLACE o BY f\nl REPLACE f BY m\nEND INITIAL\n",
       {errorLine(11, 2, "Objects can be added into list only by reference. List: l  Object: o"),
        errorLine(12, 4, "Objects can be added into list only by reference. List: l  Object: m")}},
      {"a list named by a path is LIST",
       declarations + "INITIAL\nbox.items ADD HEAD o\nEND INITIAL\n",
       {errorLine(11, 4, "Objects can be added into list only by reference. List: LIST  Object: o")}},
      {"only flags, string flags, objects and lists are referenced",
       declarations + "PHRASE p\nEND PHRASE\nINITIAL\nl ADD HEAD REF p\nl ADD HEAD REF n\nEND INITIAL\n",
       {errorLine(12, 17, "Invalid reference: p"), errorLine(13, 17, "Invalid reference: 5")}},
      {"a reference in a ROOM CHECK condition names an attribute of this, and is reported once",
       declarations + "INITIAL\nROOM CHECK (l GET INDEX (REF o) == 1) CALL hall\nEND INITIAL\n",
       {errorLine(10, 31, "Invalid reference: this.o")}},
  });
}

TEST(IdentifyDiagnostics, CallsAndRooms) {
  const std::string declarations =
      "USERFUNC heal(INT a, INT b)\n  Res = a + b;\nEND USERFUNC\nDEF FLAG f\nPHRASE p (x)\nEND PHRASE\n";
  // LEAVE counts as an argument, so heal (1, LEAVE) has the two it needs. A wrong count gives a
  // warning, a wrong callee an error. The constant n stands for CALL f and is used three times in
  // INITIAL, but its error comes once, at the position of the definition. ENTER f gives no message
  // although f is a flag: only cellar, which is declared nowhere, is an unknown room.
  expectDiagnostics({
      {"a user function called with its own number of arguments; phrases are not counted",
       declarations + "INITIAL\nCALL heal (1, 2)\nCALL heal (1, LEAVE)\nCALL p (1, 2, 3)\nEND INITIAL\n",
       {}},
      {"a user function called with another number",
       declarations + "INITIAL\nCALL heal (1, 2, 3)\nf = CALL heal (1)\nEND INITIAL\n",
       {warningLine(8, 20, "Wrong number of parameters passed to UserFunc heal"),
        warningLine(9, 18, "Wrong number of parameters passed to UserFunc heal")}},
      {"a call in a value that the tree shares is reported once",
       declarations + "DEF FLAG g = CALL heal (1)\nDEF CONST n = CALL f\nPHRASE q\nINTERNAL m = CALL heal (1)\n"
                      "END PHRASE\nINITIAL\nf = n\nf = n + n\nEND INITIAL\n",
       {warningLine(7, 27, "Wrong number of parameters passed to UserFunc heal"),
        errorLine(9, 7, "Cannot call (Flag)f: only a user function, conversation or phrase can be called"),
        warningLine(10, 27, "Wrong number of parameters passed to UserFunc heal")}},
      {"a callee that is neither user function, conversation nor phrase",
       declarations + "INITIAL\nCALL f\nEND INITIAL\n",
       {errorLine(9, 4, "Cannot call (Flag)f: only a user function, conversation or phrase can be called")}},
      {"an undeclared callee is reported once",
       declarations + "INITIAL\nCALL nowhere\nEND INITIAL\n",
       {errorLine(9, 4, "Undeclared identifier \"nowhere\"")}},
      {"a method that is neither user function, conversation nor phrase",
       declarations + "DEF OBJECT o\nINITIAL\no.ADD METHOD m = f\no.ADD METHOD n = p\nEND INITIAL\n",
       {errorLine(9, 19, "Cannot add (Flag)f as a method: only a user function, conversation or phrase can be one")}},
      {"ENTER of a room declared nowhere",
       "ROOM hall\nEND ROOM\nDEF FLAG f\nINITIAL\nENTER hall\nENTER f\nENTER cellar\nEND INITIAL\n",
       {errorLine(7, 13, "Unknown Room: cellar")}},
  });
}

TEST(IdentifyDiagnostics, ChangeInternals) {
  // Four lines, with n declared only as an internal of p. INITIAL has no n in view, so a case that
  // accepts n OF p shows that the name was looked up in the target.
  const std::string declarations = "DEF FLAG f\nPHRASE p\nINTERNAL n = 1\nEND PHRASE\n";
  // Both forms, CHINT OF with a list and n OF with an assignment, check the target. An object has
  // no internals in which to find n, so n OF o gives two errors, first for the target and then for
  // the name. When the target itself is undeclared, as in n OF gone, only the target is reported
  // and n is passed over.
  expectDiagnostics({
      {"a phrase's internals are changed", declarations + "INITIAL\nCHINT OF p (2)\nn OF p = 3\nEND INITIAL\n", {}},
      {"a target that is declared as something else",
       declarations + "DEF OBJECT o\nINITIAL\nCHINT OF f (2)\nn OF o = 3\nEND INITIAL\n",
       {errorLine(7, 15, "Cannot change internals of (Flag)f: only a conversation or phrase has internals"),
        errorLine(9, 4, "Cannot change internals of (Object)o: only a conversation or phrase has internals"),
        errorLine(9, 4, "Undeclared identifier \"n\"")}},
      {"an undeclared target is reported once",
       declarations + "INITIAL\nCHINT OF nowhere (2)\nn OF gone = 3\nEND INITIAL\n",
       {errorLine(6, 21, "Undeclared identifier \"nowhere\""), errorLine(8, 4, "Undeclared identifier \"gone\"")}},
  });
}

}  // namespace
}  // namespace varn::test
