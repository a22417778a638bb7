// The definition lines of every declaration kind in the definitions header
// and "DEBUG.INC", and the sound forms of user functions inside objects and
// of string constants that a quoted define cannot hold.
#include <functional>

#include "tests/output/generator_fixture.h"

namespace varn {
namespace {

using testing::OutputFixture;

// The fixture has already opened the output files when a test starts. A test hands declarations
// straight to the definitions writer, finishes the set and then compares the whole text of
// "prog.h" and "DEBUG.INC".
class DefinitionsTest : public OutputFixture {
 protected:
  // Calls the writer directly, without generating the tree, so room, phrase and conversation come
  // from what the tree context holds when the declaration is built and defined.
  void define(CNode* declaration) { files.definitions().outputDef(*declaration); }
  // Has to run before text() reads a file, since finishing is what closes the set. A failed
  // assertion here returns from this helper, not from the calling test.
  void finish() { ASSERT_TRUE(files.finish()); }
};

// One row of the table below. The node is made by a function rather than stored, because it must
// belong to the compilation that its own case creates. An empty header or debug text means that
// the file must stay empty.
struct DefinitionCase {
  const char* name;
  std::function<CNode*(TreeContext&)> build;
  const char* header;
  const char* debug;
};

TEST_F(DefinitionsTest, EveryKindWritesItsLines) {
  // Stands in for a flag's expression, which does not show up in either definition line.
  auto skip = [](TreeContext& t) { return t.make<CSkip>(); };
  // Numbers in the expected lines are the first ones a fresh compilation hands out: 0 for flags,
  // lists and objects, 1 for user functions. For an array the debug line gives number, upper
  // bound, lower bound, so bounds 1 and 4 come out as "0 4 1".
  const std::vector<DefinitionCase> cases = {
      {"constant", [](TreeContext& t) { return t.make<CConst>("Max", t.make<CInteg>(20)); },
       "#define Max_ 20 //Const\n", "ROOM 0 Const 20 \"Max\"\n"},
      {"constant without a number: no define, value 0",
       [](TreeContext& t) { return t.make<CConst>("Odd", t.make<CString>("\"x\"", true)); }, "",
       "ROOM 0 Const 0 \"Odd\"\n"},
      {"string constant", [](TreeContext& t) { return t.make<CStringConst>("Hi", t.make<CString>("\"hello\"", true)); },
       "#define Hi_ \"hello\" //StringConst\n", ""},
      {"string constant with a backslash is commented out",
       [](TreeContext& t) { return t.make<CStringConst>("Path", t.make<CString>("\"a\\b\"", true)); },
       "//#define Path_ \"a\\b\" //StringConst\n", ""},
      {"string constant with a double quote is commented out",
       [](TreeContext& t) { return t.make<CStringConst>("Say", t.make<CString>("'say \"hi\"'", true)); },
       "//#define Say_ \"say \"hi\"\" //StringConst\n", ""},
      {"flag", [=](TreeContext& t) { return t.make<CFlag>("door", skip(t), false, false); }, "#define door_ 0 //Flag\n",
       "ROOM 0 Flag 0 \"door\"\n"},
      {"string flag", [=](TreeContext& t) { return t.make<CStringFlag>("name", skip(t), false, false); },
       "#define name_ 0 //StringFlag\n", "ROOM 0 StringFlag 0 \"name\"\n"},
      {"flag array", [](TreeContext& t) { return t.make<CFlagArray>("gold", std::int16_t{1}, std::int16_t{4}); },
       "#define gold_ 0 //FlagArray\n", "ROOM 0 FlagArray 0 4 1 \"gold\"\n"},
      {"string flag array",
       [](TreeContext& t) { return t.make<CStringFlagArray>("names", std::int16_t{0}, std::int16_t{2}); },
       "#define names_ 0 //StringFlagArray\n", "ROOM 0 StringFlagArray 0 2 0 \"names\"\n"},
      {"external flag array",
       [](TreeContext& t) { return t.make<CExternFlagArray>("hp", std::int16_t{0}, std::int16_t{9}); },
       "#define hp_ 0 //ExternFlagArray\n", "ROOM 0 FlagArray 0 9 0 \"hp\"\n"},
      {"external string flag array",
       [](TreeContext& t) { return t.make<CExternStringFlagArray>("ns", std::int16_t{0}, std::int16_t{1}); },
       "#define ns_ 0 //ExternStringFlagArray\n", "ROOM 0 StringFlagArray 0 1 0 \"ns\"\n"},
      {"external flag",
       [](TreeContext& t) {
         // Built with none of its optional parts. The header comment says ExternFlag, but the
         // debugger line uses the plain word Flag.
         return t.make<CExtFlag>("gold", std::nullopt, std::nullopt, std::nullopt, nullptr, nullptr);
       },
       "#define gold_ 0 //ExternFlag\n", "ROOM 0 Flag 0 \"gold\"\n"},
      {"external string flag",
       [](TreeContext& t) {
         // As with the external flag, the external origin shows in the header comment alone; the
         // debugger sees a StringFlag.
         return t.make<CExtStringFlag>("who", std::nullopt, std::nullopt, std::nullopt, nullptr, nullptr);
       },
       "#define who_ 0 //ExternStringFlag\n", "ROOM 0 StringFlag 0 \"who\"\n"},
      {"user function", [](TreeContext& t) { return t.make<CUserFunc>("Heal", 2); }, "#define Heal_ 1 //UserFunc\n",
       ""},
      {"user function of an object: defined under its case label",
       [](TreeContext& t) { return t.make<CUserFunc>("box::open", 0); }, "#define open_ 1 //UserFunc\n", ""},
      {"object", [](TreeContext& t) { return t.make<CObject>("key"); }, "#define key_ 0 //Object\n",
       "ROOM 0 Object 0 \"key\"\n"},
      {"object reference", [](TreeContext& t) { return t.make<CObjectRef>("held", false, false); },
       "#define held_ 0 //ObjectRef\n", ""},
      {"list", [](TreeContext& t) { return t.make<CListDcl>("bag", nullptr); }, "", "ROOM 0 List 0 \"bag\"\n"},
      {"list of a room: nothing",
       [](TreeContext& t) {
         // The section is what makes this list a room. The "bag" case above passes null instead
         // and does get a debugger line.
         return t.make<CListDcl>("hall", t.make<CSection>(t.make<CSequence>(), t.make<CSequence>(), "hall"));
       },
       "", ""},
      {"other kinds: nothing", [](TreeContext& t) { return t.make<CInteg>(3); }, "", ""},
  };
  // A new directory and compilation for each case keep the files apart and restart the counters;
  // with a shared context the second flag would no longer be number 0.
  for (const DefinitionCase& test : cases) {
    SCOPED_TRACE(test.name);
    testing::ScratchDirectory scratch;
    testing::TreeCompilation compilation;
    OutputFileSet set(compilation.ctx, "prog", scratch.path());
    // Must come before outputDef, which writes into the files opened here.
    set.open();
    set.definitions().outputDef(*test.build(compilation.ctx));
    // Closes the files before they are read back. A failure ends the whole test, while the EXPECT
    // lines below let the remaining cases run.
    ASSERT_TRUE(set.finish());
    const std::vector<std::uint8_t> header = testing::readBytes(scratch / "prog.h");
    const std::vector<std::uint8_t> debug = testing::readBytes(scratch / "DEBUG.INC");
    // Compares the complete file, so an extra line or a missing newline fails as well as a wrong
    // definition.
    EXPECT_EQ(std::string(header.begin(), header.end()), test.header);
    EXPECT_EQ(std::string(debug.begin(), debug.end()), test.debug);
  }
}

// The header name gets the room's name in front, giving hall_door_, because a define has no scope.
// The debugger line keeps the bare name and tells the room by its scope number, ROOM 1.
TEST_F(DefinitionsTest, DeclarationsInsideARoomAreSpelledWithTheRoomsName) {
  // Room scope 1 belongs to the room numbered 0.
  auto* section = tree().make<CSection>(tree().make<CSequence>(), tree().make<CSequence>(), "hall");
  auto* room = tree().make<CListDcl>("hall", section);
  // The flag holds no link to the room, so the room has to be registered for its name to be found
  // from the scope number.
  tree().pushDecl(tree().registry.Lists, room, 0);
  // Set before the flag is built, so that both its construction and its definition happen in room
  // scope 1.
  tree().ActiveRoom = 1;
  define(tree().make<CFlag>("door", tree().make<CSkip>(), false, false));
  finish();
  EXPECT_EQ(text("prog.h"), "#define hall_door_ 0 //Flag\n");
  EXPECT_EQ(text("DEBUG.INC"), "ROOM 1 Flag 0 \"door\"\n");
}

// A flag made with true as its third argument belongs to the current phrase or conversation. It
// gets no define, and its debugger line ends in the owner: "Internal 1" for phrase 1, "Internal
// Conv 1" for conversation 1.
TEST_F(DefinitionsTest, OwnedFlagsAreDefinedOnlyForTheDebugger) {
  auto* phrase = tree().make<CPhrase>("greet", tree().make<CSequence>(), tree().make<CSequence>());
  auto* conversation =
      tree().make<CConversation>("guard", tree().make<CSequence>(), tree().make<CSequence>(), tree().make<CSequence>());
  tree().CurrentPhrase = phrase;
  define(tree().make<CFlag>("p", tree().make<CSkip>(), true, false));
  // Cleared so that the string flag below has the conversation as its one possible owner.
  tree().CurrentPhrase = nullptr;
  tree().CurrentConversation = conversation;
  define(tree().make<CStringFlag>("s", tree().make<CSkip>(), true, false));
  tree().CurrentConversation = nullptr;
  finish();
  EXPECT_EQ(text("prog.h"), "");
  EXPECT_EQ(text("DEBUG.INC"), "ROOM 0 Flag 0 \"p\" Internal 1\nROOM 0 StringFlag 0 \"s\" Internal Conv 1\n");
}

// The case label is the part after "::" plus an underscore, so "box::open" and "open" both become
// open_, and one label cannot serve two functions.
TEST_F(DefinitionsTest, UserFunctionsSharingACaseLabelAreReported) {
  define(tree().make<CUserFunc>("box::open", 0));
  define(tree().make<CUserFunc>("open", 0));
  define(tree().make<CUserFunc>("close", 0));
  define(tree().make<CUserFunc>("close", 0));  // a duplicate declaration, reported where it is declared
  finish();
  // Exactly one warning: the clash over open_ counts, and the repeated close adds none.
  EXPECT_EQ(c.warnings(), 1);
  EXPECT_NE(c.output().find("User functions box::open and open share the case label open_"), std::string::npos)
      << c.output();
}

}  // namespace
}  // namespace varn
