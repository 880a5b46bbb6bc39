// The case rules of the ANSI character set (Windows-1252).
#include "kernel/ansi.h"

namespace w16::kernel {

BYTE AnsiToUpper(BYTE c) {
    if (c >= 'a' && c <= 'z')
        return static_cast<BYTE>(c - 0x20);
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

int CompareNoCase(std::string_view a, std::string_view b) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        int ca = AnsiToUpper(static_cast<BYTE>(a[i]));
        int cb = AnsiToUpper(static_cast<BYTE>(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace w16::kernel
