// Slot 4, generate, for expressions, conditions and list operations: leaves
// (identifiers, numbers, strings, events), operators with their operands, and
// the list statements and queries.

#include "compiler/output/code_generator.h"
#include "compiler/tree/tree.h"

namespace varn {

void CSkip::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.end();
}

// An identifier no pass resolved (a place read as it stands) carries no
// number: the game cannot tell which name it was, so the author is told.
void CIdent::generate(CodeGenerator& g) {
  g.reportAt(*this, Severity::Warning, "Identifier %s is not resolved; the compiled script does not name it", {name});
  g.head(*this, NodeKind::Ident);
  g.end();
}

// An attribute of the room a room condition tests: written by name.
void CSpecialIdent::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.text(*this, name);
  g.end();
}

void CInteg::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.rawLong(value);
}

// A string with a number in the string table is written as that number;
// any other as its length + 1 and its scrambled bytes.
void CString::generate(CodeGenerator& g) {
  if (stringId != -1) {
    g.head(*this, SerialKind::StringRef);
    g.number(*this, stringId);
    g.end();
    return;
  }
  // The text itself stays readable; every write scrambles a copy, so the
  // node written twice yields the same bytes.
  g.head(*this, kind);
  g.word(length + 1);
  g.rawScrambled(textView());
  scrambled = 1;
}

namespace {

template <class Binary>
void generateBinary(CodeGenerator& g, Binary& node) {
  g.head(node, node.kind);
  g.children({node.left, node.right});
}

}  // namespace

void CMul::generate(CodeGenerator& g) { generateBinary(g, *this); }
void CDiv::generate(CodeGenerator& g) { generateBinary(g, *this); }
void CAdd::generate(CodeGenerator& g) { generateBinary(g, *this); }
void CSub::generate(CodeGenerator& g) { generateBinary(g, *this); }
void CConcat::generate(CodeGenerator& g) { generateBinary(g, *this); }
void CAnd::generate(CodeGenerator& g) { generateBinary(g, *this); }
void COr::generate(CodeGenerator& g) { generateBinary(g, *this); }
void CEqual::generate(CodeGenerator& g) { generateBinary(g, *this); }
void CGreater::generate(CodeGenerator& g) { generateBinary(g, *this); }
void CLess::generate(CodeGenerator& g) { generateBinary(g, *this); }

void CNot::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.children({operand});
}

void CEvaluateRoomName::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.children({operand});
}

void CIn::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.children({value, set});
}

void CRange::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.children({low, high});
}

void CSlice::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.children({array, index});
}

void CStringSlice::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.children({array, index});
}

// A named event (or one given as a string) is written by name; names in
// double quotes go to the debugger's event list. A computed event has its
// expression as its child.
void CEvent::generate(CodeGenerator& g) {
  g.head(*this, kind);
  std::string_view written;
  if (!expression) {
    written = name;
  } else if (auto* text = dynamic_cast<CString*>(expression)) {
    written = text->textView();
  } else {
    g.children({expression});
    return;
  }
  g.text(*this, written);
  g.end();
  if (!written.empty() && written.front() == '"') g.noteEvent(written);
}

void CGetAttribute::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.text(*this, attribute);
  g.children({object});
}

void CHasAttribute::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.text(*this, attribute);
  g.children({object});
}

void CRoomGetAttribute::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.text(*this, attribute);
  g.children({room});
}

void CRef::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.children({target});
}

void CIs::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.number(*this, testType);
  g.children({operand});
}

// --- lists ---

void CListReplace::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.number(*this, all);
  g.children({list, oldItem, newItem});
}

void CListIter::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.number(*this, iterMode);
  g.children({list, callee});
}

void CListSet::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.children({list, element, position});
}

void CListAdd::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.number(*this, addMode);
  if (position) {
    g.children({list, element, position});
  } else {
    g.children({list, element});
  }
}

void CListDelete::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.number(*this, deleteMode);
  if (operand) {
    g.children({list, operand});
  } else {
    g.children({list});
  }
}

void CListGet::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.children({list, position});
}

void CListGetIndex::generate(CodeGenerator& g) {
  g.head(*this, kind);
  g.children({list, element});
}

namespace {

template <class ListQuery>
void generateListQuery(CodeGenerator& g, ListQuery& node) {
  g.head(node, node.kind);
  g.children({node.list});
}

}  // namespace

void CListRewind::generate(CodeGenerator& g) { generateListQuery(g, *this); }
void CListEnd::generate(CodeGenerator& g) { generateListQuery(g, *this); }
void CListGetNext::generate(CodeGenerator& g) { generateListQuery(g, *this); }
void CListCheckNext::generate(CodeGenerator& g) { generateListQuery(g, *this); }
void CListGetCount::generate(CodeGenerator& g) { generateListQuery(g, *this); }
void CListClear::generate(CodeGenerator& g) { generateListQuery(g, *this); }

}  // namespace varn
