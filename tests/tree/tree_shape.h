// A compact one-line picture of a subtree for the tests: class name and
// fields in declaration order, children nested, so that an expected tree can
// be written as one string. Examples:
//   CAssing(CIdent x, CSub(CIdent x, CInteg 2))
//   CCall(CIdent f, [CInteg 1, <Leave>], 1)
//   CIf(<TRUE>, [<Exit>], [])
// Plain statement nodes print as <display name>; sequences as [a, b]; a null
// item as -. Declarations print as their class and name only (CFlagArray a),
// identifiers and named events as class and name, integers and strings as
// class and value (CString "text", the text between the quotes as stored).
#pragma once

#include <string>

namespace varn {

class CTreeItem;

std::string treeShape(const CTreeItem* item);

}  // namespace varn
