// The module definition: NAME, DESCRIPTION, EXETYPE, STUB, CODE, DATA, HEAPSIZE, STACKSIZE
// and EXPORTS, one statement a line, ';' starting a comment.
//
// An export line may end in the comment "; from HEADER": the program header that declares
// the procedure, which the generated source includes to take its address.
#include <cctype>
#include <string_view>
#include <fstream>
#include <set>
#include <sstream>

#include "tools/rc/rc.h"

namespace w16rc {
namespace {

// Reads a module definition file into a Definition, stopping with an Error that names file and
// line at the first fault. ReadDefinition runs a Reader, whose Read cuts each line into words with
// Split and gives them to Line, which picks the statement by its first word. The only state
// carried between lines is the Definition being filled and whether an EXPORTS block is open.
// Ordinals left out are assigned after the last line, when all the explicit ones are known.
const std::set<std::string> kSegmentAttributes = {
    "MOVEABLE",   "MOVABLE", "FIXED",    "DISCARDABLE", "NONDISCARDABLE", "PRELOAD",
    "LOADONCALL", "PURE",    "IMPURE",   "SHARED",      "NONSHARED",      "SINGLE",
    "MULTIPLE",   "NONE",    "READONLY", "READWRITE",   "EXECUTEONLY",    "EXECUTEREAD"};
// Accepted after an export so that such files can be read, but not recorded in the Definition.
const std::set<std::string> kExportFlags = {"RESIDENTNAME", "NODATA", "PRIVATE"};

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// One line split into words: quoted texts ('...' or "...") are one word, without quotes;
// '=' and '@' stand alone; the comment after ';' is kept apart.
struct LineWords {
    std::vector<std::string> words;
    std::vector<bool> quoted;
    std::string comment;
};

// The words and quoted lists grow together, so one index serves both. A bare word ends at a space
// or at any of ; = ' " @, which makes "Foo=Bar @2 ; from a.h" the words Foo, =, Bar, @ and 2 with
// the comment " from a.h". A ';' inside quotes is plain text, because the quote branch consumes up
// to the closing mark.
LineWords Split(const std::string& text, const std::string& file, int line) {
    LineWords out;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == ';') {
            out.comment = text.substr(i + 1);
            break;
        } else if (c == '\'' || c == '"') {
            std::size_t end = text.find(c, i + 1);
            if (end == std::string::npos)
                throw Error(file, line, "quoted text not closed on its line");
            out.words.push_back(text.substr(i + 1, end - i - 1));
            out.quoted.push_back(true);
            i = end + 1;
        } else if (c == '=' || c == '@') {
            out.words.emplace_back(1, c);
            out.quoted.push_back(false);
            ++i;
        } else {
            std::size_t begin = i;
            while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])) &&
                   std::string_view(";='\"@").find(text[i]) == std::string_view::npos)
                ++i;
            out.words.push_back(text.substr(begin, i - begin));
            out.quoted.push_back(false);
        }
    }
    return out;
}

// Base 0 lets the prefix choose the radix: "16" is 16, "0x10" is 16 and "010" is 8. The limit is
// checked on the full value, so callers can narrow the result to the width that their limit fits.
std::uint32_t ParseNumber(const std::string& word, std::uint32_t limit, const std::string& file,
                          int line, const std::string& what) {
    std::size_t used = 0;
    unsigned long value = 0;
    try {
        value = std::stoul(word, &used, 0);
    } catch (const std::exception&) {
        used = 0;
    }
    // Comparing used with the length refuses trailing text, as in "12k", where only two characters
    // are read. The sign needs its own test because stoul accepts "-1" and wraps it to a huge
    // value.
    if (used == 0 || used != word.size() || word[0] == '-')
        throw Error(file, line, "expected a number for " + what);
    if (value > limit)
        throw Error(file, line, what + " " + word + " out of range");
    return static_cast<std::uint32_t>(value);
}

bool IsName(const std::string& word) {
    if (word.empty() || !(std::isalpha(static_cast<unsigned char>(word[0])) || word[0] == '_'))
        return false;
    for (char c : word) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return true;
}

// Good for one file: Read moves the Definition out at the end, so a Reader must not be used again
// afterwards.
class Reader {
  public:
    explicit Reader(const std::string& path) { definition_.file = path; }

    Definition Read() {
        std::ifstream in(definition_.file);
        if (!in)
            throw Error(definition_.file, 0, "cannot open file");
        std::string text;
        int line = 0;
        while (std::getline(in, text)) {
            ++line;
            if (!text.empty() && text.back() == '\r')
                text.pop_back();
            // A text file holds no NUL byte; one is refused rather than kept in a name.
            if (text.find('\0') != std::string::npos)
                Fail(line, "unexpected NUL byte");
            Line(Split(text, definition_.file, line), line);
        }
        return std::move(definition_);
    }

  private:
    [[noreturn]] void Fail(int line, const std::string& reason) const {
        throw Error(definition_.file, line, reason);
    }

    void Line(const LineWords& l, int line) {
        // Blank and comment-only lines return before inExports_ is touched, so they may stand
        // inside an EXPORTS block.
        if (l.words.empty())
            return;
        // A quoted first word yields an empty keyword, which matches no statement and no export,
        // so it ends in the unknown statement fault.
        std::string keyword = l.quoted[0] ? "" : Upper(l.words[0]);
        std::vector<std::string> rest(l.words.begin() + 1, l.words.end());
        if (keyword == "NAME") {
            if (rest.empty() || !IsName(rest[0]))
                Fail(line, "NAME needs a module name");
            // One further word after the module name is accepted and not kept.
            if (rest.size() > 2)
                Fail(line, "unexpected '" + rest[2] + "' after NAME");
            definition_.name = rest[0];
            inExports_ = false;
        } else if (keyword == "DESCRIPTION") {
            // The index into quoted is one higher than into rest, since rest leaves out the
            // keyword; the size test comes first so that quoted[1] exists.
            if (rest.size() != 1 || !l.quoted[1])
                Fail(line, "DESCRIPTION needs one quoted text");
            definition_.description = rest[0];
            inExports_ = false;
        } else if (keyword == "EXETYPE") {
            ExeType(rest, line);
        } else if (keyword == "STUB") {
            // The file name is checked for form only; nothing of it is stored.
            if (rest.size() != 1 || !l.quoted[1])
                Fail(line, "STUB needs one quoted file name");
            inExports_ = false;
        } else if (keyword == "CODE" || keyword == "DATA") {
            Segment(keyword, rest, line);
        } else if (keyword == "HEAPSIZE" || keyword == "STACKSIZE") {
            if (rest.size() != 1)
                Fail(line, keyword + " needs one number");
            auto value = static_cast<std::uint16_t>(
                ParseNumber(rest[0], 0xFFFF, definition_.file, line, keyword));
            (keyword == "HEAPSIZE" ? definition_.heapSize : definition_.stackSize) = value;
            inExports_ = false;
        } else if (keyword == "EXPORTS") {
            inExports_ = true;
            // The first export may share the line with EXPORTS; the keyword is already removed
            // from rest.
            if (!rest.empty())
                Export(rest, l.comment, line);
        } else if (inExports_ && !l.quoted[0]) {
            // Reached only after all keywords have been tried, so inside the block a line starting
            // with DATA, in any case, is a statement and closes the block instead of exporting
            // that name.
            Export(l.words, l.comment, line);
        } else {
            Fail(line, "unknown statement '" + l.words[0] + "'");
        }
    }

    // Packs the version with the major number in the high byte: "3.0" gives 0x0300, while "3.1"
    // and "3.10" both give 0x030A. With no version given, expectedVersion is left as it was.
    void ExeType(const std::vector<std::string>& rest, int line) {
        inExports_ = false;
        if (rest.empty() || Upper(rest[0]) != "WINDOWS")
            Fail(line, "EXETYPE must be WINDOWS");
        if (rest.size() == 1)
            return;
        std::size_t dot = rest[1].find('.');
        if (rest.size() > 2 || dot == std::string::npos)
            Fail(line, "EXETYPE WINDOWS needs a version such as 3.0");
        std::uint32_t major =
            ParseNumber(rest[1].substr(0, dot), 0xFF, definition_.file, line, "version");
        std::uint32_t minor =
            ParseNumber(rest[1].substr(dot + 1), 0xFF, definition_.file, line, "version");
        // "3.1" is minor version 10, as the 16-bit system counts it.
        if (rest[1].size() - dot - 1 == 1)
            minor *= 10;
        if (minor > 0xFF)
            Fail(line, "version out of range");
        definition_.expectedVersion = static_cast<std::uint16_t>(major << 8 | minor);
    }

    // Stores the attributes in upper case with one space between them, so "moveable  preload"
    // becomes "MOVEABLE PRELOAD". A second CODE or DATA line replaces the first one's text.
    void Segment(const std::string& keyword, const std::vector<std::string>& rest, int line) {
        inExports_ = false;
        std::string attributes;
        for (const std::string& word : rest) {
            if (!kSegmentAttributes.count(Upper(word)))
                Fail(line, "unknown " + keyword + " attribute '" + word + "'");
            if (!attributes.empty())
                attributes += ' ';
            attributes += Upper(word);
        }
        (keyword == "CODE" ? definition_.code : definition_.data) = attributes;
    }

    // EXPORTED [= Internal] [@ordinal] [RESIDENTNAME] [NODATA] [parameter words]
    void Export(const std::vector<std::string>& words, const std::string& comment, int line) {
        w16rc::Export e;
        e.line = line;
        std::size_t i = 0;
        // words must not be empty; both calls in Line see to that.
        if (!IsName(words[i]))
            Fail(line, "unknown statement '" + words[i] + "'");
        e.name = words[i++];
        e.internal = e.name;
        if (i < words.size() && words[i] == "=") {
            if (++i >= words.size() || !IsName(words[i]))
                Fail(line, "expected the internal name after '='");
            e.internal = words[i++];
        }
        if (i < words.size() && words[i] == "@") {
            if (++i >= words.size())
                Fail(line, "expected the ordinal after '@'");
            e.ordinal = static_cast<std::uint16_t>(
                ParseNumber(words[i++], 0xFFFF, definition_.file, line, "ordinal"));
            // Zero means "no ordinal given" to the duplicate test below and to AssignOrdinals, so
            // it cannot be a real ordinal.
            if (e.ordinal == 0)
                Fail(line, "ordinal 0 is not allowed");
        }
        // Words starting with a digit are the parameter words; like the flags they are let through
        // and dropped.
        for (; i < words.size(); ++i) {
            if (!kExportFlags.count(Upper(words[i])) &&
                !std::isdigit(static_cast<unsigned char>(words[i][0]))) {
                Fail(line, "unexpected '" + words[i] + "' in an export");
            }
        }
        // Only a comment whose first word is exactly "from" names a header, and only the next word
        // is taken; any other comment is ignored.
        std::istringstream note(comment);
        std::string from, header;
        if (note >> from >> header && from == "from")
            e.header = header;
        for (const w16rc::Export& other : definition_.exports) {
            // Names are compared without regard to case, so Foo and FOO cannot both be exported.
            if (Upper(other.name) == Upper(e.name))
                Fail(line, "duplicate export " + e.name);
            if (e.ordinal && other.ordinal == e.ordinal)
                Fail(line, "duplicate ordinal @" + std::to_string(e.ordinal));
        }
        definition_.exports.push_back(std::move(e));
    }

    Definition definition_;
    bool inExports_ = false;
};

// Exports without an ordinal get the lowest ones left free, in the order given.
void AssignOrdinals(Definition& definition) {
    // Filled from the whole list first, because an explicit ordinal may stand after an export that
    // has none. For A, B @1, C @3, D the result is A = 2 and D = 4. The zeros of unnumbered
    // exports enter the set too, without effect, as the search starts at 1.
    std::set<std::uint16_t> used;
    for (const auto& e : definition.exports) used.insert(e.ordinal);
    std::uint16_t next = 1;
    for (auto& e : definition.exports) {
        if (e.ordinal)
            continue;
        while (used.count(next)) ++next;
        e.ordinal = next;
        used.insert(next);
    }
}

}  // namespace

Definition ReadDefinition(const std::string& path) {
    Definition definition = Reader(path).Read();
    if (definition.name.empty())
        throw Error(path, 1, "the module definition has no NAME");
    AssignOrdinals(definition);
    return definition;
}

}  // namespace w16rc
