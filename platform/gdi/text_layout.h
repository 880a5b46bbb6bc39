// Laying text out in lines: the line breaks, word wrap, tab stops and mnemonic prefixes of
// DrawText, and the single plain line of TextOut.
//
// Layout works in device pixels and knows nothing of device contexts: it places each
// character of each line at its pen position from the line's left edge, and says which
// spans are underlined as mnemonics. Lines break at CR LF, LF or CR (unless DT_SINGLELINE)
// and, with DT_WORDBREAK, before a word that would pass the width, dropping the blanks at
// the break. A word wider than the whole width is not split: it stands on a line of its
// own, as wide as it is. With DT_EXPANDTABS a tab advances to the next stop, every eight
// average character widths (or the count in the high byte with DT_TABSTOP); otherwise it
// is drawn as a character. Unless DT_NOPREFIX, "&x" shows x underlined and "&&" shows "&";
// a lone "&" at the end shows nothing.
#pragma once

#include <string_view>
#include <vector>

#include "gdi/font_face.h"

namespace w16::gdi {

struct PlacedChar {
    BYTE ch;
    int x;
};

struct Span {
    int left;
    int right;  // exclusive
};

struct TextLine {
    std::vector<PlacedChar> chars;
    std::vector<Span> mnemonics;  // under the characters that followed a "&"
    int width = 0;                // the line's extent, without the blanks of a wrap
};

// The lines DrawText shows for `text` with `format` in a rectangle `width` pixels wide.
std::vector<TextLine> LayoutText(Font& font, std::string_view text, UINT format, int width);

// The one line TextOut shows: every byte a character, nothing broken or expanded.
TextLine LayoutPlainLine(Font& font, std::string_view text);

// The flags of a DrawText format that DT_TABSTOP leaves standing: with it the high byte is
// the tab stop count, not flags.
UINT EffectiveFormat(UINT format);

}  // namespace w16::gdi
