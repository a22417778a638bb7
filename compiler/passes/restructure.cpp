// Restructuring of the program tree after simplification: declarations at the
// top level and in sections leave their sequence for a side list, and every
// declared name, the variables of conversations and phrases included, has its
// definition written, in tree order.
#include "compiler/passes/restructure.h"

#include <unordered_set>

#include "compiler/tree/tree.h"

namespace varn {
namespace {

// The kinds a sequence gives up to its side list.
bool isMovedDeclaration(std::int16_t kind) {
  switch (kind) {
    case NodeKind::Const:
    case NodeKind::StringConst:
    case NodeKind::Flag:
    case NodeKind::FlagArray:
    case NodeKind::StringFlag:
    case NodeKind::ExtFlag:
    case NodeKind::UserFunc:
    case NodeKind::StringFlagArray:
    case NodeKind::Object:
    case NodeKind::ExternFlagArray:
    case NodeKind::ListDcl:
    case NodeKind::ExtStringFlag:
    case NodeKind::ExternStringFlagArray: return true;
    default: return false;
  }
}

class Restructurer {
 public:
  explicit Restructurer(DefinitionSink& definitions) : definitions_(definitions) {}

  // previous is the last cell with an item that stayed. An empty cell is
  // passed over without becoming previous, so a declaration moved out after
  // it takes it out of the chain as well; one that nothing follows stays.
  CSequence* walk(CSequence* sequence, CSequence*& sideList) {
    CSequence* start = sequence;
    CSequence* previous = nullptr;
    CSequence* following = nullptr;
    for (CSequence* cell = sequence; cell; cell = following) {
      following = cell->next;
      if (!cell->item) continue;
      auto* node = nodeCast(cell->item);
      if (node && isMovedDeclaration(node->kind)) {
        definitions_.outputDef(*node);
        (previous ? previous->next : start) = following;
        moveToHead(cell, sideList);
        continue;
      }
      if (node) restructureInPlace(*node);
      previous = cell;
    }
    return start;
  }

 private:
  // The cell becomes the head of the side list, the most recently moved first.
  static void moveToHead(CSequence* cell, CSequence*& sideList) {
    cell->next = sideList;
    sideList = cell;
  }

  void restructureInPlace(CNode& node) {
    switch (node.kind) {
      case NodeKind::Conversation: {
        auto& conversation = static_cast<CConversation&>(node);
        defineBlockVariables(conversation.declarations, conversation.locals);
        break;
      }
      case NodeKind::Phrase: {
        auto& phrase = static_cast<CPhrase&>(node);
        defineBlockVariables(phrase.declarations, phrase.locals);
        break;
      }
      case NodeKind::Section: {
        auto& section = static_cast<CSection&>(node);
        // A section is walked once, also if the graph leads to it again.
        if (sections_.insert(&section).second) section.body = walk(section.body, section.movedDeclarations);
        break;
      }
      default: break;
    }
  }

  // The declarations in sequence order, then the local flags and the local
  // string flags (newest first, as the lists hold them); local object
  // references have no definitions. The variables stay in their block.
  void defineBlockVariables(CSequence* declarations, const LocalLists& locals) {
    for (CSequence* cell = declarations; cell; cell = cell->next) {
      if (auto* node = nodeCast(cell->item)) definitions_.outputDef(*node);
    }
    defineLocals(locals.localFlags);
    defineLocals(locals.localStringFlags);
  }

  void defineLocals(const DeclCell* list) {
    for (const DeclCell* cell = list; cell; cell = cell->next) {
      if (cell->node) definitions_.outputDef(*cell->node);
    }
  }

  DefinitionSink& definitions_;
  std::unordered_set<CSection*> sections_;
};

}  // namespace

CSequence* restructure(CSequence* sequence, CSequence*& sideList, DefinitionSink& definitions) {
  return Restructurer(definitions).walk(sequence, sideList);
}

}  // namespace varn
