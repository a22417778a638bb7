// The external-flag glue: extern lines in the definitions header (most
// recent declaration first), then the two copy functions in declaration
// order. Every C++ text from the script is decoded before it is written, so
// "%", "&" and bytes 128..255 reach the game build as written.
#include "compiler/output/external_glue.h"

#include "compiler/output/output_file.h"
#include "compiler/output/text_decoding.h"
#include "compiler/output/text_format.h"
#include "compiler/tree/tree.h"

namespace varn {
namespace {

// Writes the C++ text that copies external flags out of the game's variables and back again. One
// pass over the four registry lists writes the extern lines and finds out whether there are
// external arrays; the init and restore functions are then written from the same lists, and that
// finding decides whether they declare a loop index. The lists are shared state: the init step
// reverses them in place, so it has to run after the header lines and before the restore step. SET
// templates are expanded by a small formatter of their own, with a matching checker for their
// conversions.
constexpr const char* kIndexDeclaration = "  int ___VARN_Array_Index___;\n";
constexpr const char* kLoopLine =
    "\n  for(___VARN_Array_Index___ = 0; ___VARN_Array_Index___<%i; ___VARN_Array_Index___++)\n";

// A null text is decoded as an empty one, so callers may pass an unset field. The result is a
// temporary string: its c_str() is good until the end of the full expression, which covers the
// printfText call it is passed to.
std::string decoded(const char* text) { return decodeScriptText(text ? text : "").text; }

// Relinks the cells in place, without allocating, and moves the caller's head pointer: A, B, C
// becomes C, B, A. An empty list stays null. A second call would undo the first.
void reverse(DeclCell*& list) {
  DeclCell* reversed = nullptr;
  while (list) {
    DeclCell* next = list->next;
    list->next = reversed;
    reversed = list;
    list = next;
  }
  list = reversed;
}

// Both bounds are inclusive: 0..9 gives 10 elements and -1..1 gives 3.
template <class Array>
int elementCount(const Array& array) {
  return array.upperBound - array.lowerBound + 1;
}

// The header lines of one external flag or string flag.
template <class External>
void writeExternLine(OutputFile& header, const External& flag, const char* declaration) {
  // An include text takes precedence and is written as a line of its own. Otherwise the GET text
  // serves as the declared name, but not for a flag that has a SET text or a SET call.
  if (flag.includeText) {
    header.text(decoded(flag.includeText) + "\n");
  } else if (!flag.setText && !flag.setCall) {
    header.text(printfText(declaration, decoded(flag.getText).c_str()));
  }
}

// Steps into the header; true when an array line was written.
bool writeHeaderLines(TreeContext& tree, OutputFile* header) {
  // The lists also hold other kinds of declaration, so the kind is tested before each static_cast.
  DeclarationRegistry& registry = tree.registry;
  bool arrays = false;
  for (DeclCell* cell = registry.Flags; cell; cell = cell->next) {
    if (cell->node->kind != NodeKind::ExtFlag) continue;
    if (header) writeExternLine(*header, *static_cast<CExtFlag*>(cell->node), "extern int %s;\n");
  }
  for (DeclCell* cell = registry.StringFlags; cell; cell = cell->next) {
    if (cell->node->kind != NodeKind::ExtStringFlag) continue;
    if (header) writeExternLine(*header, *static_cast<CExtStringFlag*>(cell->node), "extern char %s[256];\n");
  }
  // Records that an array exists even when there is no header, because the caller needs the answer
  // either way. The heading is written once, before the first array of either kind.
  auto arrayLine = [&](const std::string& line) {
    if (!arrays && header) header->text("\n//External Arrays:\n");
    arrays = true;
    if (header) header->text(line);
  };
  for (DeclCell* cell = registry.FlagArrays; cell; cell = cell->next) {
    if (cell->node->kind != NodeKind::ExternFlagArray) continue;
    auto* array = static_cast<CExternFlagArray*>(cell->node);
    arrayLine(printfText("extern int %s[%i];\n", array->definitionName(tree), elementCount(*array)));
  }
  for (DeclCell* cell = registry.StringFlagArrays; cell; cell = cell->next) {
    if (cell->node->kind != NodeKind::ExternStringFlagArray) continue;
    auto* array = static_cast<CExternStringFlagArray*>(cell->node);
    arrayLine(printfText("extern char *%s[%i];\n", array->definitionName(tree), elementCount(*array)));
  }
  return arrays;
}

void writeInit(TreeContext& tree, std::ostream& out, bool arrays) {
  DeclarationRegistry& registry = tree.registry;
  out << "\nvoid InitExternalFlagsA()\n"
      << "{\n";
  // The result comes from the same lists and kind tests as the loops below, so the index is
  // declared exactly when a loop uses it.
  if (arrays) out << kIndexDeclaration;
  // Each list is reversed just before its walk and stays that way for the restore function.
  reverse(registry.Flags);
  for (DeclCell* cell = registry.Flags; cell; cell = cell->next) {
    if (cell->node->kind != NodeKind::ExtFlag) continue;
    auto* flag = static_cast<CExtFlag*>(cell->node);
    // A flag with a GET call gets no copy line here.
    if (flag->getCall) continue;
    out << printfText("  Flag(%s_) = %s;\n", flag->definitionName(tree), decoded(flag->getText).c_str());
  }
  reverse(registry.StringFlags);
  for (DeclCell* cell = registry.StringFlags; cell; cell = cell->next) {
    if (cell->node->kind != NodeKind::ExtStringFlag) continue;
    auto* flag = static_cast<CExtStringFlag*>(cell->node);
    if (flag->getCall) continue;
    out << printfText("  strcpy(StringFlag(%s_), %s);\n", flag->definitionName(tree), decoded(flag->getText).c_str());
  }
  reverse(registry.FlagArrays);
  for (DeclCell* cell = registry.FlagArrays; cell; cell = cell->next) {
    if (cell->node->kind != NodeKind::ExternFlagArray) continue;
    auto* array = static_cast<CExternFlagArray*>(cell->node);
    const char* name = array->definitionName(tree);
    // The loop runs from 0 whatever the lower bound is: bounds 5..7 give a limit of 3, and the
    // index is an offset from the first element on both sides of the copy.
    out << printfText(kLoopLine, elementCount(*array));
    out << printfText("    Flag(%s_+___VARN_Array_Index___) = %s[___VARN_Array_Index___];\n", name, name);
  }
  reverse(registry.StringFlagArrays);
  for (DeclCell* cell = registry.StringFlagArrays; cell; cell = cell->next) {
    if (cell->node->kind != NodeKind::ExternStringFlagArray) continue;
    auto* array = static_cast<CExternStringFlagArray*>(cell->node);
    const char* name = array->definitionName(tree);
    out << printfText(kLoopLine, elementCount(*array));
    out << printfText("    strcpy(StringFlag(%s_+___VARN_Array_Index___), %s[___VARN_Array_Index___]);\n", name, name);
  }
  out << "}\n";
}

// The lists are in declaration order by now.
void writeRestore(TreeContext& tree, std::ostream& out, bool arrays) {
  DeclarationRegistry& registry = tree.registry;
  out << "\nvoid RestoreExternalFlagsA()\n"
      << "{\n";
  if (arrays) out << kIndexDeclaration;
  for (DeclCell* cell = registry.Flags; cell; cell = cell->next) {
    if (cell->node->kind != NodeKind::ExtFlag) continue;
    auto* flag = static_cast<CExtFlag*>(cell->node);
    if (flag->setCall) continue;
    // The same expression serves as the argument of a SET template or as the source of a plain
    // assignment.
    const std::string copy = printfText("Flag(%s_)", flag->definitionName(tree));
    if (flag->setText) {
      // The expanded template is the whole statement apart from indent and semicolon. With
      // definition name hp, "SetHp(%s)" becomes "SetHp(Flag(hp_));".
      out << "  " << expandSetText(decoded(flag->setText), copy) << ";\n";
    } else {
      out << printfText("  %s = %s;\n", decoded(flag->getText).c_str(), copy.c_str());
    }
  }
  for (DeclCell* cell = registry.StringFlags; cell; cell = cell->next) {
    if (cell->node->kind != NodeKind::ExtStringFlag) continue;
    auto* flag = static_cast<CExtStringFlag*>(cell->node);
    if (flag->setCall) continue;
    const std::string copy = printfText("StringFlag(%s_)", flag->definitionName(tree));
    if (flag->setText) {
      // No strcpy is added here; the template itself has to do the copying.
      out << "  " << expandSetText(decoded(flag->setText), copy) << ";\n";
    } else {
      out << printfText("  strcpy(%s, %s);\n", decoded(flag->getText).c_str(), copy.c_str());
    }
  }
  for (DeclCell* cell = registry.FlagArrays; cell; cell = cell->next) {
    if (cell->node->kind != NodeKind::ExternFlagArray) continue;
    auto* array = static_cast<CExternFlagArray*>(cell->node);
    const char* name = array->definitionName(tree);
    out << printfText(kLoopLine, elementCount(*array));
    out << printfText("    %s[___VARN_Array_Index___] = Flag(%s_+___VARN_Array_Index___);\n", name, name);
  }
  for (DeclCell* cell = registry.StringFlagArrays; cell; cell = cell->next) {
    if (cell->node->kind != NodeKind::ExternStringFlagArray) continue;
    auto* array = static_cast<CExternStringFlagArray*>(cell->node);
    const char* name = array->definitionName(tree);
    out << printfText(kLoopLine, elementCount(*array));
    out << printfText("    strcpy(%s[___VARN_Array_Index___], StringFlag(%s_+___VARN_Array_Index___));\n", name, name);
  }
  out << "}\n";
}

}  // namespace

std::string badSetConversion(std::string_view setText) {
  bool flagSeen = false;
  for (std::size_t i = 0; i < setText.size(); ++i) {
    if (setText[i] != '%') continue;
    // A lone percent sign at the end has no character after it, so it is returned by itself.
    if (i + 1 == setText.size()) return "%";
    // Stepping over the second character keeps "%%s" from being read as a "%s" conversion.
    const char next = setText[++i];
    if (next == '%') continue;
    // One "%s" is accepted: "f(%s, %s)" returns "%s" for the second one, and "f(%d)" returns "%d".
    if (next == 's' && !flagSeen) {
      flagSeen = true;
      continue;
    }
    // The braces build a string of these two characters; parentheses would select the
    // count-and-character constructor.
    return std::string{'%', next};
  }
  return {};
}

std::string expandSetText(std::string_view setText, std::string_view flag) {
  std::string out;
  for (std::size_t i = 0; i < setText.size(); ++i) {
    // A percent sign before any other character, or at the very end, fails this test and is copied
    // as it stands.
    if (setText[i] == '%' && i + 1 < setText.size() && (setText[i + 1] == '%' || setText[i + 1] == 's')) {
      if (setText[++i] == 's') {
        // The inserted text is not scanned again, so percent signs inside it survive. Every "%s"
        // is replaced, not just the first.
        out += flag;
      } else {
        out += '%';
      }
      continue;
    }
    out += setText[i];
  }
  return out;
}

void writeExternalGlue(TreeContext& tree, std::ostream& userFunctions, OutputFile* header) {
  userFunctions << "\n//Warning!!! All variables mentioned here should be declared somewhere.\n";
  // Called even without a header, since its result shapes both functions.
  const bool arrays = writeHeaderLines(tree, header);
  writeInit(tree, userFunctions, arrays);
  writeRestore(tree, userFunctions, arrays);
}

}  // namespace varn
