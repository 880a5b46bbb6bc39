// The resource script's preprocessor: files and lines, comments, #include, #define and the
// conditionals, and the tokens of what remains.
//
// A script may include C headers for the names of its constants: an included file whose
// name ends in ".h" contributes only its directives (its #define lines above all), so the
// declarations around them are skipped, as the 16-bit resource compiler did. Object-like
// macros are expanded where an expression uses them; a <...> include that an included file
// makes and that no include folder holds is skipped, being the C library's; a function-like macro
// is refused where it is used, not where it is defined.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/rc/rc.h"

namespace w16rc {

struct Token {
    enum class Kind { Identifier, Number, String, Punct, End };
    Kind kind = Kind::End;
    std::string text;         // identifier or punctuation as written; a string's bytes
    std::uint32_t value = 0;  // a number's value
    std::string file;
    int line = 0;

    bool Is(Kind k, const char* t) const { return kind == k && text == t; }
    bool IsPunct(const char* t) const { return Is(Kind::Punct, t); }
    // An identifier that matches the keyword whatever its letter case.
    bool IsKeyword(const char* keyword) const;
    [[noreturn]] void Fail(const std::string& reason) const { throw Error(file, line, reason); }
};

struct Macro {
    std::string body;  // the replacement text, tokenized where the macro is used
    bool function = false;
    std::string file;
    int line = 0;
};

// Splits one line of script text into tokens; a character that no token can hold is a fault.
std::vector<Token> Tokenize(const std::string& text, const std::string& file, int line);

class Preprocessor {
  public:
    explicit Preprocessor(const ScriptOptions& options) : options_(options) {}

    // The tokens of the script and of the non-header files it includes, ending with End.
    std::vector<Token> Read(const std::string& path);

    const Macro* Find(const std::string& name) const;
    const std::vector<std::string>& files() const { return files_; }

  private:
    struct Condition {
        bool active;  // lines of the current branch count
        bool taken;   // some branch of this #if has been taken
        bool outer;   // the enclosing region is active
    };

    void ReadFile(const std::string& path, int depth, std::vector<Token>& tokens);
    void Directive(const std::string& text, const std::string& file, int line, int depth,
                   std::vector<Condition>& conditions, std::vector<Token>& tokens);
    void Include(const std::string& argument, const std::string& file, int line, int depth,
                 std::vector<Token>& tokens);
    void Define(const std::string& rest, const std::string& file, int line);
    bool Test(const std::string& expression, const std::string& file, int line) const;

    ScriptOptions options_;
    std::map<std::string, Macro> macros_;
    std::set<std::string> once_;
    std::vector<std::string> files_;
};

}  // namespace w16rc
