// Reading tokens one by one, and the integer expressions of scripts and #if lines.
//
// Expressions have C's integer operators and precedence. An identifier is a macro, expanded
// and evaluated in place; in an #if line `defined` tests a name and an unknown name is 0,
// elsewhere an unknown name is a fault.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/rc/preprocessor.h"

namespace w16rc {

class Cursor {
  public:
    explicit Cursor(const std::vector<Token>& tokens) : tokens_(tokens) {}

    const Token& Peek(std::size_t ahead = 0) const;
    const Token& Next();
    bool AtEnd() const { return Peek().kind == Token::Kind::End; }
    bool AcceptPunct(const char* punct);
    bool AcceptKeyword(const char* keyword);
    void ExpectPunct(const char* punct);
    // A string; adjacent strings are joined into one.
    std::string ExpectString(const char* what);

  private:
    const std::vector<Token>& tokens_;
    std::size_t position_ = 0;
};

enum class Names { Macros, Condition };

std::int64_t Evaluate(Cursor& cursor, const Preprocessor& macros, Names names);

// Whether the next token can start an expression (a number, a name, a sign or a bracket).
bool StartsExpression(const Token& token);

}  // namespace w16rc
