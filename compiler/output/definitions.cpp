// OutputDef by kind. The definitions header receives "#define" lines for the
// global names; "DEBUG.INC" receives "ROOM %i " and the declaration's line.

#include "compiler/output/definitions.h"

#include <charconv>
#include <string_view>

#include "compiler/tree/tree.h"

namespace varn {
namespace {

// The lines are put together piece by piece straight into the file: one
// printf-style formatting per line into a temporary string cost more than
// everything else the definitions do.
void putPart(OutputFile& file, std::string_view text) { file.text(text); }
void putPart(OutputFile& file, long long number) {
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
  file.text(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}
template <class... Parts>
void put(OutputFile& file, const Parts&... parts) {
  (putPart(file, parts), ...);
}

// " Internal %i" (a phrase's) or " Internal Conv %i" (a conversation's) for an
// owned flag, then the line break.
void putOwnerSuffix(OutputFile& file, const CNode* owner) {
  if (auto* phrase = dynamic_cast<const CPhrase*>(owner)) return put(file, " Internal ", phrase->id, "\n");
  if (auto* conversation = dynamic_cast<const CConversation*>(owner)) {
    return put(file, " Internal Conv ", conversation->id, "\n");
  }
  put(file, "\n");
}

// A text that would break its "#define" line between double quotes: the
// string constant is then defined commented out.
bool breaksQuotedDefine(std::string_view text) {
  return text.find('\\') != std::string_view::npos || text.find('"') != std::string_view::npos;
}

}  // namespace

void Definitions::outputDef(CNode& declaration) {
  auto room = [this](std::int32_t number) { put(debug_, "ROOM ", number, " "); };

  switch (declaration.kind) {
    case NodeKind::Const: {
      auto& node = static_cast<CConst&>(declaration);
      auto* integer = dynamic_cast<CInteg*>(node.value);
      // A value that did not fold to a number has no number to show: the
      // debugger's line says 0, and the header gets no line.
      const std::int32_t value = integer ? integer->value : 0;
      if (integer) put(header_, "#define ", node.definitionName(tree_), "_ ", value, " //Const\n");
      room(node.room);
      put(debug_, "Const ", value, " \"", node.name, "\"\n");
      return;
    }
    case NodeKind::StringConst: {
      auto& node = static_cast<CStringConst&>(declaration);
      if (auto* text = dynamic_cast<CString*>(node.value)) {
        // The line shows the text up to its first zero byte, as a C string.
        const std::string_view view = text->textView();
        put(header_, breaksQuotedDefine(view) ? "//" : "", "#define ", node.definitionName(tree_), "_ \"",
            view.substr(0, view.find('\0')), "\" //StringConst\n");
      }
      return;
    }
    case NodeKind::Flag: {
      auto& node = static_cast<CFlag&>(declaration);
      if (!node.owner) put(header_, "#define ", node.definitionName(tree_), "_ ", node.id, " //Flag\n");
      room(node.room);
      put(debug_, "Flag ", node.id, " \"", node.name, "\"");
      putOwnerSuffix(debug_, node.owner);
      return;
    }
    case NodeKind::StringFlag: {
      auto& node = static_cast<CStringFlag&>(declaration);
      if (!node.owner) put(header_, "#define ", node.definitionName(tree_), "_ ", node.id, " //StringFlag\n");
      room(node.room);
      put(debug_, "StringFlag ", node.id, " \"", node.name, "\"");
      putOwnerSuffix(debug_, node.owner);
      return;
    }
    case NodeKind::FlagArray: {
      auto& node = static_cast<CFlagArray&>(declaration);
      put(header_, "#define ", node.definitionName(tree_), "_ ", node.id, " //FlagArray\n");
      room(node.room);
      put(debug_, "FlagArray ", node.id, " ", node.upperBound, " ", node.lowerBound, " \"", node.name, "\"\n");
      return;
    }
    case NodeKind::StringFlagArray: {
      auto& node = static_cast<CStringFlagArray&>(declaration);
      put(header_, "#define ", node.definitionName(tree_), "_ ", node.id, " //StringFlagArray\n");
      room(node.room);
      put(debug_, "StringFlagArray ", node.id, " ", node.upperBound, " ", node.lowerBound, " \"", node.name, "\"\n");
      return;
    }
    case NodeKind::ExternFlagArray: {
      auto& node = static_cast<CExternFlagArray&>(declaration);
      put(header_, "#define ", node.definitionName(tree_), "_ ", node.id, " //ExternFlagArray\n");
      room(node.room);
      put(debug_, "FlagArray ", node.id, " ", node.upperBound, " ", node.lowerBound, " \"", node.name, "\"\n");
      return;
    }
    case NodeKind::ExternStringFlagArray: {
      auto& node = static_cast<CExternStringFlagArray&>(declaration);
      put(header_, "#define ", node.definitionName(tree_), "_ ", node.id, " //ExternStringFlagArray\n");
      room(node.room);
      put(debug_, "StringFlagArray ", node.id, " ", node.upperBound, " ", node.lowerBound, " \"", node.name, "\"\n");
      return;
    }
    case NodeKind::ExtFlag: {
      auto& node = static_cast<CExtFlag&>(declaration);
      put(header_, "#define ", node.definitionName(tree_), "_ ", node.id, " //ExternFlag\n");
      room(node.room);
      put(debug_, "Flag ", node.id, " \"", node.name, "\"\n");
      return;
    }
    case NodeKind::ExtStringFlag: {
      auto& node = static_cast<CExtStringFlag&>(declaration);
      put(header_, "#define ", node.definitionName(tree_), "_ ", node.id, " //ExternStringFlag\n");
      room(node.room);
      put(debug_, "StringFlag ", node.id, " \"", node.name, "\"\n");
      return;
    }
    case NodeKind::UserFunc: return userFunction(declaration);
    case NodeKind::Object: {
      auto& node = static_cast<CObject&>(declaration);
      put(header_, "#define ", node.name, "_ ", node.id, " //Object\n");
      room(node.room);
      put(debug_, "Object ", node.id, " \"", node.name, "\"\n");
      return;
    }
    case NodeKind::ObjectRef: {
      auto& node = static_cast<CObjectRef&>(declaration);
      put(header_, "#define ", node.name, "_ ", node.id, " //ObjectRef\n");
      return;
    }
    case NodeKind::ListDcl: {
      auto& node = static_cast<CListDcl&>(declaration);
      if (node.roomSection) return;
      room(node.room);
      put(debug_, "List ", node.id, " \"", node.name, "\"\n");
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
  put(header_, "#define ", label, "_ ", node.id, " //UserFunc\n");
}

}  // namespace varn
