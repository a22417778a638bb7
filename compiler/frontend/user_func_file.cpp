// Prologue, case blocks and epilogue of "UserFunc.Inc".
#include "compiler/frontend/user_func_file.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "compiler/driver/run_end.h"
#include "compiler/frontend/source_encoding.h"

namespace varn {

// Builds the text of a C++ dispatcher function, a switch over IDCode with one case per user
// function, and writes it to a file. The UserFuncFile constructor writes the prologue, which
// leaves the switch open; each copyFunction call adds a case block, and writeEpilogue closes the
// switch and the function, so the calls must come in that order. formatUserFuncBlock decodes the
// token, walks its header with a Cursor and copies the body between generated lines. A failed open
// or close is reported as fatal and leaves by exception.
std::string userFuncPrologue(std::string_view outputBaseName) {
  std::string text = "#include \"";
  text += outputBaseName;
  // Return(x) only stores the result; it does not leave the case. The # in the attribute macros
  // makes a string of the argument, so ATTR(abc) becomes GetIntAttr(0, "abc").
  text +=
      ".h\"\n"
      "#define P( num ) Parms[ num ].ToInt()\n"
      "#define PS( num ) Parms[ num ].ToStr()\n"
      "#define Res LastUserFuncResult\n"
      "#define Return(x) LastUserFuncResult = x;\n"
      "#define ATTR(x) GetIntAttr(0, #x)\n"
      "#define HAS_ATTR(x) HasAttr(0, #x)\n"
      "#define SET_ATTR(x, y) SetIntAttr(0, #x, y)\n"
      "#define ATTRS(x) GetStringAttr(0, #x)\n"
      "#define SET_ATTRS(x, y) SetStringAttr(0, #x, y)\n"
      "#include \"intstrp.h\"\n\n"
      "void UserFunc(short IDCode, short ParmCount, IntStrPair *Parms, IntStrPair &LastUserFuncResult)\n"
      "{\n"
      "  Res = 0;\n"
      "  switch (IDCode)\n"
      "  {\n";
  return text;
}

const char* const kUserFuncEpilogue =
    "    default:\n"
    "      {\n"
    "        ErrorMessage(\"Unknown\", erCompiler, \"Error in UserFunc: unknown IDCode %i\\n\", IDCode);\n"
    "        Res = 0;\n"
    "        break;\n"
    "      }\n"
    "  }\n\n"
    "}\n"
    "#undef P\n"
    "#undef PS\n"
    "#undef Res\n";

namespace {

// Walks the decoded token text; past its end every character reads as 0.
class Cursor {
 public:
  explicit Cursor(const std::string& text) : text_(text) {}
  char at() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  std::size_t pos() const { return pos_; }
  void moveTo(std::size_t pos) { pos_ = pos; }
  void step() { ++pos_; }
  void skip(std::string_view set) {
    while (pos_ < text_.size() && set.find(text_[pos_]) != std::string_view::npos) ++pos_;
  }
  std::string readUntil(std::string_view stops) {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && stops.find(text_[pos_]) == std::string_view::npos) ++pos_;
    return text_.substr(start, pos_ - start);
  }

 private:
  const std::string& text_;
  std::size_t pos_ = 0;
};

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kWhite = " \t\n";
constexpr std::size_t kTerminatorLength = 12;  // END USERFUNC

struct Parameter {
  std::string name;
  bool isString;
};

// Steps through "( type name, type name )" from the "(" as the header rules
// read it; stops on ")" or at the end of the text.
std::vector<Parameter> readParameters(Cursor& cursor) {
  std::vector<Parameter> parameters;
  // Each pass steps over at least one character, so the loop ends on any input.
  while (cursor.at() != ')' && cursor.at() != '\0') {
    cursor.step();  // the "(" or the ","
    cursor.skip(kWhite);
    if (cursor.at() == ')' || cursor.at() == '\0') break;
    // Only the first letter of the type word decides: "(string who, int n)" makes who a string,
    // read with PS(0), and n a number, read with P(1).
    const bool isString = cursor.at() == 'S' || cursor.at() == 's';
    while (std::isalpha(static_cast<unsigned char>(cursor.at()))) cursor.step();
    cursor.skip(kWhite);
    parameters.push_back({cursor.readUntil(" \t\n),"), isString});
    cursor.skip(kBlanks);
  }
  return parameters;
}

}  // namespace

UserFuncBlock formatUserFuncBlock(std::string_view tokenText) {
  const std::string text = decodeSourceText(tokenText);
  Cursor cursor(text);
  UserFuncBlock block;

  cursor.moveTo(9);  // after the word userfunc and the white-space character after it
  cursor.skip(kWhite);
  block.name = cursor.readUntil(" \t\n(");
  // The inner braces keep the declarations of one body out of the other cases.
  block.text += "    case " + block.name + "_:\n      {\n";

  // Newlines are not skipped here, so a "(" on the next line belongs to the body and not to a
  // parameter list.
  cursor.skip(kBlanks);
  const bool hasList = cursor.at() == '(';
  std::vector<Parameter> parameters;
  if (hasList) {
    parameters = readParameters(cursor);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      block.text += "        #define " + parameters[i].name + (parameters[i].isString ? " PS(" : " P(") +
                    std::to_string(i) + ")\n";
    }
    block.text += "\n";
  }
  block.parameterCount = static_cast<int>(parameters.size());

  // Drops the rest of the header line. In the decoded text "userfunc f\nx;\nEND USERFUNC" the body
  // runs from 11 to 26 - 12 = 14, which is "x;\n".
  cursor.readUntil("\n");
  cursor.step();
  const std::size_t bodyStart = std::min(cursor.pos(), text.size());
  // For a text shorter than the terminator the unsigned subtraction would wrap, so the end is 0
  // and no body is copied.
  const std::size_t bodyEnd = text.size() >= kTerminatorLength ? text.size() - kTerminatorLength : 0;
  if (bodyEnd > bodyStart) block.text.append(text, bodyStart, bodyEnd - bodyStart);

  // Without the #undef lines a parameter name would still be replaced in the cases that follow.
  if (hasList) {
    block.text += "\n";
    for (const Parameter& parameter : parameters) block.text += "        #undef " + parameter.name + "\n";
  }
  block.text += "        break;\n      }\n";
  return block;
}

UserFuncFile::UserFuncFile(Diagnostics& diagnostics, std::string_view outputBaseName, std::string path)
    : diagnostics_(diagnostics), path_(std::move(path)) {
  file_.open(path_, std::ios::out | std::ios::trunc);
  if (!file_) fail("Unable to create \"%s\".");
  file_ << userFuncPrologue(outputBaseName);
}

void UserFuncFile::copyFunction(std::string_view tokenText) {
  UserFuncBlock block = formatUserFuncBlock(tokenText);
  file_ << block.text;
  lastName_ = std::move(block.name);
  lastParameterCount_ = block.parameterCount;
}

void UserFuncFile::writeEpilogue() { file_ << kUserFuncEpilogue; }

void UserFuncFile::close() {
  if (!file_.is_open()) return;
  file_.close();
  // Stream errors stick, so this test also catches a write that failed earlier, not just a failed
  // flush on closing.
  if (!file_) fail("Unable to write \"%s\".");
}

void UserFuncFile::fail(std::string_view what) {
  diagnostics_.report(Severity::Fatal, what, {path_});
  throw RunEnded{5};
}

}  // namespace varn
