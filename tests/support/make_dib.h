// HDIBs made in memory for tests, laid out as the loaders lay them out: header, colour
// table at offset 40, bottom-up rows of bits after it.
#pragma once

#include <cstring>
#include <functional>
#include <vector>

#include "sprite/dib.h"
#include "windows.h"

namespace w16test {

// A cx x cy DIB of 1, 4 or 8 bits a pixel; `index(x, y)` gives the colour-table entry of
// each pixel, (0, 0) the top-left one.
inline HDIB MakeDib(int cx, int cy, WORD depth, const std::vector<COLORREF>& colours,
                    const std::function<int(int, int)>& index) {
    DWORD stride = (depth * cx + 31) / 32 * 4;
    DWORD table = 4 * static_cast<DWORD>(colours.size());
    HGLOBAL block = GlobalAlloc(GHND, 40 + table + stride * cy);
    BYTE* p = static_cast<BYTE*>(GlobalLock(block));
    if (!p)
        return 0;
    BITMAPINFOHEADER header{
        40, cx, cy, 1, depth, BI_RGB, stride * cy, 0, 0, static_cast<DWORD>(colours.size()), 0};
    std::memcpy(p, &header, sizeof header);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        BYTE* e = p + 40 + 4 * i;
        e[0] = GetBValue(colours[i]), e[1] = GetGValue(colours[i]), e[2] = GetRValue(colours[i]);
    }
    BYTE* bits = p + 40 + table;
    for (int y = 0; y < cy; ++y) {
        BYTE* row = bits + stride * (cy - 1 - y);
        for (int x = 0; x < cx; ++x) {
            int i = index(x, y);
            if (depth == 1)
                row[x / 8] |= (i & 1) << (7 - x % 8);
            if (depth == 4)
                row[x / 2] |= (i & 15) << (x % 2 ? 0 : 4);
            if (depth == 8)
                row[x] = static_cast<BYTE>(i);
        }
    }
    GlobalUnlock(block);
    return block;
}

// The mask colours: entry 0 black (the picture), entry 1 white (transparent).
inline const std::vector<COLORREF> kMaskColours = {RGB(0, 0, 0), RGB(255, 255, 255)};

// The standard 16 colours, in the order of the frames' colour table.
inline const std::vector<COLORREF> kVgaColours = {
    RGB(0, 0, 0),          RGB(0x80, 0, 0),    RGB(0, 0x80, 0),    RGB(0x80, 0x80, 0),
    RGB(0, 0, 0x80),       RGB(0x80, 0, 0x80), RGB(0, 0x80, 0x80), RGB(0xC0, 0xC0, 0xC0),
    RGB(0x80, 0x80, 0x80), RGB(0xFF, 0, 0),    RGB(0, 0xFF, 0),    RGB(0xFF, 0xFF, 0),
    RGB(0, 0, 0xFF),       RGB(0xFF, 0, 0xFF), RGB(0, 0xFF, 0xFF), RGB(0xFF, 0xFF, 0xFF)};

}  // namespace w16test
