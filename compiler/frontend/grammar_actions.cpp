// The hook table and the do-nothing defaults of GrammarActions.
#include "compiler/frontend/grammar_actions.h"

#include <array>

namespace varn {
namespace {

struct HookInfo {
  std::string_view name;
  std::string_view place;
  void (GrammarActions::*function)(RuleItems&);
};

// Indexed by Hook: the enum expands the same list in the same order, and the "none" row keeps
// index 0, so each value finds its own row.
constexpr std::array<HookInfo, static_cast<std::size_t>(Hook::count)> kHooks = {{
    {"none", "", nullptr},
#define VARN_GRAMMAR_HOOK(name, where) {#name, where, &GrammarActions::name},
#include "compiler/frontend/grammar_hooks.def"
#undef VARN_GRAMMAR_HOOK
}};

}  // namespace

std::string_view hookName(Hook hook) { return kHooks[static_cast<std::size_t>(hook)].name; }
std::string_view hookPlace(Hook hook) { return kHooks[static_cast<std::size_t>(hook)].place; }

void GrammarActions::run(Hook hook, RuleItems& rule) {
  const auto function = kHooks[static_cast<std::size_t>(hook)].function;
  // The pointer names a virtual function, so the call reaches a derived class's override.
  // Hook::none has a null pointer and leaves the rule untouched.
  if (function) (this->*function)(rule);
}

#define VARN_GRAMMAR_HOOK(name, where) \
  void GrammarActions::name(RuleItems&) {}
#include "compiler/frontend/grammar_hooks.def"
#undef VARN_GRAMMAR_HOOK

}  // namespace varn
