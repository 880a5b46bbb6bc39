// The case rules of the ANSI character set (Windows-1252), for every kernel service that
// compares or converts text, and its characters as Unicode.
//
// Letters are A..Z and a..z, À..Þ and à..þ (but × and ÷), Š/š, Œ/œ, Ž/ž and Ÿ/ÿ; every
// other byte, ß and µ among them, has no other case and stays as it is.
#pragma once

#include <optional>
#include <string_view>

#include "wintypes.h"

namespace w16::kernel {

BYTE AnsiToUpper(BYTE c);
BYTE AnsiToLower(BYTE c);
// <0, 0 or >0 as a sorts before, equal to or after b when letter case is ignored.
int CompareNoCase(std::string_view a, std::string_view b);
inline bool EqualNoCase(std::string_view a, std::string_view b) {
    return CompareNoCase(a, b) == 0;
}

// The Unicode character of a Windows-1252 byte; 0 for the five bytes the set leaves unused.
char32_t AnsiToUnicode(BYTE c);
// The Windows-1252 byte of a Unicode character; nullopt where the set has none (the C1
// controls U+0080..U+009F among them: those bytes hold the typographic characters).
std::optional<BYTE> UnicodeToAnsi(char32_t c);

}  // namespace w16::kernel
