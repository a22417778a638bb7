// The tree builder: the grammar's action hooks, filled in. Each hook reads the
// items of its rule, builds nodes in the tree context, registers and numbers
// declarations, and sets the rule's result. Hooks for program structure and
// declarations live in declaration_actions.cpp, those for statements,
// conditions and expressions in statement_actions.cpp.
#pragma once

#include "compiler/frontend/grammar_actions.h"
#include "compiler/frontend/user_func_file.h"
#include "compiler/tree/tree_context.h"

namespace varn {

class TreeBuilder final : public GrammarActions {
 public:
  explicit TreeBuilder(TreeContext& tree) : tree_(tree) {}

  // ------------------------------------------------------------------
  // Program structure and declarations (declaration_actions.cpp)
  // ------------------------------------------------------------------

  // The lexer leaves the name and parameter count of the user function it has
  // just copied in the front end's "UserFunc.Inc" writer; the driver hands it
  // over once the front end exists.
  void setUserFunctions(const UserFuncFile* file) { userFunctions_ = file; }

  // program, its blocks and rooms. The hooks left out (the heads of the
  // blocks, the room's members, the END of a room) build nothing.
  void programDeclaration(RuleItems& rule) override;
  void program(RuleItems& rule) override;
  void topDeclaration(RuleItems& rule) override;
  void userFunction(RuleItems& rule) override;
  void initialBlock(RuleItems& rule) override;
  void errorBlock(RuleItems& rule) override;
  void roomName(RuleItems& rule) override;
  void roomInitialStatement(RuleItems& rule) override;
  void roomDeclaration(RuleItems& rule) override;

  // declarations
  void declaration(RuleItems& rule) override;
  void phraseOrChoice(RuleItems& rule) override;
  void sectionDeclaration(RuleItems& rule) override;
  void conversationName(RuleItems& rule) override;
  void conversationDeclaration(RuleItems& rule) override;
  void phraseName(RuleItems& rule) override;
  void phraseHead(RuleItems& rule) override;
  void phraseDeclaration(RuleItems& rule) override;
  void choiceName(RuleItems& rule) override;
  void choiceHead(RuleItems& rule) override;
  void choiceDeclaration(RuleItems& rule) override;
  void objectReferenceDeclaration(RuleItems& rule) override;
  void objectName(RuleItems& rule) override;
  void objectAfterMember(RuleItems& rule) override;
  void objectInitial(RuleItems& rule) override;
  void objectInitialStatement(RuleItems& rule) override;
  void objectInitialEnd(RuleItems& rule) override;
  void objectDeclaration(RuleItems& rule) override;
  void objectMember(RuleItems& rule) override;
  void constDeclaration(RuleItems& rule) override;
  void flagDeclaration(RuleItems& rule) override;
  void functionReference(RuleItems& rule) override;
  void localDeclaration(RuleItems& rule) override;
  void internalDeclaration(RuleItems& rule) override;

 private:
  // The end of a phrase or a choice; the two differ only as the arguments say.
  void finishPhrase(RuleItems& rule, int positionKey, bool closeBeforeCheck);

  const UserFuncFile* userFunctions_ = nullptr;

 public:
  // ------------------------------------------------------------------
  // Statements, conditions and expressions (statement_actions.cpp)
  // ------------------------------------------------------------------
  // Statements (statement_actions.cpp). The hooks left out build nothing at
  // their point: the rule keeps the value of its first item.
  void statement(RuleItems& rule) override;
  void ifStatement(RuleItems& rule) override;
  void switchStatement(RuleItems& rule) override;
  void whenClause(RuleItems& rule) override;
  void rangeItem(RuleItems& rule) override;
  void forStatement(RuleItems& rule) override;
  void onEvent(RuleItems& rule) override;
  void roomCheck(RuleItems& rule) override;
  void simpleStatement(RuleItems& rule) override;
  void assignment(RuleItems& rule) override;
  void increment(RuleItems& rule) override;
  void decrement(RuleItems& rule) override;
  void call(RuleItems& rule) override;
  void methodCall(RuleItems& rule) override;
  void changeInternals(RuleItems& rule) override;
  void addAttribute(RuleItems& rule) override;
  void deleteAttribute(RuleItems& rule) override;
  void copyObject(RuleItems& rule) override;
  void addMethod(RuleItems& rule) override;
  void deleteMethod(RuleItems& rule) override;
  void throwStatement(RuleItems& rule) override;
  // Lists (list_actions.cpp).
  void listAdd(RuleItems& rule) override;
  void listSet(RuleItems& rule) override;
  void listReplace(RuleItems& rule) override;
  void listDelete(RuleItems& rule) override;
  void listQuery(RuleItems& rule) override;
  void listIterate(RuleItems& rule) override;
  void listItem(RuleItems& rule) override;
  // Values, expressions and conditions (expression_actions.cpp).
  void value(RuleItems& rule) override;
  void stringTerm(RuleItems& rule) override;
  void expression(RuleItems& rule) override;
  void solve(RuleItems& rule) override;
  void roomSelector(RuleItems& rule) override;
  void roomCondition(RuleItems& rule) override;
  void isType(RuleItems& rule) override;
  void condition(RuleItems& rule) override;
  void eventCondition(RuleItems& rule) override;

  // ------------------------------------------------------------------

 private:
  TreeContext& tree_;
};

}  // namespace varn
