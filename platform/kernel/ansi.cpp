// The case rules of the ANSI character set (Windows-1252).
#include "kernel/ansi.h"

namespace w16::kernel {
namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; 0 marks the five unused bytes.
constexpr char16_t kHighCharacters[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

char32_t AnsiToUnicode(BYTE c) {
    if (c >= 0x80 && c < 0xA0)
        return kHighCharacters[c - 0x80];
    return c;
}

std::optional<BYTE> UnicodeToAnsi(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<BYTE>(c);
    // Only 0x80..0x9F gets this far among the low values; these code points have no byte here.
    if (c <= 0xFF)
        return std::nullopt;
    // The table index gives the byte: U+0160 sits at index 10, hence 0x8A. The zero entries cannot
    // match, as 0 has already returned above.
    for (int i = 0; i < 32; ++i) {
        if (kHighCharacters[i] == c)
            return static_cast<BYTE>(0x80 + i);
    }
    return std::nullopt;
}

BYTE AnsiToUpper(BYTE c) {
    if (c >= 'a' && c <= 'z')
        return static_cast<BYTE>(c - 0x20);
    // 0xF7 is ÷, which would otherwise turn into ×. 0xFF stays out of the range because
    // subtracting 0x20 would give ß; its capital is in the switch.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<BYTE>(c - 0x20);
    switch (c) {
        case 0x9A:
            return 0x8A;  // š Š
        case 0x9C:
            return 0x8C;  // œ Œ
        case 0x9E:
            return 0x8E;  // ž Ž
        case 0xFF:
            return 0x9F;  // ÿ Ÿ
        default:
            return c;
    }
}

BYTE AnsiToLower(BYTE c) {
    if (c >= 'A' && c <= 'Z')
        return static_cast<BYTE>(c + 0x20);
    // The range stops before 0xDF, since ß has no other case, and skips × at 0xD7.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<BYTE>(c + 0x20);
    switch (c) {
        case 0x8A:
            return 0x9A;
        case 0x8C:
            return 0x9C;
        case 0x8E:
            return 0x9E;
        case 0x9F:
            return 0xFF;
        default:
            return c;
    }
}

// Order follows the upper-case byte values, not a dictionary: "_" (0x5F) sorts after "z", which is
// compared as 0x5A.
int CompareNoCase(std::string_view a, std::string_view b) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The BYTE cast keeps characters from 0x80 up positive where char is signed.
        int ca = AnsiToUpper(static_cast<BYTE>(a[i]));
        int cb = AnsiToUpper(static_cast<BYTE>(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    // With the shared length equal, the shorter string sorts first: "AB" comes before "abc".
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace w16::kernel
