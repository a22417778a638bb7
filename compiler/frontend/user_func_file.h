// "UserFunc.Inc": the C++ dispatcher that the game build compiles in. The
// prologue is written at start-up, one case block per user function the
// moment the lexer has scanned it, and the epilogue when the compilation is
// closed; the external-flag glue is appended after it before the file closes.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

#include "compiler/driver/diagnostics.h"

namespace varn {

inline constexpr const char* kUserFuncFileName = "UserFunc.Inc";

// The texts of the file, without the file.
std::string userFuncPrologue(std::string_view outputBaseName);
extern const char* const kUserFuncEpilogue;

struct UserFuncBlock {
  std::string text;  // the case block
  std::string name;  // the function's name
  int parameterCount = 0;
};
// The case block for one user-function token (the word userfunc, the header,
// the body and the terminator END USERFUNC, still escape-encoded).
UserFuncBlock formatUserFuncBlock(std::string_view tokenText);

class UserFuncFile {
 public:
  // Creates (truncates) the file and writes the prologue. A file that cannot
  // be created is a fatal error: the run ends.
  UserFuncFile(Diagnostics& diagnostics, std::string_view outputBaseName, std::string path = kUserFuncFileName);
  UserFuncFile(const UserFuncFile&) = delete;
  UserFuncFile& operator=(const UserFuncFile&) = delete;

  // Writes the case block of one user function and remembers its name and
  // parameter count for the tree builder.
  void copyFunction(std::string_view tokenText);
  void writeEpilogue();
  // For the text that follows the epilogue.
  std::ostream& stream() { return file_; }
  // Closes the file; a failed write is a fatal error.
  void close();
  bool isOpen() const { return file_.is_open(); }

  const std::string& lastFunctionName() const { return lastName_; }
  int lastParameterCount() const { return lastParameterCount_; }
  const std::string& path() const { return path_; }

 private:
  [[noreturn]] void fail(std::string_view what);

  Diagnostics& diagnostics_;
  std::string path_;
  std::ofstream file_;
  std::string lastName_;
  int lastParameterCount_ = 0;
};

}  // namespace varn
