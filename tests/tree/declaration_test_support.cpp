// The two runs of the declaration-action tests and the expression stand-in.
#include "declaration_test_support.h"

#include <string_view>

#include "compiler/driver/run_end.h"
#include "compiler/frontend/token_codes.h"
#include "compiler/frontend/token_text_table.h"
#include "frontend_test_support.h"

namespace varn::test {
namespace {

// Runs the source "prog.a" in two ways and returns an object that still owns everything the run
// made. compileScript takes the driver's whole path with a command line, while buildTree wires up
// a FrontEnd directly and notes acceptance through a callback. In that second run each grammar
// hook goes to the tree builder first and then to standIn, which reads the rule's items and
// supplies a node for a few simple forms.
std::string_view textAt(RuleItems& rule, int i) {
  const TokenText* text = rule.item(i).value.text;
  return text ? std::string_view(text->text) : std::string_view();
}

bool isArithmetic(int kind) {
  return kind == kTokenPlus || kind == kTokenMinus || kind == kTokenStar || kind == kTokenSlash;
}

}  // namespace

std::unique_ptr<CompiledScript> compileScript(const std::string& source, std::vector<std::string> extraArgs) {
  writeFile("prog.a", source);
  extraArgs.insert(extraArgs.begin(), "prog.a");
  auto compiled = std::make_unique<CompiledScript>();
  compiled->status = compiled->compilation.run(std::move(extraArgs));
  return compiled;
}

void StandInActions::standIn(Hook hook, RuleItems& rule) {
  // A hook that built something has given the rule a value of its own;
  // without one the rule keeps the value of its first item.
  const int count = rule.count();
  // The count test stands before the item comparison because an empty rule has no item 1 to
  // compare with.
  if (tree_.diagnostics().errorFlag() || count == 0 || rule.result().node != rule.item(1).value.node) return;
  CTreeItem* made = nullptr;
  if (hook == Hook::expression && count == 1 && rule.kind(1) == kTokenNumber) {
    // Parsed in 64 bits and then narrowed, so 4294967295 becomes -1, where std::stoi would throw.
    made = tree_.make<CInteg>(static_cast<std::int32_t>(std::stoll(std::string(textAt(rule, 1)))));
  } else if (hook == Hook::expression && count == 1 && rule.kind(1) == kTokenIdent) {
    made = tree_.make<CIdent>(textAt(rule, 1));
  } else if (hook == Hook::expression && count == 3 && isArithmetic(rule.kind(2))) {
    CTreeItem* left = rule.item(1).value.node;
    CTreeItem* right = rule.item(3).value.node;
    switch (rule.kind(2)) {
      case kTokenPlus: made = tree_.make<CAdd>(left, right); break;
      case kTokenMinus: made = tree_.make<CSub>(left, right); break;
      case kTokenStar: made = tree_.make<CMul>(left, right); break;
      default: made = tree_.make<CDiv>(left, right); break;
    }
  } else if (hook == Hook::expression && count == 3 && rule.kind(1) == kTokenLeftParen) {
    // Parentheses get no node of their own: (1+2) passes on the CAdd of its middle item.
    made = rule.item(2).value.node;
  } else if (hook == Hook::value && count == 1 && rule.kind(1) == kTokenStringLiteral) {
    made = tree_.make<CString>(textAt(rule, 1), true);
  } else if (hook == Hook::condition && count == 3 && rule.kind(2) == kTokenEqual) {
    made = tree_.make<CEqual>(rule.item(1).value.node, rule.item(3).value.node);
  } else if (hook == Hook::assignment && count == 3 && rule.kind(1) == kTokenIdent && rule.kind(2) == kTokenAssign) {
    made = tree_.make<CAssing>(tree_.make<CIdent>(textAt(rule, 1)), rule.item(3).value.node);
  }
  if (made) rule.result() = Value{nullptr, made, 0};
}

std::unique_ptr<BuiltTree> buildTree(const std::string& source) {
  writeFile("prog.a", source);
  // The front end and the callback hold references into this object, so it lives on the heap,
  // where returning the pointer does not move it.
  auto built = std::make_unique<BuiltTree>();
  BuiltTree& run = *built;
  run.settings.outputBaseName = "prog";
  try {
    run.frontEnd = std::make_unique<FrontEnd>(run.diagnostics, run.out, run.settings, run.actions, run.positions,
                                              [&run] { run.accepted = true; });
    run.builder.setUserFunctions(&run.frontEnd->userFunctions());
    // Comes before the run so that the predeclared names take number 0 in their spaces and the
    // script's own declarations follow.
    run.tree.predeclareNames();
    run.frontEnd->run(InputSource::open("prog.a", run.diagnostics.addFile("prog.a")));
  } catch (const RunEnded&) {
    // A limit or a fatal message ended the run; what was built stays.
  }
  return built;
}

}  // namespace varn::test
