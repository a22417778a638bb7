// The tree built for statements, lists, values, expressions, conditions, room
// conditions and event conditions: a table of snippets, each compiled inside
// an INITIAL block with the tree builder's hooks, against the shape of the
// statement's tree; then sharing of nodes, opening positions, the error-flag
// rule and its exceptions, implicit arrays, and attribute mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "compiler/driver/compilation.h"
#include "compiler/frontend/grammar_actions.h"
#include "compiler/frontend/input_source.h"
#include "compiler/frontend/lexer.h"
#include "compiler/frontend/parser.h"
#include "compiler/frontend/token_codes.h"
#include "compiler/frontend/token_text_table.h"
#include "compiler/passes/identify_pass.h"
#include "compiler/tree/tree_builder.h"
#include "tests/tree/tree_shape.h"
#include "tests/tree/tree_test_support.h"

namespace varn {
namespace {

using testing::ScratchDirectory;

// Passes every hook on to the tree builder and keeps what the rules made: the
// statements of the top-level INITIAL block (read off its items before the
// builder's own action runs) and every hook's result after it.
class RecordingActions final : public GrammarActions {
 public:
  // Keeps a reference only, so the builder has to outlive the recorder.
  explicit RecordingActions(GrammarActions& builder) : builder_(builder) {}

// Turns each entry of the hook list into an override, so a hook added there is forwarded and
// recorded without a change here. The result is read after the builder's call because that call is
// what sets it. The second parameter is not used.
#define VARN_GRAMMAR_HOOK(name, where)               \
  void name(RuleItems& rule) override {              \
    before(Hook::name, rule);                        \
    builder_.name(rule);                             \
    results.emplace_back(Hook::name, rule.result()); \
  }
#include "compiler/frontend/grammar_hooks.def"
#undef VARN_GRAMMAR_HOOK

  // Borrowed nodes in source order. A statement for which nothing was built stays in the list as a
  // null entry, so the size counts parsed statements, not built ones.
  std::vector<CTreeItem*> statements;
  // Filled in the order in which the rules are completed, so the parts of a construct come before
  // the construct itself.
  std::vector<std::pair<Hook, Value>> results;

 private:
  // Rule items are numbered from 1. The kind test drops the other items of the block, such as its
  // keywords, and leaves just the statements.
  void before(Hook hook, const RuleItems& rule) {
    if (hook != Hook::initialBlock) return;
    for (int i = 1; i <= rule.count(); ++i) {
      if (rule.kind(i) == kSymbolStatement) statements.push_back(rule.item(i).value.node);
    }
  }

  GrammarActions& builder_;
};

// One script parsed with the tree builder in place, and what it left.
struct BuiltScript {
  // The order of these members matters: each one below takes references to members above it, from
  // the stream up to the recorder. The same references tie the object to its address, so it is
  // built on the heap and handed around by pointer.
  std::ostringstream out;
  Diagnostics diagnostics{out};
  RecordedPositions positions;
  TreeContext tree{diagnostics, positions};
  TokenTextTable texts{diagnostics};
  TreeBuilder builder{tree};
  RecordingActions recorder{builder};

  std::string output() const { return out.str(); }
  int errors() const { return diagnostics.count(Severity::Error); }
  int warnings() const { return diagnostics.count(Severity::Warning); }
  // The results one hook gave, in order.
  std::vector<Value> resultsOf(Hook hook) const {
    // Returns an empty vector for a hook that never ran, so callers check the size before they
    // take the first result.
    std::vector<Value> found;
    for (const auto& [which, value] : recorder.results) {
      if (which == hook) found.push_back(value);
    }
    return found;
  }
};

// Arrays of every kind, declared the way their declarations register them.
void declareArrays(TreeContext& tree) {
  // Without these entries a use such as s[2] would be reported as undeclared and get a plain flag
  // array, and the string slices expected below would not appear.
  tree.pushDecl(tree.registry.FlagArrays, tree.make<CFlagArray>("a", int16_t{0}, int16_t{9}));
  tree.pushDecl(tree.registry.StringFlagArrays, tree.make<CStringFlagArray>("s", int16_t{0}, int16_t{5}));
  // Extern arrays go into the same two lists as ordinary ones. Only the type of the node tells
  // them apart later.
  tree.pushDecl(tree.registry.FlagArrays, tree.make<CExternFlagArray>("ext", int16_t{0}, int16_t{3}));
  tree.pushDecl(tree.registry.StringFlagArrays, tree.make<CExternStringFlagArray>("exts", int16_t{0}, int16_t{3}));
}

// Runs the real lexer and parser over a scratch file and returns everything the run left behind.
// The nodes belong to the context inside the result, so they are valid only as long as the caller
// keeps the returned pointer.
std::unique_ptr<BuiltScript> buildScript(const std::string& source) {
  ScratchDirectory scratch;
  const std::string path = (scratch / "prog.a").string();
  // Binary mode keeps line ends and 8-bit bytes as written. The unnamed stream is destroyed at the
  // end of the statement, which flushes and closes the file before the lexer opens it.
  std::ofstream(path, std::ios::binary) << source;
  auto built = std::make_unique<BuiltScript>();
  // Names and arrays have to be in place before the parse, since the tree is built while the rules
  // are being read.
  built->tree.predeclareNames();
  declareArrays(built->tree);
  // The parser calls the recorder, which passes each hook on to the builder. Handing over the
  // builder directly would leave the statements and results empty.
  Parser parser(built->diagnostics, built->recorder, {});
  Lexer lexer(built->diagnostics, built->out, built->texts, nullptr, built->positions, nullptr);
  lexer.run(InputSource::open(path, built->diagnostics.addFile(path)), parser);
  return built;
}

// The statements, one a line, inside the top-level INITIAL block.
std::unique_ptr<BuiltScript> buildStatements(const std::string& statements) {
  return buildScript("INITIAL\n" + statements + "\nEND INITIAL\n");
}

// Reports a failed build as text instead of asserting, so the mismatch in the caller's comparison
// shows the compiler's own messages. Warnings do not count as a failure here, and anything but
// exactly one statement does.
std::string shapeOfOnlyStatement(const std::string& statement) {
  auto built = buildStatements(statement);
  if (built->errors() != 0) return "errors: " + built->output();
  if (built->recorder.statements.size() != 1) return "statements: " + std::to_string(built->recorder.statements.size());
  return treeShape(built->recorder.statements.front());
}

// One snippet and the text expected from treeShape. In that text square brackets hold a sequence
// and a dash marks an absent child, so [] and - are different results.
struct ShapeCase {
  const char* statement;
  const char* shape;
};

// Each case is compiled as a script of its own, so handler numbers and implicit declarations do
// not leak between cases. A mismatch is reported with its snippet and the remaining cases still
// run.
void expectShapes(const std::vector<ShapeCase>& cases) {
  for (const ShapeCase& c : cases) EXPECT_EQ(shapeOfOnlyStatement(c.statement), c.shape) << c.statement;
}

// ------------------------------------------------------------- statements

TEST(StatementShapes, Assignments) {
  // Operator assignments have no node of their own: x -= 2 becomes an assignment of x - 2 to x. In
  // a dotted target the last name is the attribute to set and everything before it is the object,
  // so obj.a.b sets b on obj.a. A room selector is either a name, wrapped in CEvaluateRoomName, or
  // a condition, which stands there unwrapped.
  expectShapes({
      {"x = 5", "CAssing(CIdent x, CInteg 5)"},
      {"x -= 2", "CAssing(CIdent x, CSub(CIdent x, CInteg 2))"},
      {"x += 2", "CAssing(CIdent x, CAdd(CIdent x, CInteg 2))"},
      {"x *= 2", "CAssing(CIdent x, CMul(CIdent x, CInteg 2))"},
      {"x /= 2", "CAssing(CIdent x, CDiv(CIdent x, CInteg 2))"},
      {"a[1] = 5", "CAssing(CSlice(CFlagArray a, CInteg 1), CInteg 5)"},
      {"ext[1] = 5", "CAssing(CSlice(CExternFlagArray ext, CInteg 1), CInteg 5)"},
      {R"(s[2] = "x")", R"(CAssing(CStringSlice(CStringFlagArray s, CInteg 2), CString "x"))"},
      {R"(exts[0] = "y")", R"(CAssing(CStringSlice(CExternStringFlagArray exts, CInteg 0), CString "y"))"},
      {"a[i] += 1", "CAssing(CSlice(CFlagArray a, CIdent i), CAdd(CSlice(CFlagArray a, CIdent i), CInteg 1))"},
      {"obj.a.b = 5", "CSetAttribute(CGetAttribute(CIdent obj, a), CInteg 5, b)"},
      {"obj.a -= 2", "CSetAttribute(CIdent obj, CSub(CGetAttribute(CIdent obj, a), CInteg 2), a)"},
      {"ROOM(hall).lamp = 1", "CRoomSetAttribute(CEvaluateRoomName(CIdent hall), lamp, CInteg 1)"},
      {"ROOM(hall).lamp *= 3",
       "CRoomSetAttribute(CEvaluateRoomName(CIdent hall), lamp, "
       "CMul(CRoomGetAttribute(CEvaluateRoomName(CIdent hall), lamp), CInteg 3))"},
      {"ROOM(visits > 2).lamp = 0", "CRoomSetAttribute(CGreater(CSpecialIdent visits, CInteg 2), lamp, CInteg 0)"},
  });
}

TEST(StatementShapes, IncrementsAndDecrements) {
  // These give the same trees as += 1 and -= 1, with a literal 1 made by the builder.
  expectShapes({
      {"x++", "CAssing(CIdent x, CAdd(CIdent x, CInteg 1))"},
      {"x--", "CAssing(CIdent x, CSub(CIdent x, CInteg 1))"},
      {"a[3]++", "CAssing(CSlice(CFlagArray a, CInteg 3), CAdd(CSlice(CFlagArray a, CInteg 3), CInteg 1))"},
      // Always a flag element, even on a string flag array.
      {"s[2]++", "CAssing(CSlice(CStringFlagArray s, CInteg 2), CAdd(CSlice(CStringFlagArray s, CInteg 2), CInteg 1))"},
      {"obj.n++", "CSetAttribute(CIdent obj, CAdd(CGetAttribute(CIdent obj, n), CInteg 1), n)"},
      {"ROOM(hall).n--",
       "CRoomSetAttribute(CEvaluateRoomName(CIdent hall), n, "
       "CSub(CRoomGetAttribute(CEvaluateRoomName(CIdent hall), n), CInteg 1))"},
  });
}

TEST(StatementShapes, ObjectsAttributesAndMethods) {
  // The number that ends CAddAttribute follows the keyword: 0 for a plain attribute, 1 for STRING,
  // 2 for REF. Without a value the builder supplies one that fits, the integer 0 or an empty
  // string. In COPY METHOD the source path is split at its last name: chest.lid.shut means the
  // method shut of chest.lid.
  expectShapes({
      {"box.COPY other", "CCopyObject(CIdent box, CIdent other)"},
      {"obj.a.ADD ATTR b", "CAddAttribute(CGetAttribute(CIdent obj, a), CInteg 0, b, 0)"},
      {"box.ADD weight = 3 + 1", "CAddAttribute(CIdent box, CAdd(CInteg 3, CInteg 1), weight, 0)"},
      {"box.ADD STRING ATTRIBUTE label", R"(CAddAttribute(CIdent box, CString "", label, 1))"},
      {R"(box.ADD STRING label = "red")", R"(CAddAttribute(CIdent box, CString "red", label, 1))"},
      {"box.ADD REF ATTR owner = REF hero", "CAddAttribute(CIdent box, CRef(CIdent hero), owner, 2)"},
      {"box.DEL ATTR weight", "CDelAttribute(CIdent box, weight)"},
      {"a.b.DELETE weight", "CDelAttribute(CGetAttribute(CIdent a, b), weight)"},
      {"box.ADD METHOD open = doOpen", "CAddMethod(CIdent box, CIdent doOpen, open)"},
      {"box.COPY METHOD open = chest.lid.shut",
       "CCopyMethod(CIdent box, CGetAttribute(CIdent chest, lid), open, shut)"},
      {"box.COPY METHOD open = chest.shut", "CCopyMethod(CIdent box, CIdent chest, open, shut)"},
      {"box.DEL METHOD open", "CDelMethod(CIdent box, open)"},
      {"box.DELETE METHOD open", "CDelMethod(CIdent box, open)"},
  });
}

TEST(StatementShapes, CallsAndMethodCalls) {
  // The 1 or 0 after the arguments records whether ONCE was written; in a method call it stands
  // before the method's name. A call without parentheses and one with empty parentheses give the
  // same empty sequence. LEAVE stays in the sequence as a marker, so the arguments after it keep
  // their places.
  expectShapes({
      {"CALL ONCE f (1, LEAVE)", "CCall(CIdent f, [CInteg 1, <Leave>], 1)"},
      {"CALL f", "CCall(CIdent f, [], 0)"},
      {"CALL f()", "CCall(CIdent f, [], 0)"},
      {R"(CALL f("a" + x, 2 * y))",
       R"(CCall(CIdent f, [CConcat(CString "a", CIdent x), CMul(CInteg 2, CIdent y)], 0))"},
      {"box.open(1, LEAVE)", "CCallMethod(CIdent box, [CInteg 1, <Leave>], 0, open)"},
      {"CALLM a.b.c()", "CCallMethod(CGetAttribute(CIdent a, b), [], 0, c)"},
      {"CALLM ONCE a.c(LEAVE)", "CCallMethod(CIdent a, [<Leave>], 1, c)"},
  });
}

TEST(StatementShapes, ChangeInternals) {
  // The arguments are positional, so LEAVE has to hold its place in the sequence. The single form,
  // mood OF greet = 3, puts the owner greet first in its node although the source names it second.
  expectShapes({
      {"CHINT OF greet (1, 2)", "CChInt(CIdent greet, [CInteg 1, CInteg 2])"},
      {"CHINT OF greet (LEAVE, 2)", "CChInt(CIdent greet, [<Leave>, CInteg 2])"},
      // A LEAVE written right after a value, without a comma, is the next argument.
      {"CHANGEINTERNALS OF greet (1 LEAVE, 2)", "CChInt(CIdent greet, [CInteg 1, <Leave>, CInteg 2])"},
      {"CHINT OF greet (LEAVE LEAVE)", "CChInt(CIdent greet, [<Leave>, <Leave>])"},
      {"mood OF greet = 3", "CSimpleChInt(CIdent greet, CIdent mood, CInteg 3)"},
  });
}

TEST(StatementShapes, Lists) {
  // The trailing numbers tell the variants of one node apart. For ADD they are 0 HEAD, 1 NEXT and
  // 2 AT; for DELETE 0 HEAD, 1 LAST, 2 AT, 3 ALL and 4 ONE; for REPLACE 1 means ALL. ITER gives 1
  // for both INT and STRING. HEAD, NEXT and LAST need no position or value, so that child is
  // absent.
  expectShapes({
      {"l REPLACE 1 BY 2", "CListReplace(CIdent l, CInteg 1, CInteg 2, 0)"},
      {"l REPLACE ALL REF x BY 2", "CListReplace(CIdent l, CRef(CIdent x), CInteg 2, 1)"},
      {"l ITER CALL f", "CListIter(CIdent l, CCall(CIdent f, [], 0), 0)"},
      {"l ITER INT CALL f", "CListIter(CIdent l, CCall(CIdent f, [], 0), 1)"},
      {"l ITER STRING CALL f", "CListIter(CIdent l, CCall(CIdent f, [], 0), 1)"},
      {"l REWIND", "CListRewind(CIdent l)"},
      {"a.b CLEAR", "CListClear(CGetAttribute(CIdent a, b))"},
      {"l SET 5 AT 2", "CListSet(CIdent l, CInteg 5, CInteg 2)"},
      {"l ADD HEAD 1", "CListAdd(CIdent l, CInteg 1, -, 0)"},
      {R"(l ADD NEXT "s")", R"(CListAdd(CIdent l, CString "s", -, 1))"},
      {"x.l AT 2 ADD REF y", "CListAdd(CGetAttribute(CIdent x, l), CRef(CIdent y), CInteg 2, 2)"},
      {"l DELETE HEAD", "CListDelete(CIdent l, -, 0)"},
      {"l DELETE LAST", "CListDelete(CIdent l, -, 1)"},
      {"l DELETE AT 3", "CListDelete(CIdent l, CInteg 3, 2)"},
      {"l DELETE ALL REF y", "CListDelete(CIdent l, CRef(CIdent y), 3)"},
      {"l DELETE ONE 4", "CListDelete(CIdent l, CInteg 4, 4)"},
      // A list query stands as a statement of its own too.
      {"l GET NEXT", "CListGetNext(CIdent l)"},
  });
}

TEST(StatementShapes, Events) {
  // A named event keeps its name in quotes, while a timer becomes T with its digit appended, or a
  // bare T without one. A string expression is kept as a child to be worked out later, and STR(x)
  // leaves just x. The word EVENT after THROW changes nothing.
  expectShapes({
      {"DISABLE talk", "CDisable(CIdent talk)"},
      {"ENABLE talk", "CEnable(CIdent talk)"},
      {"CLEAR EVENT x + 1", "CClearEvent(CAdd(CIdent x, CInteg 1))"},
      {"THROW greet", R"(CThrow(CEvent "greet"))"},
      {"THROW EVENT greet", R"(CThrow(CEvent "greet"))"},
      {"THROW TIMER", "CThrow(CEvent T)"},
      {"THROW TIMER1", "CThrow(CEvent T1)"},
      {"THROW EVENT TIMER3", "CThrow(CEvent T3)"},
      {"THROW TIMER9", "CThrow(CEvent T9)"},
      {R"(THROW "door" + x)", R"(CThrow(CEvent(CConcat(CString "door", CIdent x))))"},
      {"THROW STR(x)", "CThrow(CEvent(CIdent x))"},
  });
}

// Worked through for the first handler of a script, n = 1: LAZY ALWAYS gives 1 + 2 + 4 = 7, stored
// as -7; LAZY ONCE gives 2 + 4 = 6 and stays positive; a plain handler gives -4. The child before
// the id is the TILL count, 0 when there is none, and the last child is the INDEX expression.
TEST(StatementShapes, EventHandlers) {
  // The handler's id is always + 2 * lazy + 4 * n, negated unless ONCE.
  expectShapes({
      {"ON EVENT greet x = 1", R"(COnEvent(CEvent "greet", CAssing(CIdent x, CInteg 1), CInteg 0, -4, -))"},
      {"ON EVENT TIMER + 5 x++ ONCE",
       "COnEvent(CAdd(CEvent T, CInteg 5), CAssing(CIdent x, CAdd(CIdent x, CInteg 1)), CInteg 0, 4, -)"},
      {"ON EVENT e CALL f LAZY ALWAYS TILL 3 TIMES INDEX (k)",
       R"(COnEvent(CEvent "e", CCall(CIdent f, [], 0), CInteg 3, -7, CIdent k))"},
      {"ON EVENT e CALL f LAZY ONCE", R"(COnEvent(CEvent "e", CCall(CIdent f, [], 0), CInteg 0, 6, -))"},
      {"ON EVENT e CALL f TILL 12 TIMES", R"(COnEvent(CEvent "e", CCall(CIdent f, [], 0), CInteg 12, -4, -))"},
  });
}

TEST(StatementShapes, FlowOfControl) {
  // THEN takes a single statement and needs no END IF, so in the nested case the END IF closes the
  // outer IF. A missing ELSE and an empty one both give an empty sequence, never an absent child.
  // FOR does the opposite for its start: without one, both the variable and the first value are
  // absent. Its step is a sequence because several statements may stand there.
  expectShapes({
      {"IF (x > 1) THEN EXIT", "CIf(CGreater(CIdent x, CInteg 1), [<Exit>], [])"},
      {"IF (TRUE) x = 1 y = 2 ELSE REPEAT END IF",
       "CIf(<TRUE>, [CAssing(CIdent x, CInteg 1), CAssing(CIdent y, CInteg 2)], [<Repeat>])"},
      {"IF (FALSE) END IF", "CIf(<FALSE>, [], [])"},
      {"IF (FALSE) ELSE END IF", "CIf(<FALSE>, [], [])"},
      {"IF (TRUE) IF (FALSE) THEN EXIT END IF", "CIf(<TRUE>, [CIf(<FALSE>, [<Exit>], [])], [])"},
      {"SWITCH (x) WHEN 1, 2 .. 4: y = 1 WHEN 5: ELSE EXIT END SWITCH",
       "CSwitch(CIdent x, [CWhen([CInteg 1, CRange(CInteg 2, CInteg 4)], [CAssing(CIdent y, CInteg 1)]), "
       "CWhen([CInteg 5], [])], [<Exit>])"},
      {"SWITCH (x + 1) END SWITCH", "CSwitch(CAdd(CIdent x, CInteg 1), [], [])"},
      {"FOR (i = 0, i < 3, i++) x += i END FOR",
       "CFor(CIdent i, CInteg 0, CLess(CIdent i, CInteg 3), [CAssing(CIdent i, CAdd(CIdent i, CInteg 1))], "
       "[CAssing(CIdent x, CAdd(CIdent x, CIdent i))])"},
      {"FOR (, TRUE, ) EXIT REPEAT END FOR", "CFor(-, -, <TRUE>, [], [<Exit>, <Repeat>])"},
      {"FOR (, TRUE, i++ j--) END FOR",
       "CFor(-, -, <TRUE>, [CAssing(CIdent i, CAdd(CIdent i, CInteg 1)), CAssing(CIdent j, CSub(CIdent j, "
       "CInteg 1))], [])"},
      {"EXIT", "<Exit>"},
      {"REPEAT", "<Repeat>"},
      {"RETURN 3", "CReturn(CInteg 3)"},
      {R"(RETURN "done")", R"(CReturn(CString "done"))"},
  });
}

TEST(StatementShapes, DialogueAndRooms) {
  // Several spellings share one node: PRINT and PRINTPHRASE, ASKCH and ASKCHOICE, and the three
  // lengths of IMMEDIATELY. Leaving that last word out selects a different node, the lazy end of
  // the chat. An empty ROOM CHECK condition gives an empty sequence.
  expectShapes({
      {R"(PRINT ("hi"))", R"(CPrintPhrase(CString "hi"))"},
      {R"(PRINTPHRASE ("Hi " + name))", R"(CPrintPhrase(CConcat(CString "Hi ", CIdent name)))"},
      {R"(CHINFO ("pick"))", R"(CChoiceInfo(CString "pick"))"},
      {R"(USERCH ("q", 2))", R"(CUserCh(CString "q", CInteg 2))"},
      {"ASKCH", "<AskChoice>"},
      {"ASKCHOICE", "<AskChoice>"},
      {"ASKCH KEEP", "<AskChoice Keep>"},
      {"WAIT", "<Wait>"},
      {"WAIT KEEP", "<Wait keep>"},
      {"CLEAR PHRASE", "<Clear Phrase>"},
      {"CLEAR CHINFO", "<Clear Chinfo>"},
      {"NEXT CONV", "<Next>"},
      {"STOP CHAT", "<LazyEndChat>"},
      {"STOP CHAT IMMEDIATELY", "<EndChat>"},
      {"STOP CHAT IMMED", "<EndChat>"},
      {"STOP CHAT IMM", "<EndChat>"},
      {"ENTER hall", "CEnterRoom hall"},
      // The condition is identified in attribute mode as it is read: a bare
      // name becomes an attribute of a new name "this", which the tree's
      // identification resolves later; "this" itself is resolved at once.
      {"ROOM CHECK (lamp == 1) CALL hall", "CRoomCheck(hall, [CEqual(CGetAttribute(CIdent this, lamp), CInteg 1)])"},
      {"ROOM CHECK (this.lamp == 1) CALL hall",
       "CRoomCheck(hall, [CEqual(CGetAttribute(CObjectRef this, lamp), CInteg 1)])"},
      {"ROOM CHECK () CALL hall", "CRoomCheck(hall, [])"},
  });
}

// ------------------------------------------------ values and expressions

TEST(ExpressionShapes, ValuesAndArithmetic) {
  // Arithmetic groups to the left, so 8 - 2 - 1 is (8 - 2) - 1, but string concatenation groups to
  // the right, so "a" + "b" + x joins "b" and x first. Parentheses shape the tree without leaving
  // a node. Leading zeros do not select another base: 0099 is 99.
  expectShapes({
      {"x = 1 + 2 * 3", "CAssing(CIdent x, CAdd(CInteg 1, CMul(CInteg 2, CInteg 3)))"},
      {"x = 8 - 2 - 1", "CAssing(CIdent x, CSub(CSub(CInteg 8, CInteg 2), CInteg 1))"},
      {"x = (1 + 2) / y", "CAssing(CIdent x, CDiv(CAdd(CInteg 1, CInteg 2), CIdent y))"},
      {"x = a.b.c", "CAssing(CIdent x, CGetAttribute(CGetAttribute(CIdent a, b), c))"},
      {"x = a[2 + i]", "CAssing(CIdent x, CSlice(CFlagArray a, CAdd(CInteg 2, CIdent i)))"},
      {"x = s[0]", "CAssing(CIdent x, CStringSlice(CStringFlagArray s, CInteg 0))"},
      {"x = ROOM(hall).lamp", "CAssing(CIdent x, CRoomGetAttribute(CEvaluateRoomName(CIdent hall), lamp))"},
      {R"(x = ROOM("hall").lamp)", R"(CAssing(CIdent x, CRoomGetAttribute(CEvaluateRoomName(CString "hall"), lamp)))"},
      {"x = CALL f(1)", "CAssing(CIdent x, CCall(CIdent f, [CInteg 1], 0))"},
      {"x = box.fetch()", "CAssing(CIdent x, CCallMethod(CIdent box, [], 0, fetch))"},
      {"x = 1 + CALLM ONCE a.b.fetch(2)",
       "CAssing(CIdent x, CAdd(CInteg 1, CCallMethod(CGetAttribute(CIdent a, b), [CInteg 2], 1, fetch)))"},
      {"x = ASKCH", "CAssing(CIdent x, <AskChoice>)"},
      {"x = ASKCH KEEP", "CAssing(CIdent x, <AskChoice Keep>)"},
      {"x = (ON EVENT e CALL f)",
       R"(CAssing(CIdent x, COnEvent(CEvent "e", CCall(CIdent f, [], 0), CInteg 0, -4, -)))"},
      {"x = 0099", "CAssing(CIdent x, CInteg 99)"},
      {R"(t = "a" + "b" + x)", R"(CAssing(CIdent t, CConcat(CString "a", CConcat(CString "b", CIdent x))))"},
      {"t = STR(x)", "CAssing(CIdent t, CIdent x)"},
      {R"(t = STRING(x + 1) + "!")", R"(CAssing(CIdent t, CConcat(CAdd(CIdent x, CInteg 1), CString "!")))"},
      // "%", "&" and 8-bit bytes come back from their escape pairs; runs of
      // blanks become one, a doubled backslash one backslash.
      {R"(t = "a%b&c  d\\e")", R"(CAssing(CIdent t, CString "a%b&c d\e"))"},
      {"t = \"caf\xe9\xe0\"", "CAssing(CIdent t, CString \"caf\xe9\xe0\")"},
      {"t = \"two\n   lines\"", "CAssing(CIdent t, CString \"two lines\")"},
      {R"(t = "")", R"(CAssing(CIdent t, CString ""))"},
  });
}

TEST(ExpressionShapes, ListQueries) {
  // The list may be a plain name or a path, as in a.l SIZE. Each query has its own node type, so
  // no variant number is needed here.
  expectShapes({
      {"x = l GET (2)", "CAssing(CIdent x, CListGet(CIdent l, CInteg 2))"},
      {"x = l GET INDEX (REF y)", "CAssing(CIdent x, CListGetIndex(CIdent l, CRef(CIdent y)))"},
      {"x = a.l SIZE", "CAssing(CIdent x, CListGetCount(CGetAttribute(CIdent a, l)))"},
      {"x = l GET NEXT", "CAssing(CIdent x, CListGetNext(CIdent l))"},
      {"x = l CHECK NEXT", "CAssing(CIdent x, CListCheckNext(CIdent l))"},
  });
}

TEST(ExpressionShapes, Solve) {
  // A goal with IF is wrapped in a CIf that holds just this goal and an empty else part; goals
  // beside it are not affected. Without TILL the ending event is absent. The shape leaves out the
  // number of the solve, which is checked separately further down.
  expectShapes({
      {"x = SOLVE (a, b IF y > 1)",
       "CAssing(CIdent x, CSolve([CIdent a, CIf(CGreater(CIdent y, CInteg 1), [CIdent b], [])], -))"},
      {"x = SOLVE (a, b) KEEP TILL (done)", R"(CAssing(CIdent x, CSolve([CIdent a, CIdent b], CEvent "done")))"},
  });
}

TEST(ConditionShapes, Comparisons) {
  // Only equal, greater and less have nodes. The other comparisons negate one of them: a >= b is
  // built as not (a < b), so with a = b = 2 the inner test fails and the result is true.
  auto inIf = [](const char* condition) { return std::string("IF (") + condition + ") THEN EXIT"; };
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"a == b", "CEqual(CIdent a, CIdent b)"},
      {"a <> b", "CNot(CEqual(CIdent a, CIdent b))"},
      {"a != b", "CNot(CEqual(CIdent a, CIdent b))"},
      {"a > b", "CGreater(CIdent a, CIdent b)"},
      {"a >= b", "CNot(CLess(CIdent a, CIdent b))"},
      {"a < b", "CLess(CIdent a, CIdent b)"},
      {"a <= b", "CNot(CGreater(CIdent a, CIdent b))"},
      {R"("x" == "y" + t)", R"(CEqual(CString "x", CConcat(CString "y", CIdent t)))"},
      {"a IN [1, 2 .. 3]", "CIn(CIdent a, [CInteg 1, CRange(CInteg 2, CInteg 3)])"},
      {"a + 1 NOT IN []", "CNot(CIn(CAdd(CIdent a, CInteg 1), []))"},
      {"TRUE", "<TRUE>"},
      {"(FALSE)", "<FALSE>"},
      {"NOT a > b AND c == d", "CAnd(CNot(CGreater(CIdent a, CIdent b)), CEqual(CIdent c, CIdent d))"},
      {"a == 1 OR b == 2 AND c == 3",
       "COr(CEqual(CIdent a, CInteg 1), CAnd(CEqual(CIdent b, CInteg 2), CEqual(CIdent c, CInteg 3)))"},
      {"IS x INT", "CIs(CIdent x, 3)"},
      {"IS x FLAG", "CIs(CIdent x, 3)"},
      {"IS x STRING", "CIs(CIdent x, 5)"},
      {"IS x STRING FLAG", "CIs(CIdent x, 5)"},
      {"IS a.b OBJECT", "CIs(CGetAttribute(CIdent a, b), 61)"},
      {"IS x LIST", "CIs(CIdent x, 74)"},
      {"HAS box weight", "CHasAttribute(CIdent box, weight)"},
      {"HAS a.b ATTR c", "CHasAttribute(CGetAttribute(CIdent a, b), c)"},
      {"HAS a.b c", "CHasAttribute(CGetAttribute(CIdent a, b), c)"},
      {"AT END l", "CListEnd(CIdent l)"},
      {"AT END a.b", "CListEnd(CGetAttribute(CIdent a, b))"},
  };
  // The IF around the condition is the same in every case, so its expected text is added here and
  // the table holds just the condition.
  for (const auto& [condition, shape] : cases) {
    EXPECT_EQ(shapeOfOnlyStatement(inIf(condition)), std::string("CIf(") + shape + ", [<Exit>], [])") << condition;
  }
}

TEST(ConditionShapes, RoomConditionsReadBareNamesAsRoomAttributes) {
  // Only the left side of a comparison is read as a room attribute. In level < y the name level
  // becomes a CSpecialIdent while y stays an ordinary CIdent.
  auto inRoom = [](const char* condition) { return std::string("x = ROOM(") + condition + ").lamp"; };
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"visits == 1", "CEqual(CSpecialIdent visits, CInteg 1)"},
      {R"(name <> "hall")", R"(CNot(CEqual(CSpecialIdent name, CString "hall")))"},
      {"level > 1", "CGreater(CSpecialIdent level, CInteg 1)"},
      {"level >= 1", "CNot(CLess(CSpecialIdent level, CInteg 1))"},
      {"level < y", "CLess(CSpecialIdent level, CIdent y)"},
      {"level <= 1", "CNot(CGreater(CSpecialIdent level, CInteg 1))"},
      {"kind IN [1 .. 2, 5]", "CIn(CSpecialIdent kind, [CRange(CInteg 1, CInteg 2), CInteg 5])"},
      {"kind NOT IN []", "CNot(CIn(CSpecialIdent kind, []))"},
      {"visits == 1 AND NOT (lamp <> 2)",
       "CAnd(CEqual(CSpecialIdent visits, CInteg 1), CNot(CNot(CEqual(CSpecialIdent lamp, CInteg 2))))"},
      {"a == 1 OR b == 2", "COr(CEqual(CSpecialIdent a, CInteg 1), CEqual(CSpecialIdent b, CInteg 2))"},
  };
  // The condition takes the place that CEvaluateRoomName has for a selector given by name.
  for (const auto& [condition, shape] : cases) {
    EXPECT_EQ(shapeOfOnlyStatement(inRoom(condition)),
              std::string("CAssing(CIdent x, CRoomGetAttribute(") + shape + ", lamp))")
        << condition;
  }
}

TEST(ConditionShapes, EventConditions) {
  // Unlike in THROW, a string term here gets quotes put around it, so that it can match the quoted
  // form of a named event. A timer with an offset is an addition on the timer's event, and CHECK
  // yields its condition directly, with no CEvent around it.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"greet", R"(CEvent "greet")"},
      // A string term is put between two separate, undecoded quote strings.
      {R"("door" + x)", R"(CEvent(CConcat(CConcat(CString """, CConcat(CString "door", CIdent x)), CString """)))"},
      {"STR(x)", R"(CEvent(CConcat(CConcat(CString """, CIdent x), CString """)))"},
      {"TIMER + 5", "CAdd(CEvent T, CInteg 5)"},
      {"TIMER7 + x * 2", "CAdd(CEvent T7, CMul(CIdent x, CInteg 2))"},
      {"CHECK (x > 1)", "CGreater(CIdent x, CInteg 1)"},
      {"(a OR b) AND TIMER2 + 1", R"(CAnd(COr(CEvent "a", CEvent "b"), CAdd(CEvent T2, CInteg 1)))"},
  };
  // Each condition is compiled as the first handler of its own script without ONCE, so the id is
  // -4 throughout.
  for (const auto& [condition, shape] : cases) {
    EXPECT_EQ(shapeOfOnlyStatement(std::string("ON EVENT ") + condition + " CALL f"),
              std::string("COnEvent(") + shape + ", CCall(CIdent f, [], 0), CInteg 0, -4, -)")
        << condition;
  }
}

// ------------------------------------------------------- sharing of nodes

CAssing* onlyAssignment(const BuiltScript& built) {
  // Googletest's ASSERT macros need a function that returns void, so this one records the failure
  // and returns null, and each caller asserts on the pointer. Null also comes back when the
  // statement is not an assignment.
  EXPECT_EQ(built.recorder.statements.size(), 1u);
  if (built.recorder.statements.size() != 1) return nullptr;
  return dynamic_cast<CAssing*>(built.recorder.statements.front());
}

// Both identifiers print alike in a shape, so only comparing pointers can tell two nodes from one
// shared node.
TEST(StatementSharing, OperatorAssignmentOnANameUsesTwoIdentifiers) {
  auto built = buildStatements("x -= 2");
  CAssing* assignment = onlyAssignment(*built);
  ASSERT_NE(assignment, nullptr);
  auto* difference = dynamic_cast<CSub*>(assignment->value);
  ASSERT_NE(difference, nullptr);
  EXPECT_NE(assignment->target, difference->left);
}

// For an array element the slice is built once and used on both sides, so the tree is a graph
// here: a pass that follows both links meets the node twice, and a change made to it shows on both
// sides.
TEST(StatementSharing, AnElementIsOneNodeAsTargetAndOperand) {
  for (const char* statement : {"a[i] += 1", "a[i]++", "s[1]--"}) {
    auto built = buildStatements(statement);
    CAssing* assignment = onlyAssignment(*built);
    ASSERT_NE(assignment, nullptr) << statement;
    auto* operation = dynamic_cast<CNode*>(assignment->value);
    ASSERT_NE(operation, nullptr);
    // The snippets mix additions and a subtraction, so the kind has to be checked before the cast
    // that reads the left operand.
    CTreeItem* left =
        operation->kind == NodeKind::Add ? static_cast<CAdd*>(operation)->left : static_cast<CSub*>(operation)->left;
    EXPECT_EQ(assignment->target, left) << statement;
  }
}

// The node that reads and the node that writes are separate, but they hold the same object or room
// below them. For obj.a.b *= 2 the shared part is the node for obj.a, and for ROOM(hall).n++ it is
// the selector.
TEST(StatementSharing, APathOrRoomSelectorIsOneNodeForReadAndWrite) {
  {
    auto built = buildStatements("obj.a.b *= 2");
    ASSERT_EQ(built->recorder.statements.size(), 1u);
    auto* set = dynamic_cast<CSetAttribute*>(built->recorder.statements.front());
    ASSERT_NE(set, nullptr);
    auto* read = dynamic_cast<CGetAttribute*>(static_cast<CMul*>(set->value)->left);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->object, set->object);
  }
  {
    auto built = buildStatements("ROOM(hall).n++");
    ASSERT_EQ(built->recorder.statements.size(), 1u);
    auto* set = dynamic_cast<CRoomSetAttribute*>(built->recorder.statements.front());
    ASSERT_NE(set, nullptr);
    auto* read = dynamic_cast<CRoomGetAttribute*>(static_cast<CAdd*>(set->value)->left);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->room, set->room);
  }
}

TEST(StatementSharing, TheQuotesOfAStringEventAreTwoNodes) {
  auto events = buildStatements(R"(ON EVENT "a" CALL f)");
  ASSERT_EQ(events->recorder.statements.size(), 1u);
  auto* handler = static_cast<COnEvent*>(events->recorder.statements.front());
  // The event's text is nested as (quote + "a") + quote, so the opening quote is the left child of
  // the inner concatenation and the closing one the right child of the outer.
  auto* outer = static_cast<CConcat*>(static_cast<CEvent*>(handler->event)->expression);
  auto* inner = static_cast<CConcat*>(outer->left);
  EXPECT_NE(inner->left, outer->right);
  EXPECT_EQ(static_cast<CString*>(inner->left)->textView(), "\"");
}

// --------------------------------------------------------------- numbering

TEST(StatementNumbering, HandlersAndSolvesCountInOrder) {
  auto built = buildStatements(
      "ON EVENT a CALL f ONCE\n"
      "ON EVENT b CALL f\n"
      "x = SOLVE (1, 2)\n"
      "x = SOLVE (3, 4)");
  ASSERT_EQ(built->recorder.statements.size(), 4u);
  // The first handler has ONCE and gets 4 * 1 = 4; the second has not and gets 4 * 2 = 8, stored
  // as -8. Solves have a counter of their own that starts at 0, so the handlers before them use up
  // none of their numbers.
  EXPECT_EQ(static_cast<COnEvent*>(built->recorder.statements[0])->id, 4);
  EXPECT_EQ(static_cast<COnEvent*>(built->recorder.statements[1])->id, -8);
  auto solveOf = [&](std::size_t i) {
    return static_cast<CSolve*>(static_cast<CAssing*>(built->recorder.statements[i])->value);
  };
  EXPECT_EQ(solveOf(2)->id, 0);
  EXPECT_EQ(solveOf(3)->id, 1);
}

// --------------------------------------------------------------- positions

// The opening position of the only statement.
SourcePosition openingOf(const std::string& statements) {
  auto built = buildStatements(statements);
  EXPECT_EQ(built->errors(), 0) << built->output();
  EXPECT_EQ(built->recorder.statements.size(), 1u);
  // A failed EXPECT does not stop the function, so an empty list has to be caught here before
  // front() is called on it.
  if (built->recorder.statements.empty()) return {};
  return static_cast<CNode*>(built->recorder.statements.front())->openPosition();
}

// Line 2 is the statement's (line 1 holds INITIAL).
void expectOpening(const std::string& statement, int column) {
  // Columns count from 1, so a snippet indented by two blanks has its first token at column 3.
  const SourcePosition at = openingOf(statement);
  EXPECT_EQ(at.line, 2) << statement;
  EXPECT_EQ(at.column, column) << statement;
}

// The opening position is that of the token which identifies the statement, not always the first
// one. In "  b.COPY c" the name b is at column 3 and the dot at 4, so COPY opens the statement at
// 5; in "  b.DEL METHOD m" it is METHOD at column 9, after DEL. A changed key in the builder shows
// up here as a different column.
TEST(StatementPositions, TheKeyTokenOpensTheStatement) {
  expectOpening("  x = 5", 3);  // IDENT
  expectOpening("  CALL   f", 3);  // CALL
  expectOpening("  q = 1 + 2", 3);  // IDENT
  expectOpening("  ROOM(r).n = 1", 3);  // ROOM
  expectOpening("  ROOM(r).n++", 3);  // ROOM
  expectOpening("  THROW  TIMER", 3);  // THROW
  expectOpening("  ON EVENT e CALL f", 3);  // ON
  expectOpening("  RETURN 1", 3);  // RETURN
  expectOpening("  PRINT (\"x\")", 3);  // PRINT
  expectOpening("  USERCH (\"x\", 1)", 3);  // USERCH
  expectOpening("  CHINFO (\"x\")", 3);  // CHINFO
  expectOpening("  DISABLE c", 3);  // DISABLE
  expectOpening("  ENABLE c", 3);  // ENABLE
  expectOpening("  ENTER hall", 3);  // ENTER
  expectOpening("  b.COPY c", 5);  // COPY
  expectOpening("  b.ADD x", 5);  // ADD
  expectOpening("  b.DEL METHOD m", 9);  // METHOD
  expectOpening("  l SET 1 AT 2", 5);  // SET
  expectOpening("  l REPLACE 1 BY 2", 5);  // REPLACE
  expectOpening("  l ITER CALL f", 5);  // ITER
  expectOpening("  ROOM CHECK () CALL r", 3);  // ROOM
  expectOpening("  FOR (, TRUE, ) END FOR", 3);  // FOR, twice
  expectOpening("  SWITCH (x) END SWITCH", 3);  // SWITCH, twice
}

TEST(StatementPositions, AnExpressionOpensAtItsFirstName) {
  // The path abc.de.f is two nested attribute nodes, and the outer one still opens at abc in
  // column 5, not at the name it adds.
  auto built = buildStatements("x = abc.de.f\n");
  ASSERT_EQ(built->recorder.statements.size(), 1u);
  auto* read = static_cast<CNode*>(static_cast<CAssing*>(built->recorder.statements.front())->value);
  EXPECT_EQ(read->openPosition().line, 2);
  EXPECT_EQ(read->openPosition().column, 5);
}

TEST(StatementPositions, AListQueryOpensAtTheListNameBeforeGet) {
  // The keyword GET stands at column 9, but the query has to open at lst in column 5, where the
  // expression begins.
  auto built = buildStatements("x = lst GET (2)\n");
  ASSERT_EQ(built->recorder.statements.size(), 1u);
  auto* query = static_cast<CNode*>(static_cast<CAssing*>(built->recorder.statements.front())->value);
  EXPECT_EQ(query->openPosition().column, 5);
}

TEST(StatementPositions, NotOpensAtItsKeyword) {
  // In this snippet the parenthesis is at column 4 and NOT at 5. The node checked is the negation,
  // which covers the whole comparison x > 1.
  auto built = buildStatements("IF (NOT x > 1) THEN EXIT\n");
  ASSERT_EQ(built->recorder.statements.size(), 1u);
  auto* negation = static_cast<CNode*>(static_cast<CIf*>(built->recorder.statements.front())->condition);
  EXPECT_EQ(negation->openPosition().column, 5);
}

TEST(StatementPositions, AParenthesisKeyFallsBackToTheCurrentPosition) {
  // "(" is never recorded: the lookup under its key empties the recorded
  // positions and takes the position at the reduction, and the IF key that
  // follows finds nothing left either.
  auto built = buildStatements("IF (x > 1) THEN EXIT\n");
  ASSERT_EQ(built->recorder.statements.size(), 1u);
  auto* node = static_cast<CNode*>(built->recorder.statements.front());
  // With no recorded position left, the opening is the same as the node's own position.
  EXPECT_EQ(node->openLine, node->line);
  EXPECT_EQ(node->openColumn, node->column);
  EXPECT_NE(node->openColumn, 1);  // not the IF at the start of line 2
}

// ---------------------------------------------------------- the error flag

TEST(ErrorFlag, StatementsAfterAnErrorBuildNothingButTheNamedExceptions) {
  // The first line is a syntax error that sets the error flag. The lines after it are valid, and
  // most of them contain one construct that is built in spite of the flag, so one script covers
  // the exceptions together. It works only because the parser recovers and goes on to call the
  // hooks.
  auto built = buildStatements(
      "x = = 1\n"
      "y = 2\n"
      "l ADD HEAD REF q\n"
      "ON EVENT CHECK (AT END l) CALL f\n"
      "IF (IS y STRING) THEN EXIT\n"
      "z = ROOM(hall).lamp");
  ASSERT_GE(built->errors(), 1);
  // The statements are still parsed and recorded, but every entry is null. The size check that
  // follows keeps this loop from passing on an empty list.
  for (CTreeItem* statement : built->recorder.statements) EXPECT_EQ(statement, nullptr);
  EXPECT_FALSE(built->recorder.statements.empty());

  // Built whatever the flag: REF items, AT END, a CHECK event condition, the
  // IS test type code and a room selector's value form.
  ASSERT_EQ(built->resultsOf(Hook::listItem).size(), 1u);
  EXPECT_EQ(treeShape(built->resultsOf(Hook::listItem).front().node), "CRef(CIdent q)");
  const auto events = built->resultsOf(Hook::eventCondition);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(treeShape(events.front().node), "CListEnd(CIdent l)");
  ASSERT_EQ(built->resultsOf(Hook::isType).size(), 1u);
  EXPECT_EQ(built->resultsOf(Hook::isType).front().code, 5);
  const auto selectors = built->resultsOf(Hook::roomSelector);
  ASSERT_EQ(selectors.size(), 1u);
  // The selector node itself is built, but the name inside it is an ordinary value, which the flag
  // suppresses, so its child is absent.
  EXPECT_EQ(treeShape(selectors.front().node), "CEvaluateRoomName(-)");

  // And nothing else: no value, expression, other condition or statement node.
  const auto conditions = built->resultsOf(Hook::condition);
  // The two conditions come in source order: AT END inside the CHECK, which is built, and the IS
  // test, which is not, although its type code was still delivered.
  ASSERT_EQ(conditions.size(), 2u);
  EXPECT_EQ(treeShape(conditions[0].node), "CListEnd(CIdent l)");
  EXPECT_EQ(conditions[1].node, nullptr);
  // These hooks run with the flag set and have to leave a null node. A hook that never ran gives
  // no results and passes here.
  for (Hook hook : {Hook::value, Hook::expression, Hook::assignment, Hook::statement, Hook::simpleStatement,
                    Hook::onEvent, Hook::ifStatement, Hook::listAdd}) {
    for (const Value& result : built->resultsOf(hook)) EXPECT_EQ(result.node, nullptr) << hookName(hook);
  }
}

TEST(ErrorFlag, AnUndeclaredArrayIsNotDeclaredOnceBuildingHasStopped) {
  // The missing message shows that the array lookup was not reached: without the error, fresh[1]
  // would give a warning and declare the array.
  auto built = buildStatements("x = = 1\nfresh[1] = 2");
  EXPECT_EQ(built->output().find("Undeclared identifier"), std::string::npos) << built->output();
}

// ------------------------------------------------------ implicit declarations

TEST(ImplicitArrays, AnUndeclaredArrayIsReportedAndDeclaredOnTheSpot) {
  // The name is not among the arrays declared beforehand. It is used first as a target and then as
  // a value, and the single warning shows that the second use no longer counts as undeclared.
  auto built = buildStatements("fresh[1] = 2\ny = fresh[3]");
  EXPECT_EQ(built->errors(), 0);
  EXPECT_EQ(built->warnings(), 1) << built->output();
  EXPECT_NE(built->output().find("Undeclared identifier \"fresh\""), std::string::npos) << built->output();
  ASSERT_EQ(built->recorder.statements.size(), 2u);
  auto* first = static_cast<CSlice*>(static_cast<CAssing*>(built->recorder.statements[0])->target);
  auto* second = static_cast<CSlice*>(static_cast<CAssing*>(built->recorder.statements[1])->value);
  // The kinds are checked before the array pointers are read, because the casts above do not
  // verify the type.
  ASSERT_EQ(first->kind, NodeKind::Slice);
  ASSERT_EQ(second->kind, NodeKind::Slice);
  // The second use finds the array the first one declared.
  EXPECT_EQ(first->array, second->array);
  auto* array = static_cast<CFlagArray*>(first->array);
  EXPECT_EQ(array->lowerBound, 0);
  EXPECT_EQ(array->upperBound, 11);
}

TEST(ImplicitArrays, AWholeCompilationReportsTheUndeclaredArray) {
  ScratchDirectory scratch;
  // The current directory belongs to the whole process, so it is saved and put back before the
  // scratch directory goes out of scope. Otherwise later tests would run from a directory made for
  // this one.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(scratch.path());
  std::ofstream("prog.a") << "INITIAL\nfresh[1] = 2\nEND INITIAL\n";
  std::ostringstream out;
  {
    // The inner block ends the compilation before the directory is switched back and the output is
    // read.
    Compilation compilation(out);
    compilation.run({"prog.a"});
  }
  std::filesystem::current_path(previous);
  // Runs the complete driver rather than only the parser, so the warning has to reach the final
  // output and be counted once in the summary, with no error added by a later pass.
  EXPECT_NE(out.str().find("Undeclared identifier \"fresh\""), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("1 warning, 0 errors."), std::string::npos) << out.str();
}

// --------------------------------------------------------------- numbers

TEST(Numbers, ANumberPastThirtyTwoBitsIsReportedAndHeldAtTheTop) {
  // 99999999999 is above 2147483647, the largest signed 32-bit value, so it is held at that value.
  // This gives a warning and not an error, so the assignment is still built. The last check uses
  // the limit itself, which has to come through unchanged.
  auto built = buildStatements("x = 99999999999");
  EXPECT_EQ(built->warnings(), 1) << built->output();
  ASSERT_EQ(built->recorder.statements.size(), 1u);
  EXPECT_EQ(treeShape(built->recorder.statements.front()), "CAssing(CIdent x, CInteg 2147483647)");
  EXPECT_EQ(shapeOfOnlyStatement("x = 2147483647"), "CAssing(CIdent x, CInteg 2147483647)");
}

// ------------------------------------------------------------ attribute mode

// Records the attribute mode it was identified under and names a stand-in.
class ModeProbe final : public CTreeItem {
 public:
  explicit ModeProbe(CTreeItem* standIn) : standIn_(standIn) {}
  void print(TraceWriter&, std::uint16_t) override {}
  CTreeItem* identify(IdentifyPass& pass) override {
    // The mode has to be noted during the call, because it is switched off again by the time the
    // caller can look.
    seenMode = pass.attributeMode;
    return standIn_;
  }
  CTreeItem* simplify(SimplifyPass&) override { return this; }
  void generate(CodeGenerator&) override {}

  // Starts as false, so finding it true proves both that identify ran and that the mode was on at
  // that moment.
  bool seenMode = false;

 private:
  CTreeItem* standIn_;
};

TEST(AttributeMode, IsSetOnlyWhileTheItemIsIdentified) {
  testing::TreeCompilation c;
  IdentifyPass pass(c.ctx);
  CNode* standIn = c.ctx.make<CInteg>(1);
  ModeProbe probe(standIn);
  EXPECT_EQ(identifyInAttributeMode(pass, &probe), standIn);
  EXPECT_TRUE(probe.seenMode);
  EXPECT_FALSE(pass.attributeMode);
  // A null item is allowed and comes back as null, so an optional part needs no check before the
  // call.
  EXPECT_EQ(identifyInAttributeMode(pass, nullptr), nullptr);
}

}  // namespace
}  // namespace varn
