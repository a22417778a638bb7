// The definition lines of declarations: one "#define" per global name in the
// definitions header "%s.h", and one line per declaration with its room,
// number and name in "DEBUG.INC" for the game's debugger. Restructuring hands
// over each declaration in the order its definitions are due.
#pragma once

#include <string>
#include <unordered_map>

#include "compiler/output/output_file.h"
#include "compiler/passes/restructure.h"

namespace varn {

class TreeContext;

class Definitions final : public DefinitionSink {
 public:
  Definitions(TreeContext& tree, OutputFile& header, OutputFile& debugDefinitions)
      : tree_(tree), header_(header), debug_(debugDefinitions) {}

  // OutputDef: the lines of one declaration, by its kind.
  void outputDef(CNode& declaration) override;

 private:
  void userFunction(CNode& declaration);

  TreeContext& tree_;
  OutputFile& header_;
  OutputFile& debug_;
  // Case label of "UserFunc.Inc" -> the user function that took it.
  std::unordered_map<std::string, std::string> userFunctionLabels_;
};

}  // namespace varn
