// The token cursor and the integer expression evaluator.
#include "tools/rc/expression.h"

#include <limits>
#include <string>

namespace w16rc {

// Walks a token list and computes 64-bit integer expressions from it by recursive descent. Binary
// handles one precedence level at a time and descends to Unary and Primary, which read the
// operands from the same Cursor. A macro name starts a further Evaluator on the macro's own
// tokens, with a Budget shared by reference so that the limits hold for the expression as a whole.
// Faults are raised through the token they concern, which gives them their place.
const Token& Cursor::Peek(std::size_t ahead) const {
    std::size_t i = position_ + ahead;
    // Past the end the last token is returned, so looking ahead needs no check by the caller. The
    // list must therefore hold at least one token.
    return i < tokens_.size() ? tokens_[i] : tokens_.back();
}

const Token& Cursor::Next() {
    const Token& token = Peek();
    // The position never leaves the last token, so reading at the end returns that token again and
    // again.
    if (position_ + 1 < tokens_.size())
        ++position_;
    return token;
}

bool Cursor::AcceptPunct(const char* punct) {
    if (!Peek().IsPunct(punct))
        return false;
    Next();
    return true;
}

bool Cursor::AcceptKeyword(const char* keyword) {
    if (!Peek().IsKeyword(keyword))
        return false;
    Next();
    return true;
}

// A missing comma or bracket is reported where it is missing: after the last token read,
// which may be on the line before the next token's.
void Cursor::ExpectPunct(const char* punct) {
    if (AcceptPunct(punct))
        return;
    const Token& where = position_ > 0 ? tokens_[position_ - 1] : Peek();
    where.Fail(std::string("expected '") + punct + "'");
}

std::string Cursor::ExpectString(const char* what) {
    if (Peek().kind != Token::Kind::String)
        Peek().Fail(std::string("expected ") + what);
    // Joins without a separator: "ab" "cd" becomes abcd.
    std::string text;
    while (Peek().kind == Token::Kind::String) text += Next().text;
    return text;
}

// An identifier counts whether or not it is a defined macro; no lookup is made.
bool StartsExpression(const Token& token) {
    return token.kind == Token::Kind::Number || token.kind == Token::Kind::Identifier ||
           token.IsPunct("(") || token.IsPunct("-") || token.IsPunct("+") || token.IsPunct("~") ||
           token.IsPunct("!");
}

namespace {

// Depth of macros within macros, counted from 0 for the expression itself. A macro that leads back
// to itself stops at this depth.
constexpr int kMaxExpansion = 64;
// Brackets and signs nested deeper than this are refused rather than run the evaluator
// out of stack; macros used more often than this in one expression are refused rather
// than let a chain of macros that each use the next twice take exponential time.
constexpr int kMaxNesting = 256;
constexpr int kMaxMacroUses = 10000;

// What one expression has used so far, shared by the evaluators of the macros inside it.
struct Budget {
    // Goes up and down with open brackets and signs, including those around a macro use; macroUses
    // only grows.
    int nesting = 0;
    int macroUses = 0;
};

// Binary operators by precedence level, loosest first.
const std::vector<std::vector<const char*>> kLevels = {
    {"||"},       {"&&"},     {"|"},           {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="},
    {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"},
};

// One instance evaluates one token list: the expression itself or the body of one macro, one depth
// further down.
class Evaluator {
  public:
    Evaluator(const Preprocessor& macros, Names names, int depth, Budget& budget)
        : macros_(macros), names_(names), depth_(depth), budget_(budget) {}

    // Evaluates operators of this level and all tighter ones. In 1 + 2 * 3 the level of + takes 1
    // as left, and its right operand, read one level tighter, comes back as 6, giving 7.
    std::int64_t Binary(Cursor& cursor, std::size_t level) {
        if (level == kLevels.size())
            return Unary(cursor);
        std::int64_t left = Binary(cursor, level + 1);
        for (;;) {
            const Token& op = cursor.Peek();
            const char* matched = nullptr;
            for (const char* candidate : kLevels[level]) {
                if (op.IsPunct(candidate))
                    matched = candidate;
            }
            if (!matched)
                return left;
            Token at = cursor.Next();
            std::int64_t right = Binary(cursor, level + 1);
            // The result becomes the left operand of the next round, which makes operators group
            // from the left: 10 - 4 - 3 is 6 - 3, not 10 - 1.
            left = Apply(at, matched, left, right);
        }
    }

  private:
    static std::int64_t Apply(const Token& at, const std::string& op, std::int64_t a,
                              std::int64_t b) {
        if ((op == "/" || op == "%") && b == 0)
            at.Fail("division by zero");
        // The one quotient that does not fit: the most negative value divided by -1.
        if ((op == "/" || op == "%") && a == std::numeric_limits<std::int64_t>::min() && b == -1)
            at.Fail("integer overflow");
        // Shifting a 64-bit value by a negative count or by 64 and more is undefined in C++, so it
        // must be refused before the shift below.
        if ((op == "<<" || op == ">>") && (b < 0 || b > 63))
            at.Fail("shift out of range");
        if (op == "||")
            return a || b;
        if (op == "&&")
            return a && b;
        if (op == "|")
            return a | b;
        if (op == "^")
            return a ^ b;
        if (op == "&")
            return a & b;
        if (op == "==")
            return a == b;
        if (op == "!=")
            return a != b;
        if (op == "<")
            return a < b;
        if (op == ">")
            return a > b;
        if (op == "<=")
            return a <= b;
        if (op == ">=")
            return a >= b;
        // Shifting as unsigned drops the bits that leave the top: 1 << 63 gives the most negative
        // value.
        if (op == "<<")
            return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) << b);
        if (op == ">>")
            return a >> b;
        std::int64_t result = 0;
        // The builtins return true if the exact result does not fit in 64 bits, where plain signed
        // arithmetic would be undefined.
        if (op == "+" && __builtin_add_overflow(a, b, &result))
            at.Fail("integer overflow");
        if (op == "-" && __builtin_sub_overflow(a, b, &result))
            at.Fail("integer overflow");
        if (op == "*" && __builtin_mul_overflow(a, b, &result))
            at.Fail("integer overflow");
        if (op == "+" || op == "-" || op == "*")
            return result;
        // Division truncates toward zero: -7 / 2 is -3 and -7 % 2 is -1. The zero divisor and the
        // overflowing quotient were refused above.
        if (op == "/")
            return a / b;
        return a % b;
    }

    // Signs bind tighter than every binary operator and may be stacked, the innermost applied
    // first: -2 + 3 is 1 and - -5 is 5.
    std::int64_t Unary(Cursor& cursor) {
        const Token& token = cursor.Peek();
        if (!token.IsPunct("-") && !token.IsPunct("+") && !token.IsPunct("~") &&
            !token.IsPunct("!"))
            return Primary(cursor);
        Token op = cursor.Next();
        std::int64_t value = Nested(op, [&] { return Unary(cursor); });
        if (op.IsPunct("-")) {
            // The most negative value has no positive counterpart in 64 bits.
            if (value == std::numeric_limits<std::int64_t>::min())
                op.Fail("integer overflow");
            return -value;
        }
        if (op.IsPunct("~"))
            return ~value;
        return op.IsPunct("!") ? !value : value;
    }

    // Evaluates one level deeper, within the nesting limit.
    template <typename Inner>
    std::int64_t Nested(const Token& at, Inner inner) {
        // Tested before the count goes up, so 256 open levels are accepted and the next one is
        // refused.
        if (budget_.nesting >= kMaxNesting)
            at.Fail("expression nested too deeply");
        ++budget_.nesting;
        std::int64_t value = inner();
        --budget_.nesting;
        return value;
    }

    std::int64_t Primary(Cursor& cursor) {
        const Token& token = cursor.Next();
        if (token.kind == Token::Kind::Number)
            return token.value;
        if (token.IsPunct("(")) {
            // A bracket starts again at the loosest level, so (1 + 2) * 3 is 9.
            std::int64_t value = Nested(token, [&] { return Binary(cursor, 0); });
            cursor.ExpectPunct(")");
            return value;
        }
        if (token.kind != Token::Kind::Identifier) {
            token.Fail(token.kind == Token::Kind::End
                           ? "expected a value"
                           : "expected a value, not '" + token.text + "'");
        }
        // Tested before the macro lookup, so the name after it is only looked up, not evaluated.
        // Outside a condition, "defined" is a name like others.
        if (names_ == Names::Condition && token.text == "defined")
            return Defined(cursor);
        return Name(token);
    }

    std::int64_t Defined(Cursor& cursor) {
        // Both defined X and defined(X) are taken; the closing bracket is required only if one was
        // opened.
        bool bracket = cursor.AcceptPunct("(");
        const Token& name = cursor.Next();
        if (name.kind != Token::Kind::Identifier)
            name.Fail("defined needs a name");
        if (bracket)
            cursor.ExpectPunct(")");
        // A macro with an empty body counts as defined here, although using its value is a fault.
        return macros_.Find(name.text) != nullptr;
    }

    // A macro's value: its body evaluated as an expression of its own.
    std::int64_t Name(const Token& token) {
        const Macro* macro = macros_.Find(token.text);
        if (!macro) {
            if (names_ == Names::Condition)
                return 0;
            token.Fail("'" + token.text + "' is not defined");
        }
        if (macro->function)
            token.Fail("'" + token.text + "' is a function-like macro, which a script cannot use");
        if (depth_ >= kMaxExpansion)
            token.Fail("'" + token.text + "' expands into itself");
        if (++budget_.macroUses > kMaxMacroUses)
            token.Fail("'" + token.text + "' is used too often: its expansion is too large");
        // The body's tokens get the place of the use, so a fault inside the body is reported where
        // the macro was used.
        std::vector<Token> body = Tokenize(macro->body, token.file, token.line);
        Token end;
        end.file = token.file;
        end.line = token.line;
        body.push_back(end);
        Cursor inner(body);
        if (inner.AtEnd())
            token.Fail("'" + token.text + "' has no value");
        // The body is evaluated whole before the surrounding operators see it: a macro A with the
        // body 1+2 makes A*2 equal 6, as if it were bracketed.
        std::int64_t value = Evaluator(macros_, names_, depth_ + 1, budget_).Binary(inner, 0);
        // Tokens left over, as in the body 1 2, mean that the body is more than one expression.
        if (!inner.AtEnd())
            token.Fail("'" + token.text + "' (" + macro->body + ") is not an integer expression");
        return value;
    }

    const Preprocessor& macros_;
    Names names_;
    int depth_;
    Budget& budget_;
};

}  // namespace

// Stops at the first token that can't continue the expression and leaves the cursor there, so the
// caller decides what may follow. Each call starts with a fresh budget.
std::int64_t Evaluate(Cursor& cursor, const Preprocessor& macros, Names names) {
    Budget budget;
    return Evaluator(macros, names, 0, budget).Binary(cursor, 0);
}

}  // namespace w16rc
