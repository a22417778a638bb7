// The scanner's token rules. Each scan function starts at the first character
// of its construct and consumes characters while the construct can go on;
// when it cannot be completed, lexicalError() reports the character it
// stopped at and scanning starts again there.
#include "compiler/frontend/lexer.h"

#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "compiler/driver/message_tables.h"
#include "compiler/frontend/source_encoding.h"
#include "compiler/frontend/token_codes.h"

namespace varn {
namespace {

constexpr bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool isDigit(int c) { return c >= '0' && c <= '9'; }
constexpr bool isNameStart(int c) { return isLetter(c) || c == '_'; }
// By table: every character of every name goes through this test.
constexpr std::array<bool, 128> kNameChars = [] {
  std::array<bool, 128> table{};
  for (int c = 0; c < 128; ++c) table[static_cast<std::size_t>(c)] = isNameStart(c) || isDigit(c);
  return table;
}();
constexpr bool isNameChar(int c) { return static_cast<unsigned>(c) < 128 && kNameChars[static_cast<std::size_t>(c)]; }
constexpr bool isWhite(int c) { return c == ' ' || c == '\t' || c == '\n'; }
constexpr bool isPrintable(int c) { return c >= 32 && c <= 126; }
constexpr int upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

bool equalsIgnoringCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
  }
  return true;
}

// One name for every path of a file, so that a.a, ./a.a and sub/../a.a meet.
std::string canonicalKey(const std::string& path) {
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  return error ? path : canonical.string();
}

}  // namespace

Lexer::Lexer(Diagnostics& diagnostics, std::ostream& out, TokenTextTable& texts, UserFuncFile* userFunctions,
             RecordedPositions& positions, SourceCopyWriter* copyWriter)
    : diagnostics_(diagnostics),
      out_(out),
      texts_(texts),
      userFunctions_(userFunctions),
      positions_(positions),
      copyWriter_(copyWriter) {}

template <bool kPlain, typename Keep>
void Lexer::consumeWhile(Keep keep) {
  for (;;) {
    const std::string_view window = current_->window();
    std::size_t used = 0;
    while (used < window.size() && keep(window[used])) ++used;
    if constexpr (kPlain) {
      takePlain(window.substr(0, used));
    } else {
      take(window.substr(0, used));
    }
    if (used < window.size() || window.empty()) return;
  }
}

void Lexer::run(std::unique_ptr<InputSource> mainFile, TokenSink& sink) {
  diagnostics_.position() = {mainFile->fileIndex(), 1, 1};
  pushSource(std::move(mainFile));
  while (!sink.finished()) {
    const Token token = next();
    sink.pushToken(token.code, token.value);
    if (token.code == kTokenEndOfInput) break;
  }
  sources_.clear();
  sourceKeys_.clear();
  openKeys_.clear();
  includerPositions_.clear();
  current_ = nullptr;
}

Lexer::Token Lexer::next() {
  for (;;) {
    if (peek() == InputSource::kEnd) {
      if (sources_.size() == 1) return {kTokenEndOfInput, nullptr};
      finishIncludedFile();
      continue;
    }
    lexeme_.clear();
    unitIsString_ = false;
    const TokenText* value = nullptr;
    const int code = scanUnit(value);
    if (copyWriter_ && !lexeme_.empty()) emitCopy(lexeme_, unitIsString_);
    if (code != kNoToken) return {code, value};
  }
}

int Lexer::scanUnit(const TokenText*& value) {
  const SourcePosition start = diagnostics_.position();
  const int c = peek();
  if (isWhite(c)) {
    consumeWhile<false>([](int next) { return isWhite(next); });
    return kNoToken;
  }
  if (isNameStart(c)) return scanName(start, value);
  if (isDigit(c)) return scanNumber(start, value);
  if (c == '"' || c == '\'') return scanString(start, value);
  consume();
  switch (c) {
    case ';': return kNoToken;  // ignored everywhere
    case '(': return kTokenLeftParen;
    case ')': return kTokenRightParen;
    case '[': return kTokenLeftBracket;
    case ']': return kTokenRightBracket;
    case '{': return kTokenLeftBrace;
    case '}': return kTokenRightBrace;
    case ',': return kTokenComma;
    case ':': return kTokenColon;
    case '*': return kTokenStar;
    case '.':
      if (peek() != '.') return kTokenDot;
      consume();
      return kTokenDotDot;
    case '+':
      if (peek() != '+') return kTokenPlus;
      consume();
      return kTokenPlusPlus;
    case '-':
      if (peek() != '-') return kTokenMinus;
      consume();
      return kTokenMinusMinus;
    case '=':
      if (peek() != '=') return kTokenAssign;
      consume();
      return kTokenEqual;
    case '<':
      if (peek() == '=') {
        consume();
        return kTokenLessEqual;
      }
      if (peek() == '>') {
        consume();
        return kTokenNotEqual;
      }
      return kTokenLess;
    case '>':
      if (peek() != '=') return kTokenGreater;
      consume();
      return kTokenGreaterEqual;
    case '/':
      if (peek() == '/') return scanLineComment();
      if (peek() == '*') return scanBlockComment();
      return kTokenSlash;
    case '!': return scanBang();
    case '#': return scanInclude();
    default: return kTokenBadCharacter;  // control characters, $ % & ? @ \ ^ ` | ~ and 127
  }
}

// letter or "_", then letters, digits and "_": a keyword or a name; the word
// userfunc followed by white space starts a user function.
int Lexer::scanName(const SourcePosition& start, const TokenText*& value) {
  consumeWhile<true>([](int c) { return isNameChar(c); });
  if (isWhite(peek()) && equalsIgnoringCase(lexeme_, "userfunc")) return scanUserFunction(start);
  const TokenText& entry = texts_.lookup(lexeme_, kTokenIdent);
  record(entry.kind, start);
  if (entry.kind == kTokenIdent) value = &entry;
  return entry.kind;
}

int Lexer::scanNumber(const SourcePosition& start, const TokenText*& value) {
  consumeWhile<true>([](int c) { return isDigit(c); });
  const TokenText& entry = texts_.lookup(lexeme_, kTokenNumber);
  record(entry.kind, start);
  value = &entry;
  return entry.kind;
}

// A string between double or single quotes: characters of code 32 and above
// and line breaks; no escapes.
int Lexer::scanString(const SourcePosition& start, const TokenText*& value) {
  const int quote = peek();
  escapesCountOne_ = true;
  consume();
  consumeWhile<false>([quote](int c) { return c != quote && (c >= 32 || c == '\n'); });
  if (peek() != quote) return lexicalError();  // the end of input or a control character
  consume();
  escapesCountOne_ = false;
  unitIsString_ = true;
  const TokenText& entry = texts_.lookup(lexeme_, kTokenStringLiteral);
  record(entry.kind, start);
  value = &entry;
  return entry.kind;
}

// "//" up to and including the line break; a file that ends first is an error.
int Lexer::scanLineComment() {
  consumeWhile<false>([](int c) { return c != '\n'; });
  if (peek() == InputSource::kEnd) return lexicalError();
  consume();
  return kNoToken;
}

// "/*" ... "*/", not nested.
int Lexer::scanBlockComment() {
  consume();  // the "*"
  for (;;) {
    consumeWhile<false>([](int c) { return c != '*'; });
    if (peek() == InputSource::kEnd) return lexicalError();
    consume();
    if (peek() == '/') {
      consume();
      return kNoToken;
    }
  }
}

// "!=" (the same operator as "<>"), or a compile-time message: !!"text".
int Lexer::scanBang() {
  if (peek() == '=') {
    consume();
    return kTokenNotEqual;
  }
  if (peek() != '!') return lexicalError();
  consume();
  if (peek() != '"') return lexicalError();
  escapesCountOne_ = true;
  consume();
  consumeWhile<false>([](int c) { return c != '"' && isPrintable(c); });
  if (peek() != '"') return lexicalError();
  consume();
  escapesCountOne_ = false;
  out_ << std::string_view(lexeme_).substr(3, lexeme_.size() - 4) << '\n';
  return kNoToken;
}

// #include "path": the word in any case, blanks or line breaks (no tabs),
// and a quoted path of printable characters other than blank, *, ? and ".
int Lexer::scanInclude() {
  for (const char letter : std::string_view("include")) {
    if (std::tolower(peek()) != letter || !isLetter(peek())) return lexicalError();
    consume();
  }
  if (peek() != ' ' && peek() != '\n') return lexicalError();
  while (peek() == ' ' || peek() == '\n') consume();
  if (peek() != '"') return lexicalError();
  consume();
  const std::size_t pathStart = lexeme_.size();
  for (int c = peek(); c > ' ' && c <= '~' && c != '*' && c != '?' && c != '"'; c = peek()) consume();
  if (peek() != '"') return lexicalError();
  const std::string path = decodeSourceText(std::string_view(lexeme_).substr(pathStart));
  consume();
  // The directive belongs to the includer's copy, before the included text.
  if (copyWriter_) emitCopy(lexeme_, false);
  lexeme_.clear();
  openIncludedFile(path);
  return kNoToken;
}

// A file that is still being read (it includes, directly or not, the file
// that includes it again) or one nested too deep is reported and skipped like
// a missing one, and lexing goes on. An include past the number of files the
// compiled files can name is an error (reported for the first one only): the
// program would lack its text.
void Lexer::openIncludedFile(const std::string& path) {
  out_ << "Opening: " << path << '\n';
  const std::string key = canonicalKey(path);
  if (openKeys_.contains(key)) {
    diagnostics_.report(Severity::Warning, "Include cycle: %s; not included again", {includeChain(key, path)});
    return;
  }
  if (sources_.size() > kMaxIncludeDepth) {
    diagnostics_.report(Severity::Warning, "Includes nested deeper than %d; not included: %s",
                        {static_cast<int>(kMaxIncludeDepth), path});
    return;
  }
  if (diagnostics_.fileCount() >= kMaxInputFiles) {
    if (!tooManyFilesReported_) {
      diagnostics_.report(Severity::Error, "More than %d input files; not included: %s and every later include",
                          {kMaxInputFiles, path});
    }
    tooManyFilesReported_ = true;
    return;
  }
  std::unique_ptr<InputSource> source = InputSource::open(path, diagnostics_.fileCount());
  if (!source) {
    diagnostics_.reportMessage(Severity::Warning, 34, {path});
    return;
  }
  diagnostics_.addFile(path);
  includerPositions_.push_back(diagnostics_.position());
  diagnostics_.position() = {source->fileIndex(), 1, 1};
  pushSource(std::move(source));
}

void Lexer::pushSource(std::unique_ptr<InputSource> source) {
  sourceKeys_.push_back(canonicalKey(source->name()));
  openKeys_.insert(sourceKeys_.back());
  current_ = source.get();
  sources_.push_back(std::move(source));
}

std::string Lexer::includeChain(const std::string& key, const std::string& path) const {
  std::size_t first = sourceKeys_.size() - 1;
  while (first > 0 && sourceKeys_[first] != key) --first;
  std::string chain;
  for (std::size_t i = first; i < sources_.size(); ++i) chain += sources_[i]->name() + " -> ";
  return chain + path;
}

void Lexer::finishIncludedFile() {
  if (copyWriter_) copyWriter_->endIncludedFile(current_->copy());
  sources_.pop_back();
  openKeys_.erase(sourceKeys_.back());
  sourceKeys_.pop_back();
  current_ = sources_.back().get();
  diagnostics_.position() = includerPositions_.back();
  includerPositions_.pop_back();
}

// userfunc NAME [ ( TYPE NAME { , TYPE NAME } ) ] line break, the body, and
// END USERFUNC. The body may hold END USE only as the start of its
// terminator; an E right after another E never starts one, however many
// E's come in a row.
int Lexer::scanUserFunction(const SourcePosition& start) {
  while (isWhite(peek())) consume();
  if (!isNameStart(peek())) return lexicalError();
  while (isNameChar(peek())) consume();
  skipBlanks();
  if (peek() == '(') {
    consume();
    skipBlanks();
    if (peek() == ')') {
      consume();
    } else {
      for (;;) {
        if (!scanParameterType()) return lexicalError();
        if (peek() != ' ' && peek() != '\t') return lexicalError();
        skipBlanks();
        if (!isNameStart(peek())) return lexicalError();
        while (isNameChar(peek())) consume();
        skipBlanks();
        if (peek() == ')') {
          consume();
          break;
        }
        if (peek() != ',') return lexicalError();
        consume();
        skipBlanks();
      }
    }
    skipBlanks();
  }
  if (peek() != '\n') return lexicalError();
  consume();

  constexpr std::string_view kTerminator = "END USERFUNC";
  constexpr std::size_t kEndUse = 7;  // "END USE": from here on only the terminator may follow
  std::size_t matched = 0;
  bool afterE = false;  // the previous body character was an E, which no E right after it may start over
  // The body is matched a window at a time and taken in one piece.
  while (matched < kTerminator.size()) {
    const std::string_view window = current_->window();
    if (window.empty()) return lexicalError();
    std::size_t used = 0;
    bool mismatch = false;
    for (; used < window.size() && matched < kTerminator.size(); ++used) {
      const int c = upper(window[used]);
      if (matched > 0 && c == kTerminator[matched]) {
        ++matched;
      } else if (matched >= kEndUse) {
        mismatch = true;
        break;
      } else {
        matched = (c == 'E' && !afterE) ? 1 : 0;
      }
      afterE = c == 'E';
    }
    take(window.substr(0, used));
    if (mismatch) return lexicalError();
  }

  record(kTokenUserFuncBody, start);
  if (userFunctions_) userFunctions_->copyFunction(lexeme_);
  return kTokenUserFuncBody;
}

// One of the type words INT, FLAG and STRING, in any case.
bool Lexer::scanParameterType() {
  constexpr std::array<std::string_view, 3> kTypes = {"INT", "FLAG", "STRING"};
  std::string word;
  for (;;) {
    const int c = upper(peek());
    bool continues = false;
    for (const std::string_view type : kTypes) {
      if (type.size() > word.size() && type.starts_with(word) && type[word.size()] == c) continues = true;
    }
    if (!continues) {
      for (const std::string_view type : kTypes) {
        if (type == word) return true;
      }
      return false;
    }
    word += static_cast<char>(c);
    consume();
  }
}

// Message 110 with the character scanning stopped at and the text read so
// far; the caller pushes the lexical-error token. Scanning starts again at
// this character, or after it when nothing was read. At the end of input
// there is no character: NUL, which the message prints as nothing.
int Lexer::lexicalError() {
  const int c = peek();
  const char shown = c == InputSource::kEnd ? '\0' : static_cast<char>(c);
  escapesCountOne_ = false;
  inEscapePair_ = false;
  diagnostics_.issueSystem(kLexicalError, {shown, std::string_view(lexeme_)});
  if (lexeme_.empty() && c != InputSource::kEnd) consume();
  return kTokenLexicalError;
}

void Lexer::emitCopy(std::string_view text, bool isString) {
  std::ofstream& copy = current_->copy();
  if (isString) {
    copyWriter_->writeString(copy, text);
  } else {
    copyWriter_->writeToken(copy, text);
  }
}

void Lexer::consume() {
  const int c = peek();
  current_->advance();
  lexeme_ += static_cast<char>(c);
  stepOver(c, diagnostics_.position());
}

void Lexer::take(std::string_view run) {
  current_->advance(run.size());
  lexeme_.append(run);
  SourcePosition& position = diagnostics_.position();
  for (const char c : run) stepOver(c, position);
}

void Lexer::takePlain(std::string_view run) {
  current_->advance(run.size());
  lexeme_.append(run);
  // Outside strings only the character after an escape lead of a string's
  // last pair can still be pending; it takes no column.
  diagnostics_.position().column += static_cast<int>(run.size()) - (inEscapePair_ && !run.empty() ? 1 : 0);
  if (!run.empty()) inEscapePair_ = false;
}

void Lexer::skipBlanks() {
  while (peek() == ' ' || peek() == '\t') consume();
}

}  // namespace varn
