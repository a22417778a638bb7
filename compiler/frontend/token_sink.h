// Where the lexer sends each token the moment it is recognised: the parser,
// or a recorder in tests. The lexer stops when the sink is finished.
#pragma once

namespace varn {

struct TokenText;

class TokenSink {
 public:
  virtual ~TokenSink() = default;
  // `value` is the token text entry of an IDENT, NUMBER or STRLIT token, else null.
  virtual void pushToken(int code, const TokenText* value) = 0;
  virtual bool finished() const = 0;
};

}  // namespace varn
