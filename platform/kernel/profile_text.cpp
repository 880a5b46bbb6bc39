// The text model of an initialization file: finding, listing and editing sections and
// keys in place.
#include <algorithm>

#include "kernel/ansi.h"
#include "kernel/profile.h"

namespace w16::kernel {
namespace {

// A CR counts as a blank, so that one left over from a line end ("\r\r\n", or a lone CR
// at the end of the file) never becomes part of a name or a value.
constexpr std::string_view kBlanks = " \t\r";
// The UTF-8 byte-order mark that some editors put at the start of a file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text) {
    auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

bool Quoted(std::string_view value) {
    return value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front();
}

// What a line holds: a section header, a key and its value, or nothing to look at
// (blank, comment, text without '='). A NUL byte ends what is looked at.
struct Parsed {
    enum class Kind { Other, Section, Key } kind = Kind::Other;
    std::string_view name;
    std::string_view value;
};

Parsed Parse(std::string_view text) {
    text = Trim(text.substr(0, text.find('\0')));
    if (text.empty() || text.front() == ';')
        return {};
    if (text.front() == '[') {
        text.remove_prefix(1);
        return {Parsed::Kind::Section, Trim(text.substr(0, text.find(']')))};
    }
    auto equals = text.find('=');
    if (equals == std::string_view::npos)
        return {};
    return {Parsed::Kind::Key, Trim(text.substr(0, equals)), Trim(text.substr(equals + 1))};
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != text.npos;
}

}  // namespace

IniText::Line IniText::LineAt(std::size_t position) const {
    // A byte-order mark at the start is no part of the first line: it would hide the first
    // section's header.
    if (position == 0 && bytes_.starts_with(kByteOrderMark))
        position = kByteOrderMark.size();
    auto newline = bytes_.find('\n', position);
    std::size_t end = newline == std::string::npos ? bytes_.size() : newline;
    std::size_t next = newline == std::string::npos ? bytes_.size() : newline + 1;
    if (end > position && bytes_[end - 1] == '\r')
        --end;
    return {position, end, next};
}

IniText::Line IniText::LastLine() const {
    std::size_t start = 0;
    if (bytes_.size() >= 2) {
        auto newline = bytes_.rfind('\n', bytes_.size() - 2);
        if (newline != std::string::npos)
            start = newline + 1;
    }
    return LineAt(start);
}

std::string_view IniText::Text(const Line& line) const {
    return std::string_view(bytes_).substr(line.begin, line.textEnd - line.begin);
}

std::optional<IniText::Section> IniText::FindSection(std::string_view name) const {
    name = Trim(name);
    std::optional<Section> found;
    for (std::size_t at = 0; at < bytes_.size();) {
        Line line = LineAt(at);
        Parsed parsed = Parse(Text(line));
        if (parsed.kind == Parsed::Kind::Section) {
            if (found) {
                found->end = line.begin;
                return found;
            }
            if (EqualNoCase(parsed.name, name))
                found = Section{line.begin, line.next, 0};
        }
        at = line.next;
    }
    if (found)
        found->end = bytes_.size();
    return found;
}

std::optional<IniText::Line> IniText::FindKey(const Section& section, std::string_view key) const {
    key = Trim(key);
    for (std::size_t at = section.body; at < section.end;) {
        Line line = LineAt(at);
        Parsed parsed = Parse(Text(line));
        if (parsed.kind == Parsed::Kind::Key && EqualNoCase(parsed.name, key))
            return line;
        at = line.next;
    }
    return std::nullopt;
}

// New lines end as the file's first line does; a file of its own ends lines with LF.
std::string IniText::LineEnd() const {
    Line first = LineAt(0);
    return first.textEnd + 2 == first.next ? "\r\n" : "\n";
}

// What ends the line that stops at `end` before anything is put after it: nothing after a
// LF, a LF after a lone CR (which already ends the line: "\r\n", never "\r\r\n"), and
// otherwise a line end.
std::string IniText::EndOfLineAt(std::size_t end) const {
    char last = end > LineAt(0).begin ? bytes_[end - 1] : '\0';
    return last == '\n' ? "" : last == '\r' ? "\n" : LineEnd();
}

std::optional<std::string> IniText::Value(std::string_view section, std::string_view key) const {
    auto found = FindSection(section);
    if (!found)
        return std::nullopt;
    auto line = FindKey(*found, key);
    if (!line)
        return std::nullopt;
    std::string_view value = Parse(Text(*line)).value;
    if (Quoted(value))
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

std::string IniText::NameList(std::size_t from, std::size_t to, bool sections,
                              std::size_t room) const {
    auto kind = sections ? Parsed::Kind::Section : Parsed::Kind::Key;
    std::string list;
    for (std::size_t at = from; at < to && list.size() <= room;) {
        Line line = LineAt(at);
        Parsed parsed = Parse(Text(line));
        if (parsed.kind == kind) {
            list.append(parsed.name);
            list.push_back('\0');
        }
        at = line.next;
    }
    return list;
}

std::string IniText::SectionList(std::size_t room) const {
    return NameList(0, bytes_.size(), true, room);
}

std::string IniText::KeyList(std::string_view section, std::size_t room) const {
    auto found = FindSection(section);
    return found ? NameList(found->body, found->end, false, room) : std::string();
}

bool IniText::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string eol = LineEnd();
    std::string text = std::string(Trim(key)) + "=";
    // A value that reading would strip of quotes or blanks goes in a pair of quotes.
    bool enclose = Quoted(value) || (!value.empty() && (kBlanks.find(value.front()) != value.npos ||
                                                        kBlanks.find(value.back()) != value.npos));
    text += enclose ? '"' + std::string(value) + '"' : std::string(value);

    auto found = FindSection(section);
    if (!found) {
        std::string added;
        if (bytes_.size() > LineAt(0).begin) {
            added += EndOfLineAt(bytes_.size());
            // A blank line between the last section and the new one.
            if (!Trim(Text(LastLine())).empty())
                added += eol;
        }
        bytes_ += added + "[" + std::string(Trim(section)) + "]" + eol + text + eol;
        return true;
    }
    if (auto line = FindKey(*found, key)) {
        if (Text(*line) == text)
            return false;
        bytes_.replace(line->begin, line->textEnd - line->begin, text);
        return true;
    }
    // After the last line of the section that is not blank.
    Line after = LineAt(found->header);
    for (std::size_t at = found->body; at < found->end;) {
        Line line = LineAt(at);
        if (!Trim(Text(line)).empty())
            after = line;
        at = line.next;
    }
    // The last line may have no line end, or a lone CR, to put the new line after.
    bytes_.insert(after.next, EndOfLineAt(after.next) + text + eol);
    return true;
}

bool IniText::DeleteKey(std::string_view section, std::string_view key) {
    bool changed = false;
    while (auto found = FindSection(section)) {
        auto line = FindKey(*found, key);
        if (!line)
            break;
        bytes_.erase(line->begin, line->next - line->begin);
        changed = true;
    }
    return changed;
}

bool IniText::DeleteSection(std::string_view section) {
    bool changed = false;
    while (auto found = FindSection(section)) {
        bytes_.erase(found->header, found->end - found->header);
        changed = true;
    }
    return changed;
}

bool IniText::WritableSection(std::string_view section) {
    return !HasLineBreak(section) && section.find(']') == section.npos;
}

bool IniText::WritableKey(std::string_view key) {
    key = Trim(key);
    return !HasLineBreak(key) && key.find('=') == key.npos &&
           (key.empty() || (key.front() != '[' && key.front() != ';'));
}

bool IniText::WritableValue(std::string_view value) {
    return !HasLineBreak(value);
}

}  // namespace w16::kernel
