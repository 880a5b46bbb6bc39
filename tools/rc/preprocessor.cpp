// The resource script's preprocessor and tokenizer.
#include "tools/rc/preprocessor.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "tools/rc/expression.h"

namespace w16rc {
namespace {

constexpr int kMaxIncludeDepth = 32;

struct Line {
    int number;
    std::string text;
};

bool ReadWhole(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// Blanks out comments, keeping line breaks and the insides of string and character
// literals, so that line numbers stay those of the file.
std::string StripComments(const std::string& text) {
    std::string out = text;
    char quote = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        char c = out[i];
        if (quote) {
            // Steps over an escaped character, so the quote in \" does not end the literal. A
            // backslash before a line break is not stepped over, so the next round still sees the
            // break and closes the literal.
            if (c == '\\' && i + 1 < out.size() && out[i + 1] != '\n') {
                ++i;
            } else if (c == quote || c == '\n') {
                quote = 0;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '/') {
            while (i < out.size() && out[i] != '\n') out[i++] = ' ';
            // The loop stopped on the line break or at the end; stepping back lets the outer ++i
            // land there, so the break is kept.
            --i;
        } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
            out[i] = out[i + 1] = ' ';
            for (i += 2;
                 i < out.size() && !(out[i] == '*' && i + 1 < out.size() && out[i + 1] == '/');
                 ++i) {
                if (out[i] != '\n')
                    out[i] = ' ';
            }
            // An unclosed comment reaches the end of the text, is blanked up to there and raises
            // no fault.
            if (i < out.size())
                out[i] = out[i + 1] = ' ', ++i;
        }
    }
    return out;
}

// The logical lines: a backslash at the end of a line joins the next one to it.
std::vector<Line> SplitLines(const std::string& text) {
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string physical;
    int number = 0;
    bool continued = false;
    while (std::getline(in, physical)) {
        ++number;
        // The carriage return goes first; otherwise a backslash before CR LF would not be last and
        // the lines would not join.
        if (!physical.empty() && physical.back() == '\r')
            physical.pop_back();
        bool joins = !physical.empty() && physical.back() == '\\';
        if (joins)
            physical.pop_back();
        if (continued) {
            lines.back().text += physical;
        } else {
            lines.push_back({number, physical});
        }
        continued = joins;
    }
    return lines;
}

std::string Trim(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return "";
    std::size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// Splits "word rest" into the word and the trimmed rest.
std::pair<std::string, std::string> SplitWord(const std::string& text) {
    std::string trimmed = Trim(text);
    std::size_t i = 0;
    while (i < trimmed.size() &&
           (std::isalnum(static_cast<unsigned char>(trimmed[i])) || trimmed[i] == '_'))
        ++i;
    // "define MAX(a) a" gives "define" and "MAX(a) a"; splitting the rest again gives "MAX" and
    // "(a) a". The word is empty when the text starts with some other character.
    return {trimmed.substr(0, i), Trim(trimmed.substr(i))};
}

bool IsIdentifierStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// A character for a message: itself when printable, its code otherwise (a NUL byte
// would cut the message short).
std::string Shown(char c) {
    if (std::isprint(static_cast<unsigned char>(c)))
        return std::string("'") + c + "'";
    char code[8];
    std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(c));
    return code;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A number as C writes it: decimal, 0x hexadecimal or 0 octal, with U and L suffixes.
std::size_t ReadNumber(const std::string& text, std::size_t i, Token& token) {
    std::uint64_t value = 0;
    int base = 10;
    // The caller has seen a digit at i, so text[i] exists. 0x1F is read as 16 + 15 = 31 and 017 as
    // 8 + 7 = 15.
    if (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (text[i] == '0') {
        base = 8;
    }
    std::size_t digits = 0;
    for (; i < text.size(); ++i) {
        int d = HexDigit(text[i]);
        if (d < 0 || d >= base)
            break;
        // The value is at most 0xFFFFFFFF before this step, so times 16 plus 15 fits in 64 bits
        // and the check below sees the true result.
        value = value * base + d;
        if (value > 0xFFFFFFFFu)
            token.Fail("number too large");
        ++digits;
    }
    if (base == 16 && digits == 0)
        token.Fail("malformed number");
    while (i < text.size() && std::string_view("uUlL").find(text[i]) != std::string_view::npos) ++i;
    // Catches what stopped the digit loop but still belongs to the word: the 8 in 08, the a in
    // 12a.
    if (i < text.size() && IsIdentifierChar(text[i]))
        token.Fail("malformed number");
    token.value = static_cast<std::uint32_t>(value);
    return i;
}

// A string literal: "" stands for one quote; C escapes as in C.
std::size_t ReadString(const std::string& text, std::size_t i, Token& token) {
    std::string bytes;
    for (++i;; ++i) {
        if (i >= text.size())
            token.Fail("string not closed on its line");
        char c = text[i];
        if (c == '"') {
            // The text "a""b" is one literal holding a"b, so two strings meant to be separate need
            // something between them.
            if (i + 1 < text.size() && text[i + 1] == '"') {
                bytes += '"';
                ++i;
                continue;
            }
            token.text = bytes;
            return i + 1;
        }
        if (c != '\\') {
            bytes += c;
            continue;
        }
        if (++i >= text.size())
            token.Fail("string not closed on its line");
        // The two strings run in parallel: the letter at position k stands for the character at
        // position k of the other, so both must change together.
        static const std::string kSimple = "ntrabfv\\\"'";
        static const std::string kValues = "\n\t\r\a\b\f\v\\\"'";
        char e = text[i];
        if (std::size_t k = kSimple.find(e); k != std::string::npos) {
            bytes += kValues[k];
        } else if (e >= '0' && e <= '7') {
            int value = 0;
            // Takes up to three digits: \101 is 64 + 0 + 1 = 65, while \400 is 256 and is refused.
            // i ends one past the last digit, hence the step back for the outer ++i.
            for (int n = 0; n < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++n)
                value = value * 8 + (text[i++] - '0');
            --i;
            if (value > 0xFF)
                token.Fail("escape out of range");
            bytes += static_cast<char>(value);
        } else if (e == 'x') {
            int value = 0, n = 0;
            // Looks one character ahead, so i ends on the last digit and needs no step back. At
            // most two digits count: \x41B is the byte 0x41 and then the letter B.
            for (; n < 2 && i + 1 < text.size() && HexDigit(text[i + 1]) >= 0; ++n)
                value = value * 16 + HexDigit(text[++i]);
            if (n == 0)
                token.Fail("malformed \\x escape");
            bytes += static_cast<char>(value);
        } else {
            token.Fail(std::string("unknown escape \\") + e);
        }
    }
}

}  // namespace

bool Token::IsKeyword(const char* keyword) const {
    if (kind != Kind::Identifier || text.size() != std::strlen(keyword))
        return false;
    // The text is raised to upper case but keyword is not, so keyword must be given in capitals.
    // The length test above keeps keyword[i] inside it.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) != keyword[i])
            return false;
    }
    return true;
}

std::vector<Token> Tokenize(const std::string& text, const std::string& file, int line) {
    static const char* const kPairs[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>"};
    static const std::string kSingles = ",|&^~!()+-*/%<>{}=@.";
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        Token token;
        // Set before the readers below run, because a fault they raise takes its place from the
        // token.
        token.file = file;
        token.line = line;
        if (IsIdentifierStart(c)) {
            std::size_t begin = i;
            while (i < text.size() && IsIdentifierChar(text[i])) ++i;
            token.kind = Token::Kind::Identifier;
            token.text = text.substr(begin, i - begin);
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            token.kind = Token::Kind::Number;
            std::size_t begin = i;
            i = ReadNumber(text, i, token);
            token.text = text.substr(begin, i - begin);
        } else if (c == '"') {
            token.kind = Token::Kind::String;
            i = ReadString(text, i, token);
        } else {
            token.kind = Token::Kind::Punct;
            // Pairs are tried first, or << would come out as two tokens. At the last character
            // compare sees one character and no pair matches.
            for (const char* pair : kPairs) {
                if (text.compare(i, 2, pair) == 0)
                    token.text = pair;
            }
            if (token.text.empty() && kSingles.find(c) != std::string::npos)
                token.text = std::string(1, c);
            if (token.text.empty())
                token.Fail("unexpected character " + Shown(c));
            i += token.text.size();
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

std::vector<Token> Preprocessor::Read(const std::string& path) {
    std::vector<Token> tokens;
    ReadFile(path, 0, tokens);
    Token end;
    end.file = path;
    end.line = tokens.empty() ? 1 : tokens.back().line;
    tokens.push_back(end);
    return tokens;
}

// The pointer leads into the macro map, so it goes stale when #undef removes the name. Null means
// not defined.
const Macro* Preprocessor::Find(const std::string& name) const {
    auto found = macros_.find(name);
    return found == macros_.end() ? nullptr : &found->second;
}

void Preprocessor::ReadFile(const std::string& path, int depth, std::vector<Token>& tokens) {
    std::string text;
    if (!ReadWhole(path, text))
        throw Error(path, 0, "cannot open file");
    files_.push_back(path);
    bool header = std::filesystem::path(path).extension() == ".h";
    std::vector<Condition> conditions;
    // Comments go before lines are joined, so a backslash at the end of a // comment does not pull
    // in the next line.
    for (const Line& line : SplitLines(StripComments(text))) {
        std::string trimmed = Trim(line.text);
        bool active = conditions.empty() || conditions.back().active;
        // Directives are passed on in skipped regions too, because nested #if and #endif must
        // still be matched there.
        if (!trimmed.empty() && trimmed[0] == '#') {
            Directive(trimmed.substr(1), path, line.number, depth, conditions, tokens);
        } else if (active && !header) {
            // Text that is switched off or sits in a header is not tokenized, so characters the
            // tokenizer refuses raise no fault there.
            for (Token& token : Tokenize(line.text, path, line.number))
                tokens.push_back(std::move(token));
        }
    }
    if (!conditions.empty())
        throw Error(path, SplitLines(text).size(), "#if without #endif");
}

void Preprocessor::Directive(const std::string& text, const std::string& file, int line, int depth,
                             std::vector<Condition>& conditions, std::vector<Token>& tokens) {
    auto [word, rest] = SplitWord(text);
    bool active = conditions.empty() || conditions.back().active;
    if (word == "if" || word == "ifdef" || word == "ifndef") {
        bool value = false;
        // A condition in a skipped region is not evaluated, as it may use names that are not
        // defined there.
        if (active) {
            value = word == "if" ? Test(rest, file, line)
                                 : (Find(SplitWord(rest).first) != nullptr) == (word == "ifdef");
        }
        // Pushed even when skipped, so that its #endif finds it. #if 0 in an active region pushes
        // {false, false, true}; a later #else sees that nothing was taken and turns its branch on.
        conditions.push_back({active && value, value, active});
        return;
    }
    // These come before the test for active below, since the branch they end may itself be
    // switched off.
    if (word == "elif" || word == "else" || word == "endif") {
        if (conditions.empty())
            throw Error(file, line, "#" + word + " without #if");
        Condition& c = conditions.back();
        if (word == "endif") {
            conditions.pop_back();
        } else if (c.taken || !c.outer) {
            c.active = false;
        } else {
            c.active = word == "else" || Test(rest, file, line);
            c.taken = c.active;
        }
        return;
    }
    if (!active)
        return;
    if (word == "include") {
        Include(rest, file, line, depth, tokens);
    } else if (word == "define") {
        Define(rest, file, line);
    } else if (word == "undef") {
        macros_.erase(SplitWord(rest).first);
    } else if (word == "pragma") {
        if (SplitWord(rest).first == "once")
            once_.insert(std::filesystem::weakly_canonical(file).string());
    } else if (word == "error") {
        throw Error(file, line, "#error " + rest);
    } else if (!word.empty()) {
        throw Error(file, line, "unknown directive #" + word);
    }
}

void Preprocessor::Include(const std::string& argument, const std::string& file, int line,
                           int depth, std::vector<Token>& tokens) {
    if (argument.size() < 2 || !((argument.front() == '"' && argument.back() == '"') ||
                                 (argument.front() == '<' && argument.back() == '>'))) {
        throw Error(file, line, "#include needs \"FILE\" or <FILE>");
    }
    // The script has depth 0 and the deepest allowed include depth 31, which also stops a file
    // that keeps including itself.
    if (depth + 1 >= kMaxIncludeDepth)
        throw Error(file, line, "includes nested too deeply");
    std::string name = argument.substr(1, argument.size() - 2);
    std::vector<std::filesystem::path> candidates;
    // Only a quoted name is looked for beside the including file; the include folders follow in
    // their given order, and the first regular file wins.
    if (argument.front() == '"')
        candidates.push_back(std::filesystem::path(file).parent_path() / name);
    for (const std::string& dir : options_.includeDirs)
        candidates.push_back(std::filesystem::path(dir) / name);
    for (const auto& candidate : candidates) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(candidate, error))
            continue;
        if (once_.count(std::filesystem::weakly_canonical(candidate).string()))
            return;
        ReadFile(candidate.string(), depth + 1, tokens);
        return;
    }
    // A header's own <...> includes are the C and C++ libraries', which hold nothing a
    // script uses.
    if (depth > 0 && argument.front() == '<')
        return;
    throw Error(file, line, "cannot open include file '" + name + "'");
}

void Preprocessor::Define(const std::string& rest, const std::string& file, int line) {
    auto [name, body] = SplitWord(rest);
    if (name.empty() || !IsIdentifierStart(name[0]))
        throw Error(file, line, "#define needs a name");
    Macro macro;
    std::string trimmed = Trim(rest);
    // F(x) is function-like, but F (x) is an object-like macro whose body is (x), because the
    // bracket must touch the name.
    macro.function = trimmed.size() > name.size() && trimmed[name.size()] == '(';
    macro.body = body;
    macro.file = file;
    macro.line = line;
    // A later definition replaces an earlier one without a fault.
    macros_[name] = std::move(macro);
}

bool Preprocessor::Test(const std::string& expression, const std::string& file, int line) const {
    std::vector<Token> tokens = Tokenize(expression, file, line);
    Token end;
    end.file = file;
    end.line = line;
    tokens.push_back(end);
    Cursor cursor(tokens);
    std::int64_t value = Evaluate(cursor, *this, Names::Condition);
    if (!cursor.AtEnd())
        cursor.Peek().Fail("unexpected '" + cursor.Peek().text + "' in #if");
    return value != 0;
}

}  // namespace w16rc
