// The string functions: length, copy, concatenation, comparison and case conversion by
// the rules of the ANSI character set, all of them safe against a null pointer.
#include <cstring>

#include "kernel/ansi.h"
#include "kernel/kernel.h"

namespace {

using w16::kernel::AnsiToLower;
using w16::kernel::AnsiToUpper;
using w16::kernel::CompareNoCase;

// A null pointer sorts before every text, the empty one included.
int CompareNulls(LPCSTR a, LPCSTR b) {
    return (a != nullptr) - (b != nullptr);
}

int Sign(int value) {
    return (value > 0) - (value < 0);
}

// Converts a text in place, or, given a character in the low byte of a pointer-sized
// value whose high part is 0, converts that character and returns it the same way, as
// the 16-bit functions did for a far pointer with selector 0.
LPSTR ConvertCase(LPSTR text, BYTE (*convert)(BYTE)) {
    if (IS_INTRESOURCE(text)) {
        return reinterpret_cast<LPSTR>(
            static_cast<uintptr_t>(convert(static_cast<BYTE>(reinterpret_cast<uintptr_t>(text)))));
    }
    for (char* c = text; *c; ++c) *c = static_cast<char>(convert(static_cast<BYTE>(*c)));
    return text;
}

}  // namespace

int WINAPI lstrlen(LPCSTR lpszString) {
    return lpszString ? static_cast<int>(std::strlen(lpszString)) : 0;
}

LPSTR WINAPI lstrcpy(LPSTR lpszString1, LPCSTR lpszString2) {
    if (!lpszString1 || !lpszString2)
        return nullptr;
    return static_cast<LPSTR>(std::memmove(lpszString1, lpszString2, std::strlen(lpszString2) + 1));
}

LPSTR WINAPI lstrcat(LPSTR lpszString1, LPCSTR lpszString2) {
    if (!lpszString1 || !lpszString2)
        return nullptr;
    std::memmove(lpszString1 + std::strlen(lpszString1), lpszString2, std::strlen(lpszString2) + 1);
    return lpszString1;
}

// Ordered as a dictionary orders words, like the language driver of the real system: by
// letters regardless of case first, and between texts that differ only in case, the one
// with a small letter first at the first difference goes first. Beyond case, accented
// letters sort by their codes rather than next to their base letters.
int WINAPI lstrcmp(LPCSTR lpszString1, LPCSTR lpszString2) {
    if (!lpszString1 || !lpszString2)
        return CompareNulls(lpszString1, lpszString2);
    if (int order = lstrcmpi(lpszString1, lpszString2))
        return order;
    for (std::size_t i = 0; lpszString1[i]; ++i) {
        BYTE a = static_cast<BYTE>(lpszString1[i]);
        BYTE b = static_cast<BYTE>(lpszString2[i]);
        if (a != b)
            return AnsiToLower(a) == a ? -1 : 1;
    }
    return 0;
}

int WINAPI lstrcmpi(LPCSTR lpszString1, LPCSTR lpszString2) {
    if (!lpszString1 || !lpszString2)
        return CompareNulls(lpszString1, lpszString2);
    return Sign(CompareNoCase(lpszString1, lpszString2));
}

LPSTR WINAPI AnsiUpper(LPSTR lpszString) {
    return ConvertCase(lpszString, AnsiToUpper);
}

LPSTR WINAPI AnsiLower(LPSTR lpszString) {
    return ConvertCase(lpszString, AnsiToLower);
}
