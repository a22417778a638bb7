// OutputDef by kind. The definitions header receives "#define" lines for the
// global names; "DEBUG.INC" receives "ROOM %i " and the declaration's line.

#include "compiler/output/definitions.h"

#include <string_view>

#include "compiler/output/text_format.h"
#include "compiler/tree/tree.h"

namespace varn {
namespace {

// " Internal %i" (a phrase's) or " Internal Conv %i" (a conversation's) for an
// owned flag, then the line break.
std::string ownerSuffix(const CNode* owner) {
  if (auto* phrase = dynamic_cast<const CPhrase*>(owner)) return printfText(" Internal %i\n", phrase->id);
  if (auto* conversation = dynamic_cast<const CConversation*>(owner)) {
    return printfText(" Internal Conv %i\n", conversation->id);
  }
  return "\n";
}

// A text that would break its "#define" line between double quotes: the
// string constant is then defined commented out.
bool breaksQuotedDefine(std::string_view text) {
  return text.find('\\') != std::string_view::npos || text.find('"') != std::string_view::npos;
}

}  // namespace

void Definitions::outputDef(CNode& declaration) {
  auto room = [this](std::int32_t number) { debug_.text(printfText("ROOM %i ", number)); };

  switch (declaration.kind) {
    case NodeKind::Const: {
      auto& node = static_cast<CConst&>(declaration);
      auto* integer = dynamic_cast<CInteg*>(node.value);
      // A value that did not fold to a number has no number to show: the
      // debugger's line says 0, and the header gets no line.
      const std::int32_t value = integer ? integer->value : 0;
      if (integer) header_.text(printfText("#define %s_ %i //Const\n", node.definitionName(tree_), value));
      room(node.room);
      debug_.text(printfText("Const %i \"%s\"\n", value, node.name));
      return;
    }
    case NodeKind::StringConst: {
      auto& node = static_cast<CStringConst&>(declaration);
      if (auto* text = dynamic_cast<CString*>(node.value)) {
        const std::string view(text->textView());
        header_.text(printfText("%s#define %s_ \"%s\" //StringConst\n", breaksQuotedDefine(view) ? "//" : "",
                                node.definitionName(tree_), view.c_str()));
      }
      return;
    }
    case NodeKind::Flag: {
      auto& node = static_cast<CFlag&>(declaration);
      if (!node.owner) header_.text(printfText("#define %s_ %i //Flag\n", node.definitionName(tree_), node.id));
      room(node.room);
      debug_.text(printfText("Flag %i \"%s\"", node.id, node.name) + ownerSuffix(node.owner));
      return;
    }
    case NodeKind::StringFlag: {
      auto& node = static_cast<CStringFlag&>(declaration);
      if (!node.owner) {
        header_.text(printfText("#define %s_ %i //StringFlag\n", node.definitionName(tree_), node.id));
      }
      room(node.room);
      debug_.text(printfText("StringFlag %i \"%s\"", node.id, node.name) + ownerSuffix(node.owner));
      return;
    }
    case NodeKind::FlagArray: {
      auto& node = static_cast<CFlagArray&>(declaration);
      header_.text(printfText("#define %s_ %i //FlagArray\n", node.definitionName(tree_), node.id));
      room(node.room);
      debug_.text(printfText("FlagArray %i %i %i \"%s\"\n", node.id, node.upperBound, node.lowerBound, node.name));
      return;
    }
    case NodeKind::StringFlagArray: {
      auto& node = static_cast<CStringFlagArray&>(declaration);
      header_.text(printfText("#define %s_ %i //StringFlagArray\n", node.definitionName(tree_), node.id));
      room(node.room);
      debug_.text(
          printfText("StringFlagArray %i %i %i \"%s\"\n", node.id, node.upperBound, node.lowerBound, node.name));
      return;
    }
    case NodeKind::ExternFlagArray: {
      auto& node = static_cast<CExternFlagArray&>(declaration);
      header_.text(printfText("#define %s_ %i //ExternFlagArray\n", node.definitionName(tree_), node.id));
      room(node.room);
      debug_.text(printfText("FlagArray %i %i %i \"%s\"\n", node.id, node.upperBound, node.lowerBound, node.name));
      return;
    }
    case NodeKind::ExternStringFlagArray: {
      auto& node = static_cast<CExternStringFlagArray&>(declaration);
      header_.text(printfText("#define %s_ %i //ExternStringFlagArray\n", node.definitionName(tree_), node.id));
      room(node.room);
      debug_.text(
          printfText("StringFlagArray %i %i %i \"%s\"\n", node.id, node.upperBound, node.lowerBound, node.name));
      return;
    }
    case NodeKind::ExtFlag: {
      auto& node = static_cast<CExtFlag&>(declaration);
      header_.text(printfText("#define %s_ %i //ExternFlag\n", node.definitionName(tree_), node.id));
      room(node.room);
      debug_.text(printfText("Flag %i \"%s\"\n", node.id, node.name));
      return;
    }
    case NodeKind::ExtStringFlag: {
      auto& node = static_cast<CExtStringFlag&>(declaration);
      header_.text(printfText("#define %s_ %i //ExternStringFlag\n", node.definitionName(tree_), node.id));
      room(node.room);
      debug_.text(printfText("StringFlag %i \"%s\"\n", node.id, node.name));
      return;
    }
    case NodeKind::UserFunc: return userFunction(declaration);
    case NodeKind::Object: {
      auto& node = static_cast<CObject&>(declaration);
      header_.text(printfText("#define %s_ %i //Object\n", node.name, node.id));
      room(node.room);
      debug_.text(printfText("Object %i \"%s\"\n", node.id, node.name));
      return;
    }
    case NodeKind::ObjectRef: {
      auto& node = static_cast<CObjectRef&>(declaration);
      header_.text(printfText("#define %s_ %i //ObjectRef\n", node.name, node.id));
      return;
    }
    case NodeKind::ListDcl: {
      auto& node = static_cast<CListDcl&>(declaration);
      if (node.roomSection) return;
      room(node.room);
      debug_.text(printfText("List %i \"%s\"\n", node.id, node.name));
      return;
    }
    default: return;
  }
}

// A user function is defined under the name its case label in "UserFunc.Inc"
// uses: inside an object that is the name after "box::", which is also the
// only form a C++ macro name can take. Two functions of one label would give
// the dispatcher two equal case labels, which the game build rejects.
void Definitions::userFunction(CNode& declaration) {
  auto& node = static_cast<CUserFunc&>(declaration);
  const std::string_view qualified = node.name;
  const std::size_t scope = qualified.rfind("::");
  const std::string label(scope == std::string_view::npos ? qualified : qualified.substr(scope + 2));
  const auto [known, added] = userFunctionLabels_.emplace(label, std::string(qualified));
  // The same qualified name twice is a duplicate declaration, already reported.
  if (!added && known->second != qualified) {
    tree_.diagnostics().reportFormatAt(node.position(), Severity::Warning,
                                       "User functions %s and %s share the case label %s_ in \"UserFunc.Inc\"",
                                       {known->second, qualified, label});
  }
  header_.text(printfText("#define %s_ %i //UserFunc\n", label.c_str(), node.id));
}

}  // namespace varn
