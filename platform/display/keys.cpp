// Key names and characters of the US layout as virtual-key codes, and UTF-8 as typed text.
#include "display/keys.h"

#include <array>
#include <cctype>

#include "display/driver.h"
#include "kernel/ansi.h"
#include "vkeys.h"

namespace w16::display {
namespace {

// Maps key names and characters to virtual-key codes and back through constant tables, and
// converts text between UTF-8 and Windows-1252. KeyOfCharacter and CharacterOfKey read the same
// punctuation and shifted-digit tables in opposite directions, so an edit to a table changes both.
// TypedOfUtf8 takes one code point at a time with TakeUtf8 and passes it to the kernel's
// conversion, while Utf8OfAnsi goes byte by byte the other way. No state is kept between calls.
struct NamedKey {
    std::string_view name;
    WORD virtualKey;
};

// Names here must be lower case, because the comparison folds only the name being looked up.
constexpr std::array kNamedKeys{
    NamedKey{"enter", VK_RETURN}, NamedKey{"esc", VK_ESCAPE},     NamedKey{"tab", VK_TAB},
    NamedKey{"space", VK_SPACE},  NamedKey{"backspace", VK_BACK}, NamedKey{"delete", VK_DELETE},
    NamedKey{"home", VK_HOME},    NamedKey{"end", VK_END},        NamedKey{"left", VK_LEFT},
    NamedKey{"right", VK_RIGHT},  NamedKey{"up", VK_UP},          NamedKey{"down", VK_DOWN},
    NamedKey{"shift", VK_SHIFT},  NamedKey{"ctrl", VK_CONTROL},   NamedKey{"alt", VK_MENU},
};

// The punctuation keys: what each types without and with Shift.
struct OemKey {
    WORD virtualKey;
    char plain;
    char shifted;
};

constexpr std::array kOemKeys{
    OemKey{kVkOemSemicolon, ';', ':'},  OemKey{kVkOemPlus, '=', '+'},
    OemKey{kVkOemComma, ',', '<'},      OemKey{kVkOemMinus, '-', '_'},
    OemKey{kVkOemPeriod, '.', '>'},     OemKey{kVkOemSlash, '/', '?'},
    OemKey{kVkOemBackquote, '`', '~'},  OemKey{kVkOemLBracket, '[', '{'},
    OemKey{kVkOemBackslash, '\\', '|'}, OemKey{kVkOemRBracket, ']', '}'},
    OemKey{kVkOemQuote, '\'', '"'},
};

// Shift with the digit keys 0..9 of the US layout.
constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";

// Folds only a, so b must already be lower case: "Esc" matches "esc", but a table entry "Esc"
// would match nothing.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The cast matters: tolower is undefined for a negative char, which a byte beyond ASCII
        // can be.
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i])
            return false;
    }
    return true;
}

}  // namespace

std::optional<WORD> VirtualKeyOfName(std::string_view name) {
    if (name.empty())  // "shift+" names no key after its last '+'
        return std::nullopt;
    if (name.size() == 1) {
        unsigned char c = static_cast<unsigned char>(name[0]);
        // Letter and digit keys have their upper-case ASCII code as virtual-key code, so "a" and
        // "A" both give 0x41.
        if (std::isalpha(c))
            return static_cast<WORD>(std::toupper(c));
        if (std::isdigit(c))
            return static_cast<WORD>(c);
        return std::nullopt;
    }
    // A lone "f" has already returned as the letter key. Any other name of two or three characters
    // starting with f is settled here and never reaches the table, so a short table name starting
    // with f would not be found.
    if ((name[0] == 'f' || name[0] == 'F') && name.size() <= 3) {
        int number = 0;
        for (char c : name.substr(1)) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return std::nullopt;
            number = number * 10 + (c - '0');
        }
        // The test of the first digit refuses "f0" and "f01". For "f12" the loop builds 1, then
        // 12, and the result is VK_F1 + 11.
        if (name[1] != '0' && number >= 1 && number <= 12)
            return static_cast<WORD>(VK_F1 + number - 1);
        return std::nullopt;
    }
    for (const auto& key : kNamedKeys) {
        if (EqualsIgnoringCase(name, key.name))
            return key.virtualKey;
    }
    return std::nullopt;
}

std::optional<CharacterKey> KeyOfCharacter(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z')
        return CharacterKey{static_cast<WORD>(std::toupper(u)), false};
    if (u >= 'A' && u <= 'Z')
        return CharacterKey{static_cast<WORD>(u), true};
    if (u >= '0' && u <= '9')
        return CharacterKey{static_cast<WORD>(u), false};
    if (c == ' ')
        return CharacterKey{VK_SPACE, false};
    if (c == '\t')
        return CharacterKey{VK_TAB, false};
    // The position in the string is the digit: '#' is found at 3, giving the key '3' with Shift.
    if (auto digit = kShiftedDigits.find(c); digit != std::string_view::npos) {
        return CharacterKey{static_cast<WORD>('0' + digit), true};
    }
    for (const auto& key : kOemKeys) {
        if (c == key.plain)
            return CharacterKey{key.virtualKey, false};
        if (c == key.shifted)
            return CharacterKey{key.virtualKey, true};
    }
    return std::nullopt;
}

char CharacterOfKey(WORD virtualKey, bool shift) {
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        return static_cast<char>(shift ? virtualKey : std::tolower(virtualKey));
    }
    if (virtualKey >= '0' && virtualKey <= '9') {
        return shift ? kShiftedDigits[virtualKey - '0'] : static_cast<char>(virtualKey);
    }
    // These keys type the same character whether or not Shift is down.
    switch (virtualKey) {
        case VK_SPACE:
            return ' ';
        case VK_TAB:
            return '\t';
        case VK_RETURN:
            return '\r';
        case VK_BACK:
            return '\b';
        case VK_ESCAPE:
            return '\x1B';
    }
    for (const auto& key : kOemKeys) {
        if (virtualKey == key.virtualKey)
            return shift ? key.shifted : key.plain;
    }
    return 0;
}

namespace {

// The next character of UTF-8 text, taken off its front; nullopt for a malformed
// sequence (an overlong form, a surrogate, beyond U+10FFFF, cut short).
std::optional<char32_t> TakeUtf8(std::string_view& text) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Reads the first byte unchecked, so text must not be empty; the loop in TypedOfUtf8 ensures
    // that.
    unsigned char lead = byte(0);
    // Tested from the largest lead down. A continuation byte (0x80 to 0xBF) cannot start a
    // character and gets length 0.
    std::size_t length = lead < 0x80    ? 1
                         : lead >= 0xF0 ? 4
                         : lead >= 0xE0 ? 3
                         : lead >= 0xC0 ? 2
                                        : 0;
    // The length is checked before the loop below, which would otherwise read past the end of a
    // sequence cut short. A lead above 0xF4 could only encode values beyond U+10FFFF.
    if (length == 0 || length > text.size() || lead > 0xF4)
        return std::nullopt;
    // The shifted mask drops the length bits of the lead: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For C3 A9 the lead leaves 3, and the loop makes 3 << 6 | 0x29 = 0xE9.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    // Indexed by length: the smallest code point that needs that many bytes. C0 AF decodes to
    // 0x2F, below 0x80, and is refused as overlong.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    // The view moves on only after success; a malformed sequence stays at its front.
    text.remove_prefix(length);
    return c;
}

}  // namespace

std::optional<std::string> TypedOfUtf8(std::string_view utf8) {
    std::string typed;
    while (!utf8.empty()) {
        std::optional<char32_t> c = TakeUtf8(utf8);
        if (!c)
            return std::nullopt;
        // One byte is added per character even when the set lacks it, so the result has as many
        // bytes as the text has code points.
        typed.push_back(static_cast<char>(kernel::UnicodeToAnsi(*c).value_or(kUntypable)));
    }
    return typed;
}

std::string Utf8OfAnsi(std::string_view ansi) {
    std::string utf8;
    for (char byte : ansi) {
        char32_t c = kernel::AnsiToUnicode(static_cast<BYTE>(byte));
        if (c == 0)
            c = byte ? U'\uFFFD' : U' ';  // a byte the set leaves unused, or a stray NUL
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | c >> 6);
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Three bytes suffice, since no Windows-1252 character lies above U+FFFF. The euro
            // sign, U+20AC, becomes E2 82 AC.
            utf8 += static_cast<char>(0xE0 | c >> 12);
            utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

}  // namespace w16::display
