// Constructors of the expression and condition nodes, and the decoding of
// string literals.
#include "compiler/tree/expressions.h"

#include <cstdint>

#include "compiler/tree/tree_context.h"

namespace varn {

// Turns operands and literal text into expression and condition nodes, and undoes the escape pairs
// of a quoted string. A constructor passes its kind code up to the base class and keeps the
// operand pointers it is given; nodes with computed operands then hand those to nestOver. Event
// names, attribute names and string texts go through storeText, so the node points at stored text
// and not at the caller's view. Strings take the longest path: CString drops the quotes, calls
// decodeStringLiteral, stores the result and only then looks up its number.
std::string decodeStringLiteral(std::string_view inner) {
  std::string text;
  // Every branch below adds one byte for at least one byte read, so the result never outgrows this
  // reservation.
  text.reserve(inner.size());
  for (std::size_t i = 0; i < inner.size(); ++i) {
    const char c = inner[i];
    // A '%', '&' or backslash in last place has no partner; it falls through to the final branch
    // and is kept as it is.
    const bool pairFollows = i + 1 < inner.size();
    if (c == '%' && pairFollows) {
      // "%#" is "%"; "%c" is the byte c + 79 (128 to 191).
      const char code = inner[++i];
      // For example '1' (49) gives byte 128 and 'p' (112) gives 191.
      text += code == '#' ? '%' : static_cast<char>(static_cast<std::uint8_t>(code) + 79);
    } else if (c == '&' && pairFollows) {
      // "&$" is "&"; "&c" is the byte c - 113 taken modulo 256 (192 to 255).
      const char code = inner[++i];
      // Adding 143 equals subtracting 113 modulo 256: '1' (49) gives 192 and 'p' (112) gives 255.
      text += code == '$' ? '&' : static_cast<char>(static_cast<std::uint8_t>(code) + 143);
    } else if (c == ' ' || c == '\n') {
      // A run of blanks and line breaks is its last character, a line break
      // counting as a blank: one blank either way.
      while (i + 1 < inner.size() && (inner[i + 1] == ' ' || inner[i + 1] == '\n')) ++i;
      text += ' ';
    } else if (c == '\\' && pairFollows && inner[i + 1] == '\\') {
      // Steps over the second backslash so that it cannot begin another pair: four in a row give
      // two. A single backslash before any other character stays.
      ++i;
      text += '\\';
    } else {
      text += c;
    }
  }
  return text;
}

CSkip::CSkip(TreeContext& ctx) : CNode(ctx, NodeKind::Skip) {}

CIdent::CIdent(TreeContext& ctx, std::string_view declaredName) : CIdent(ctx, NodeKind::Ident, declaredName) {}

// The public constructor and CSpecialIdent both end here. The room is copied from the context at
// this moment, so an identifier must be built while its own room is the active one; a later change
// of ActiveRoom does not reach it.
CIdent::CIdent(TreeContext& ctx, std::int16_t kindCode, std::string_view declaredName)
    : CNamedNode(ctx, kindCode, declaredName), room(ctx.ActiveRoom) {}

CSpecialIdent::CSpecialIdent(TreeContext& ctx, std::string_view declaredName)
    : CIdent(ctx, NodeKind::SpecialIdent, declaredName) {}

CInteg::CInteg(TreeContext& ctx, std::int32_t number) : CNode(ctx, NodeKind::Integ), value(number) {}

CMul::CMul(TreeContext& ctx, CTreeItem* a, CTreeItem* b) : CNode(ctx, NodeKind::Mul), left(a), right(b) {
  nestOver(ctx, {a, b});
}
CDiv::CDiv(TreeContext& ctx, CTreeItem* a, CTreeItem* b) : CNode(ctx, NodeKind::Div), left(a), right(b) {
  nestOver(ctx, {a, b});
}
CAdd::CAdd(TreeContext& ctx, CTreeItem* a, CTreeItem* b) : CNode(ctx, NodeKind::Add), left(a), right(b) {
  nestOver(ctx, {a, b});
}
// Operand order is kept as passed: 7 - 2 must arrive as a = 7, b = 2, since nothing here could
// tell a swapped pair.
CSub::CSub(TreeContext& ctx, CTreeItem* a, CTreeItem* b) : CNode(ctx, NodeKind::Sub), left(a), right(b) {
  nestOver(ctx, {a, b});
}

CString::CString(TreeContext& ctx, std::string_view literal, bool decode) : CNode(ctx, NodeKind::String) {
  std::string decoded;
  // A literal of fewer than two characters cannot hold both quotes and is decoded as empty text;
  // "a" with its quotes has size 3 and leaves the one character a.
  if (decode) {
    // Without its quotes, the first and the last character.
    const std::string_view inner = literal.size() >= 2 ? literal.substr(1, literal.size() - 2) : std::string_view();
    decoded = decodeStringLiteral(inner);
  } else {
    decoded = literal;
  }
  // The local string ends with the constructor, so the node must keep the stored text instead. Its
  // length is likewise taken from the stored span, not from decoded.
  const std::span<char> stored = storeText(ctx, decoded, kStringTextSize, "String");
  text = stored.data();
  length = static_cast<std::int16_t>(stored.size());
  // textView() reads text and length, so this lookup has to follow both assignments.
  stringId = ctx.findStringNumber(textView());
}

CConcat::CConcat(TreeContext& ctx, CTreeItem* a, CTreeItem* b) : CNode(ctx, NodeKind::Concat), left(a), right(b) {
  nestOver(ctx, {a, b});
}
CAnd::CAnd(TreeContext& ctx, CTreeItem* a, CTreeItem* b) : CNode(ctx, NodeKind::And), left(a), right(b) {
  nestOver(ctx, {a, b});
}
COr::COr(TreeContext& ctx, CTreeItem* a, CTreeItem* b) : CNode(ctx, NodeKind::Or), left(a), right(b) {
  nestOver(ctx, {a, b});
}
CNot::CNot(TreeContext& ctx, CTreeItem* negated) : CNode(ctx, NodeKind::Not), operand(negated) {
  nestOver(ctx, {negated});
}
CEqual::CEqual(TreeContext& ctx, CTreeItem* a, CTreeItem* b) : CNode(ctx, NodeKind::Equal), left(a), right(b) {
  nestOver(ctx, {a, b});
}
CGreater::CGreater(TreeContext& ctx, CTreeItem* a, CTreeItem* b) : CNode(ctx, NodeKind::Greater), left(a), right(b) {
  nestOver(ctx, {a, b});
}
CLess::CLess(TreeContext& ctx, CTreeItem* a, CTreeItem* b) : CNode(ctx, NodeKind::Less), left(a), right(b) {
  nestOver(ctx, {a, b});
}

// The whole sequence goes to nestOver as one item beside the tested value, not value by value.
CIn::CIn(TreeContext& ctx, CTreeItem* tested, CSequence* values)
    : CNode(ctx, NodeKind::In), value(tested), set(values) {
  nestOver(ctx, {tested, values});
}

// The bounds are neither compared nor swapped here, so a range written as 9 to 2 keeps low 9 and
// high 2.
CRange::CRange(TreeContext& ctx, CTreeItem* lower, CTreeItem* upper)
    : CNode(ctx, NodeKind::Range), low(lower), high(upper) {
  nestOver(ctx, {lower, upper});
}

// Only the index is passed to nestOver. The array is a declaration node, which is shared by its
// other uses and is not an operand of this element.
CSlice::CSlice(TreeContext& ctx, CNode* declaration, CTreeItem* element)
    : CNode(ctx, NodeKind::Slice), array(declaration), index(element) {
  nestOver(ctx, {element});
}

CStringSlice::CStringSlice(TreeContext& ctx, CNode* declaration, CTreeItem* element)
    : CNode(ctx, NodeKind::StringSlice), array(declaration), index(element) {
  nestOver(ctx, {element});
}

CEvent::CEvent(TreeContext& ctx, std::string_view eventName) : CNode(ctx, NodeKind::Event), expression(nullptr) {
  name = storeText(ctx, eventName, kLongNameSize, "Event name").data();
}

// The name is an empty literal, not null, so a non-null expression is what marks the computed
// form.
CEvent::CEvent(TreeContext& ctx, CTreeItem* computed) : CNode(ctx, NodeKind::Event), name(""), expression(computed) {
  nestOver(ctx, {computed});
}

CGetAttribute::CGetAttribute(TreeContext& ctx, CTreeItem* target, std::string_view attributeName)
    : CNode(ctx, NodeKind::GetAttribute), object(target) {
  nestOver(ctx, {target});
  attribute = storeText(ctx, attributeName, kNameSize, "Attribute name").data();
}

CHasAttribute::CHasAttribute(TreeContext& ctx, CTreeItem* target, std::string_view attributeName)
    : CNode(ctx, NodeKind::HasAttribute), object(target) {
  nestOver(ctx, {target});
  attribute = storeText(ctx, attributeName, kNameSize, "Attribute name").data();
}

CRef::CRef(TreeContext& ctx, CTreeItem* referenced) : CNode(ctx, NodeKind::Ref), target(referenced) {
  nestOver(ctx, {referenced});
}

CIs::CIs(TreeContext& ctx, CTreeItem* tested, std::int32_t type)
    : CNode(ctx, NodeKind::Is), operand(tested), testType(type) {
  nestOver(ctx, {tested});
}

// Unlike the integer room of a CIdent, room is here a node that yields the room.
CRoomGetAttribute::CRoomGetAttribute(TreeContext& ctx, CTreeItem* selector, std::string_view attributeName)
    : CNode(ctx, NodeKind::RoomGetAttribute), room(selector) {
  nestOver(ctx, {selector});
  attribute = storeText(ctx, attributeName, kNameSize, "Attribute name").data();
}

CEvaluateRoomName::CEvaluateRoomName(TreeContext& ctx, CTreeItem* value)
    : CNode(ctx, NodeKind::EvaluateRoomName), operand(value) {
  nestOver(ctx, {value});
}

}  // namespace varn
