// Constructors of the block nodes.
#include "compiler/tree/blocks.h"

#include "compiler/tree/tree_context.h"

namespace varn {

// The block stores the pointer it is given, not a copy, so later changes to that sequence show up
// in the block.
CInitial::CInitial(TreeContext& ctx, CSequence* bodyPart) : CNode(ctx, NodeKind::Initial), body(bodyPart) {}

CError::CError(TreeContext& ctx, CSequence* bodyPart) : CNode(ctx, NodeKind::Error), body(bodyPart) {}

// movedDeclarations and roomScope are not parameters: they start as null and 0 from the class
// definition.
CSection::CSection(TreeContext& ctx, CSequence* checkPart, CSequence* bodyPart, std::string_view declaredName)
    : CNamedNode(ctx, NodeKind::Section, declaredName), check(checkPart), body(bodyPart) {}

// The constructor does not check elseItems. For an IF without ELSE the caller passes an empty
// sequence, since elsePart must not be null.
CIf::CIf(TreeContext& ctx, CTreeItem* test, CSequence* thenItems, CSequence* elseItems)
    : CNode(ctx, NodeKind::If), condition(test), thenPart(thenItems), elsePart(elseItems) {}

CSwitch::CSwitch(TreeContext& ctx, CTreeItem* value, CSequence* whenClauses, CSequence* elseItems)
    : CNode(ctx, NodeKind::Switch), selector(value), cases(whenClauses), elsePart(elseItems) {}

CWhen::CWhen(TreeContext& ctx, CSequence* rangeItems, CSequence* bodyPart)
    : CNode(ctx, NodeKind::When), values(rangeItems), body(bodyPart) {}

// Null is accepted for loopVariable and start.
CFor::CFor(TreeContext& ctx, CNode* loopVariable, CTreeItem* start, CTreeItem* test, CSequence* stepItems,
           CSequence* bodyPart)
    : CNode(ctx, NodeKind::For),
      variable(loopVariable),
      initialValue(start),
      condition(test),
      step(stepItems),
      body(bodyPart) {}

}  // namespace varn
