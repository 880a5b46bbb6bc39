// Parsing the headless input script into steps and events.
#include "display/headless/input_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <sstream>

#include "display/keys.h"
#include "kernel/host_file.h"
#include "vkeys.h"

namespace w16::display {
namespace {

// A script read from a file is bounded, so a wrong path to a huge file fails cleanly.
constexpr std::size_t kMaxScriptBytes = 4u << 20;

// The result is a view into the caller's text, so it lives no longer than that text does. '\r'
// counts as a blank so that a script with CRLF line ends parses like one with plain '\n'; '\n'
// itself is not in the set, because ParseInputScript splits on it first. Text of blanks alone
// gives an empty view.
std::string_view Trim(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    // std::tolower is undefined for negative values other than EOF, and a byte from 0x80 up can be
    // negative as a plain char, hence the cast to unsigned char.
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The whole text must be the number: an optional '-' and then digits alone. An empty text, a lone
// "-", "+5" and "5 6" all give nullopt. "-32768" loses its sign, is read as 32768, is negated and
// then meets the range check.
std::optional<int64_t> ParseInteger(std::string_view text, int64_t min, int64_t max) {
    bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.remove_prefix(1);
    // Twelve digits at most keep the value below 10^12, so the loop cannot overflow int64_t before
    // the range is checked. Leading zeros count towards the twelve.
    if (text.empty() || text.size() > 12)
        return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (negative)
        value = -value;
    if (value < min || value > max)
        return std::nullopt;
    return value;
}

std::string Hex(char c) {
    char code[8];
    // Without the cast a negative char would be widened with its sign, and the byte 0xE9 would
    // print as 0xFFFFFFE9, too long for the buffer.
    std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(c));
    return code;
}

InputEvent Key(InputKind kind, WORD virtualKey) {
    InputEvent event;
    event.kind = kind;
    event.virtualKey = virtualKey;
    return event;
}

// The buttons' names in the script, in MouseButton's order.
constexpr std::array<const char*, 3> kButtonNames{"left", "right", "middle"};

// The enumerator's value indexes both kButtonNames and HeldButtons with no bounds check, so a new
// button needs an entry in the names, whose count also sizes HeldButtons.
std::size_t IndexOfButton(MouseButton button) {
    return static_cast<std::size_t>(button);
}

std::optional<MouseButton> ButtonOfName(std::string_view name) {
    // Only the name given is lowered, so the table's entries must stay in lower case. Comparing a
    // const char* with the std::string compares characters, not addresses.
    auto it = std::find(kButtonNames.begin(), kButtonNames.end(), Lower(name));
    if (it == kButtonNames.end())
        return std::nullopt;
    return static_cast<MouseButton>(it - kButtonNames.begin());
}

// The mouse buttons the steps so far leave down, so that a press of a button already
// down or a release of one that is up, which no mouse can send, is refused.
using HeldButtons = std::array<bool, kButtonNames.size()>;

// One step's text turned into a step, or a reason why it cannot be.
class StepParser {
  public:
    // Expects a step already trimmed and not empty. verb_ is a lowered copy, but rest_ and raw_
    // point into the script's text, which must outlive the parser. For "type  Hi", with two
    // blanks, verb_ is "type", rest_ is "Hi" and raw_ is " Hi".
    StepParser(std::string_view text, HeldButtons& held) : held_(held) {
        auto blank = text.find_first_of(" \t");
        verb_ = Lower(text.substr(0, blank));
        if (blank != std::string_view::npos)
            rest_ = Trim(text.substr(blank + 1));
        // type keeps its text as written after the one blank that ends the verb.
        if (blank != std::string_view::npos)
            raw_ = text.substr(blank + 1);
    }

    // Each branch either returns a step or sets `reason` and returns nullopt. A refused step
    // leaves held_ as it was.
    std::optional<ScriptStep> Parse(std::string& reason) {
        if (verb_ == "wait")
            return ParseWait(reason);
        if (verb_ == "key" || verb_ == "down" || verb_ == "up")
            return ParseKey(reason);
        if (verb_ == "type")
            return ParseType(reason);
        if (verb_ == "move")
            return ParseMove(reason);
        if (verb_ == "click")
            return Click(MouseButton::Left, reason);
        if (verb_ == "rclick")
            return Click(MouseButton::Right, reason);
        if (verb_ == "mclick")
            return Click(MouseButton::Middle, reason);
        if (verb_ == "press" || verb_ == "release")
            return ParseButton(reason);
        if (verb_ == "snapshot")
            return ParseSnapshot(reason);
        reason = "unknown step '" + verb_ + "'";
        return std::nullopt;
    }

  private:
    std::optional<ScriptStep> ParseWait(std::string& reason) {
        // rest_ is empty for a bare "wait", which ParseInteger refuses like any other text that is
        // no number. The upper bound has ten digits, within the twelve it accepts.
        auto millis = ParseInteger(rest_, 0, 0xFFFFFFFFll);
        if (!millis) {
            reason = "wait needs milliseconds from 0 to 4294967295";
            return std::nullopt;
        }
        ScriptStep step;
        step.kind = StepKind::Wait;
        step.millis = static_cast<uint64_t>(*millis);
        return step;
    }

    // For "key alt+f4" the names become VK_MENU and then F4, and the events are Alt down, F4 down,
    // F4 up, Alt up. "down" gives the first two of these and "up" the last two.
    std::optional<ScriptStep> ParseKey(std::string& reason) {
        if (rest_.empty()) {
            reason = verb_ + " needs a key name";
            return std::nullopt;
        }
        std::vector<WORD> keys;  // modifiers first, the key last
        std::string_view names = rest_;
        for (;;) {
            auto plus = names.find('+');
            std::string_view name = Trim(names.substr(0, plus));
            auto virtualKey = VirtualKeyOfName(name);
            if (!virtualKey) {
                reason = "unknown key name '" + std::string(name) + "'";
                return std::nullopt;
            }
            bool last = plus == std::string_view::npos;
            // Only names before the last '+' must be modifiers. The last may be any known key, a
            // modifier included, so "key shift" is accepted.
            if (!last && *virtualKey != VK_SHIFT && *virtualKey != VK_CONTROL &&
                *virtualKey != VK_MENU) {
                reason = '\'' + std::string(name) + "' is not a modifier (shift, ctrl, alt)";
                return std::nullopt;
            }
            keys.push_back(*virtualKey);
            if (last)
                break;
            names.remove_prefix(plus + 1);
        }
        ScriptStep step;
        if (verb_ != "up") {
            for (WORD key : keys) step.events.push_back(Key(InputKind::KeyDown, key));
        }
        if (verb_ != "down") {
            // Releasing in reverse keeps the modifiers down until the key itself is up.
            for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
                step.events.push_back(Key(InputKind::KeyUp, *it));
            }
        }
        return step;
    }

    std::optional<ScriptStep> ParseType(std::string& reason) {
        if (raw_.empty()) {
            reason = "type needs text";
            return std::nullopt;
        }
        ScriptStep step;
        std::string_view text = raw_;
        while (!text.empty()) {
            if (static_cast<unsigned char>(text.front()) < 0x80) {
                if (!TypeKey(text.front(), step, reason))
                    return std::nullopt;
                text.remove_prefix(1);
                continue;
            }
            // The characters beyond ASCII have no key on the US layout: each is the press of
            // an unassigned key that types it, as a layout or an input method that has it does.
            auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
            // In UTF-8 every byte of a character beyond ASCII is 0x80 or more, so a run cut at the
            // next ASCII byte never splits a character. The run has at least one byte here, so the
            // loop always advances.
            std::size_t end = std::find_if(text.begin(), text.end(), ascii) - text.begin();
            std::optional<std::string> typed = TypedOfUtf8(text.substr(0, end));
            if (!typed) {
                reason = "the text is not UTF-8 at " + Hex(text.front());
                return std::nullopt;
            }
            // TypedOfUtf8 gives one byte for each character, so the two UTF-8 bytes of é make one
            // press and one release. Only the press carries the text.
            for (char c : *typed) {
                InputEvent down = Key(InputKind::KeyDown, kVkUnassigned);
                down.text = std::string(1, c);
                step.events.push_back(std::move(down));
                step.events.push_back(Key(InputKind::KeyUp, kVkUnassigned));
            }
            text.remove_prefix(end);
        }
        return step;
    }

    // The keys that type one ASCII character on the US layout, Shift around it if needed.
    static bool TypeKey(char c, ScriptStep& step, std::string& reason) {
        // 'a' gives two events and 'A' four: Shift down, A down, A up, Shift up. Shift is released
        // after each character, so "AB" presses it twice. A refusal comes before any event is
        // added.
        auto key = KeyOfCharacter(c);
        if (!key) {
            reason = "no key types the character " + Hex(c);
            return false;
        }
        if (key->shift)
            step.events.push_back(Key(InputKind::KeyDown, VK_SHIFT));
        step.events.push_back(Key(InputKind::KeyDown, key->virtualKey));
        step.events.push_back(Key(InputKind::KeyUp, key->virtualKey));
        if (key->shift)
            step.events.push_back(Key(InputKind::KeyUp, VK_SHIFT));
        return true;
    }

    std::optional<ScriptStep> ParseMove(std::string& reason) {
        std::istringstream words{std::string(rest_)};
        std::string x, y, extra;
        // A missing word stays empty and fails in ParseInteger; a third word lands in `extra` and
        // is refused.
        words >> x >> y >> extra;
        auto px = ParseInteger(x, -32768, 32767);
        auto py = ParseInteger(y, -32768, 32767);
        if (!px || !py || !extra.empty()) {
            reason = "move needs two coordinates X Y from -32768 to 32767";
            return std::nullopt;
        }
        InputEvent event;
        event.kind = InputKind::MouseMove;
        // The range checked above is that of int16_t, so the casts lose nothing. It is not the
        // screen's range, which the parser does not know.
        event.position = POINT{static_cast<int16_t>(*px), static_cast<int16_t>(*py)};
        ScriptStep step;
        step.events.push_back(event);
        return step;
    }

    // The button is up again after the step, so held_ is only checked and never changed.
    std::optional<ScriptStep> Click(MouseButton button, std::string& reason) {
        if (!rest_.empty()) {
            reason = verb_ + " takes nothing after it";
            return std::nullopt;
        }
        if (held_[IndexOfButton(button)]) {
            reason = ButtonReason(button, "already down");
            return std::nullopt;
        }
        ScriptStep step;
        step.events.push_back(ButtonEvent(InputKind::ButtonDown, button));
        step.events.push_back(ButtonEvent(InputKind::ButtonUp, button));
        return step;
    }

    // press or release, of the left button unless another is named.
    std::optional<ScriptStep> ParseButton(std::string& reason) {
        std::istringstream words{std::string(rest_)};
        std::string name, extra;
        words >> name >> extra;
        if (name.empty())
            name = "left";
        if (!extra.empty()) {
            reason = verb_ + " takes one button name at most (left, right, middle)";
            return std::nullopt;
        }
        auto button = ButtonOfName(name);
        if (!button) {
            reason = "unknown button name '" + name + "' (left, right, middle)";
            return std::nullopt;
        }
        bool press = verb_ == "press";
        // A reference, so that the assignment below reaches the record shared by all the steps.
        bool& down = held_[IndexOfButton(*button)];
        // Equal values mean the step would change nothing: a press (true) of a button already down
        // (true), or a release (false) of one that is up (false).
        if (down == press) {
            reason = ButtonReason(*button, press ? "already down" : "not down");
            return std::nullopt;
        }
        // Set only once nothing can refuse the step; the parser of the next step sees it.
        down = press;
        ScriptStep step;
        step.events.push_back(
            ButtonEvent(press ? InputKind::ButtonDown : InputKind::ButtonUp, *button));
        return step;
    }

    static std::string ButtonReason(MouseButton button, const char* state) {
        return std::string("the ") + kButtonNames[IndexOfButton(button)] + " button is " + state;
    }

    static InputEvent ButtonEvent(InputKind kind, MouseButton button) {
        InputEvent event;
        event.kind = kind;
        event.button = button;
        return event;
    }

    // The path is the whole rest of the step, so blanks inside it and its case are kept. Nothing
    // is opened here; a path that cannot be written does not make the script malformed.
    std::optional<ScriptStep> ParseSnapshot(std::string& reason) {
        if (rest_.empty()) {
            reason = "snapshot needs a file path";
            return std::nullopt;
        }
        ScriptStep step;
        step.kind = StepKind::Snapshot;
        step.path = std::string(rest_);
        return step;
    }

    // Owned by ParseInputScript, since each step has a parser of its own and the buttons must be
    // remembered between them.
    HeldButtons& held_;
    std::string verb_;
    std::string_view rest_;
    std::string_view raw_;
};

}  // namespace

std::optional<std::vector<ScriptStep>> ParseInputScript(std::string_view text, std::string& error) {
    std::vector<ScriptStep> steps;
    HeldButtons held{};  // none down
    int line = 1;
    std::size_t start = 0;
    // start equals the size for an empty text or after a final separator; that last piece is empty
    // and skipped. The next start is then size + 1, which ends the loop.
    while (start <= text.size()) {
        // The split comes before the verb is known, so a ';' ends a type or snapshot step like any
        // other.
        auto end = text.find_first_of(";\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view stepText = Trim(text.substr(start, end - start));
        if (!stepText.empty()) {
            std::string reason;
            auto step = StepParser(stepText, held).Parse(reason);
            if (!step) {
                error = "input script, line " + std::to_string(line) + ", step " +
                        std::to_string(steps.size() + 1) + " '" + std::string(stepText) +
                        "': " + reason;
                return std::nullopt;
            }
            steps.push_back(std::move(*step));
        }
        // Counted after the step is parsed, so an error names the line the step stands on. The
        // size check comes first because `end` may lie one past the last character.
        if (end < text.size() && text[end] == '\n')
            ++line;
        start = end + 1;
    }
    return steps;
}

std::optional<std::vector<ScriptStep>> LoadInputScript(const std::string& setting,
                                                       std::string& error) {
    // Only an '@' as the very first character names a file; with a blank before it the setting is
    // parsed as a script.
    if (setting.empty() || setting[0] != '@')
        return ParseInputScript(setting, error);
    std::string path = setting.substr(1);
    kernel::HostFileText file = kernel::ReadRegularFile(path, kMaxScriptBytes);
    // A file read only in part is refused too, since a script cut short could still parse and
    // would then run without its last steps.
    if (file.state != kernel::HostFileText::State::Read || !file.complete) {
        // The order matters: the size is blamed only when the file is not missing and the read
        // gave no error text.
        std::string why = file.state == kernel::HostFileText::State::Missing ? "no such file"
                          : !file.error.empty()                              ? file.error
                                                                             : "larger than 4 MiB";
        error = "input script: cannot read '" + path + "': " + why;
        return std::nullopt;
    }
    const std::string& text = file.bytes;
    return ParseInputScript(text, error);
}

}  // namespace w16::display
