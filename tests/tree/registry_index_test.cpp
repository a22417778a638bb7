// The registry index against the ordered walk of the lists it stands for:
// generated scripts full of repeated names, rooms and locals are compiled, and
// every lookup of every name from every room must give the walk's answer, also
// after lists are reversed in place, pushed to later, and a node renamed.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "frontend_test_support.h"
#include "tests/tree/declaration_test_support.h"

namespace varn {
namespace {

// A valid script drawing its names from a small pool, so that most names are
// declared many times: globally, in several rooms, as locals, in objects.
std::string generatedScript(unsigned seed) {
  std::mt19937 random(seed);
  const std::vector<std::string> pool = {"a", "b", "c", "door", "lamp", "key", "n", "x"};
  auto name = [&] { return pool[random() % pool.size()]; };
  auto declaration = [&](const std::string& indent) {
    const std::string n = name();
    switch (random() % 8) {
      case 0: return indent + "DEF FLAG " + n + "\n";
      case 1: return indent + "DEF STRING FLAG " + n + "\n";
      case 2: return indent + "DEF CONST " + n + " = 3\n";
      case 3: return indent + "DEF STRING CONST " + n + " = \"t\"\n";
      case 4: return indent + "DEF LIST " + n + "\n";
      case 5: return indent + "DEF OBJECT REF " + n + "\n";
      case 6: return indent + "DEF FLAG " + n + " ARRAY [0 .. 3]\n";
      default: return indent + "DEF STRING FLAG " + n + " ARRAY [0 .. 3]\n";
    }
  };
  auto locals = [&] {
    std::string text;
    for (auto i = random() % 4; i > 0; --i) {
      const char* forms[] = {"    LOCAL ", "    LOCAL STRING ", "    LOCAL OBJECT REF "};
      text += forms[random() % 3] + name() + "\n";
    }
    return text;
  };
  std::string script;
  for (int block = 0; block < 40; ++block) {
    const std::string id = std::to_string(block);
    switch (random() % 6) {
      case 0: {
        script += "ROOM " + (random() % 3 == 0 ? name() : "room" + std::to_string(random() % 6)) + "\n";
        for (auto i = random() % 5; i > 0; --i) script += declaration("  ");
        script += "  CONV talk" + id + " CHECK (1 == 1)\n" + locals() + "    EXIT\n  END CONV\n";
        // An undeclared array is declared on the spot (warning 2).
        script += "  INITIAL\n    undeclared" + std::to_string(random() % 3) + "[1] = 2\n  END INITIAL\n";
        script += "END ROOM\n";
        break;
      }
      case 1: script += "PHRASE " + name() + "\n" + locals() + "    EXIT\nEND PHRASE\n"; break;
      case 2:
        script += "DEF OBJECT obj" + id + " BEGIN\n  ATTR hp = 1\n  PHRASE " + name() + " EXIT END PHRASE\nEND\n";
        break;
      case 3: script += "CONV " + name() + " CHECK (1 == 1)\n" + locals() + "    EXIT\nEND CONV\n"; break;
      default: script += declaration(""); break;
    }
  }
  return script;
}

struct Lists {
  const char* what;
  DeclCell* DeclarationRegistry::*list;
};

const Lists kRegistryLists[] = {
    {"Consts", &DeclarationRegistry::Consts},
    {"StringConsts", &DeclarationRegistry::StringConsts},
    {"Flags", &DeclarationRegistry::Flags},
    {"StringFlags", &DeclarationRegistry::StringFlags},
    {"FlagArrays", &DeclarationRegistry::FlagArrays},
    {"StringFlagArrays", &DeclarationRegistry::StringFlagArrays},
    {"Lists", &DeclarationRegistry::Lists},
    {"Objects", &DeclarationRegistry::Objects},
    {"ObjectRefs", &DeclarationRegistry::ObjectRefs},
    {"Phrases", &DeclarationRegistry::Phrases},
    {"Conversations", &DeclarationRegistry::Conversations},
    {"UserFuncs", &DeclarationRegistry::UserFuncs},
    {"RoomSections", &DeclarationRegistry::RoomSections},
};

// Compares every lookup the index answers with the walk.
class Agreement {
 public:
  explicit Agreement(TreeContext& tree) : tree_(tree) {}

  void check(const std::string& when) {
    std::set<std::string> names = {"", "unknown", "undeclared0"};
    std::set<std::int32_t> rooms = {0, kAnyRoom, 999};
    std::vector<LocalLists*> owners;
    for (const Lists& lists : kRegistryLists) {
      for (DeclCell* cell = tree_.registry.*lists.list; cell; cell = cell->next) {
        if (const char* name = declarationNameOf(*cell->node)) names.insert(name);
        rooms.insert(cell->room);
        if (cell->node->kind == NodeKind::Phrase) owners.push_back(&static_cast<CPhrase*>(cell->node)->locals);
        if (cell->node->kind == NodeKind::Conversation) {
          owners.push_back(&static_cast<CConversation*>(cell->node)->locals);
        }
      }
    }
    ASSERT_GT(names.size(), 8u) << when;
    ASSERT_GT(rooms.size(), 4u) << when;
    for (const Lists& lists : kRegistryLists) {
      DeclCell*& list = tree_.registry.*lists.list;
      for (const std::string& name : names) {
        for (std::int32_t room : rooms) {
          ASSERT_EQ(tree_.findInList(list, name, room), firstInList(list, name, room))
              << when << ": " << lists.what << " '" << name << "' from room " << room;
          ++lookups_;
        }
      }
    }
    for (LocalLists* locals : owners) {
      for (DeclCell** list : {&locals->localFlags, &locals->localStringFlags, &locals->localObjectRefs}) {
        for (const std::string& name : names) {
          ASSERT_EQ(tree_.findInList(*list, name, kAnyRoom), firstInList(*list, name, kAnyRoom)) << when;
        }
      }
    }
    for (std::int32_t scope = -1; scope < 12; ++scope) {
      ASSERT_EQ(tree_.roomNameByScope(scope), roomNameByWalk(scope)) << when << ": scope " << scope;
    }
  }

  int lookups() const { return lookups_; }

 private:
  // The first room list of that scope in list order, as roomNameByScope is defined.
  std::string_view roomNameByWalk(std::int32_t scope) const {
    if (scope <= 0) return {};
    for (DeclCell* cell = tree_.registry.Lists; cell; cell = cell->next) {
      const auto& list = static_cast<const CListDcl&>(*cell->node);
      if (list.roomSection && list.roomListId + 1 == scope) return list.name;
    }
    return {};
  }

  TreeContext& tree_;
  int lookups_ = 0;
};

void reverseInPlace(DeclCell*& list) {
  DeclCell* reversed = nullptr;
  while (list) {
    DeclCell* next = list->next;
    list->next = reversed;
    reversed = list;
    list = next;
  }
  list = reversed;
}

// Each compilation writes its files into a scratch directory of its own.
class RegistryIndexTest : public ::testing::Test {
 protected:
  test::ScratchDirectory scratch;
};

TEST_F(RegistryIndexTest, AgreesWithTheOrderedWalkOnGeneratedScripts) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    auto run = test::compileScript(generatedScript(seed));
    ASSERT_EQ(run->tree().diagnostics().count(Severity::Error), 0) << run->output();
    ASSERT_NE(run->output().find("Duplicated Identifier"), std::string::npos);
    TreeContext& tree = run->tree();
    Agreement agreement(tree);
    agreement.check("after the compilation");

    // The external-flag glue reverses these lists in place at the end of a run.
    for (DeclCell** list : {&tree.registry.Flags, &tree.registry.StringFlags, &tree.registry.FlagArrays,
                            &tree.registry.StringFlagArrays}) {
      reverseInPlace(*list);
    }
    agreement.check("after reversing");

    // Declarations made by a lookup go on the reversed list's head.
    tree.findArray("undeclared9");
    tree.findConversation("nowhere");
    tree.pushDecl(tree.registry.Flags, tree.make<CFlag>("lamp", tree.make<CSkip>(), false, false), 3);
    agreement.check("after later pushes");

    // A declaration renamed on its list is found under its new name only.
    if (tree.registry.Flags->next) {
      static_cast<CNamedNode*>(tree.registry.Flags->next->node)->setName(tree, "renamed");
      agreement.check("after a rename");
      EXPECT_NE(tree.findInList(tree.registry.Flags, "renamed", kAnyRoom), nullptr);
    }
    EXPECT_GT(agreement.lookups(), 1000);
  }
}

// Warning 29 for every earlier local of the same name, and positions that
// count every earlier local, also with many locals in one phrase.
TEST_F(RegistryIndexTest, LocalsCountTheirDuplicatesAndPositions) {
  std::string script = "PHRASE p\n";
  for (int i = 0; i < 90; ++i) script += "  LOCAL v" + std::to_string(i % 30) + "\n";
  script += "  EXIT\nEND PHRASE\n";
  auto run = test::compileScript(script);
  // v0 .. v29 three times each: the second copies warn once, the third twice.
  EXPECT_EQ(run->tree().diagnostics().count(Severity::Warning), 90) << run->output();
  auto* phrase = static_cast<CPhrase*>(run->tree().registry.Phrases->node);
  auto* newest = static_cast<CFlag*>(phrase->locals.localFlags->node);
  EXPECT_STREQ(newest->name, "v29");
  EXPECT_EQ(newest->id, -90);
}

}  // namespace
}  // namespace varn
