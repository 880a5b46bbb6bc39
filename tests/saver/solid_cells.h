// Cells of one solid colour each, so that a test can tell from the screen which was drawn.
//
// Cell k of a test's state shows the 16-colour palette's entry k + 1 over its whole
// 200 x 200 area (its mask is black throughout), so the colour in the middle of the
// animal names the cell that the last step drew.
#pragma once

#include <cstring>

#include "saver/grallo.h"
#include "sprite/animate.h"
#include "sprite/dib.h"
#include "windows.h"

namespace w16test {

constexpr int kCellSize = 200;

// The standard 16 colours, in the order of the frames' colour table.
constexpr COLORREF kVgaColours[16] = {
    RGB(0, 0, 0),          RGB(0x80, 0, 0),    RGB(0, 0x80, 0),    RGB(0x80, 0x80, 0),
    RGB(0, 0, 0x80),       RGB(0x80, 0, 0x80), RGB(0, 0x80, 0x80), RGB(0xC0, 0xC0, 0xC0),
    RGB(0x80, 0x80, 0x80), RGB(0xFF, 0, 0),    RGB(0, 0xFF, 0),    RGB(0xFF, 0xFF, 0),
    RGB(0, 0, 0xFF),       RGB(0xFF, 0, 0xFF), RGB(0, 0xFF, 0xFF), RGB(0xFF, 0xFF, 0xFF)};

// A packed DIB of the given depth, every pixel the colour-table entry `index`.
inline HDIB MakeSolidDIB(WORD bitCount, BYTE index) {
    const DWORD colours = 1u << bitCount;
    const DWORD rowBytes = ((bitCount * kCellSize + 31) / 32) * 4;
    const DWORD bitsSize = rowBytes * kCellSize;
    HGLOBAL block = GlobalAlloc(GHND, 40 + 4 * colours + bitsSize);
    BYTE* bytes = static_cast<BYTE*>(GlobalLock(block));
    if (!bytes)
        return 0;
    BITMAPINFOHEADER header{40,       kCellSize, kCellSize, 1,       bitCount, BI_RGB,
                            bitsSize, 0,         0,         colours, 0};
    std::memcpy(bytes, &header, sizeof header);
    RGBQUAD* table = reinterpret_cast<RGBQUAD*>(bytes + 40);
    for (DWORD i = 0; i < colours; i++) {
        COLORREF colour = bitCount == 1 ? kVgaColours[i * 15] : kVgaColours[i];
        table[i] = RGBQUAD{GetBValue(colour), GetGValue(colour), GetRValue(colour), 0};
    }
    const BYTE fill = bitCount == 4 ? (BYTE)(index | (index << 4)) : (index ? 0xFF : 0x00);
    std::memset(bytes + 40 + 4 * colours, fill, bitsSize);
    GlobalUnlock(block);
    return block;
}

// Cell k: colour k + 1, opaque everywhere.
inline HCELL MakeSolidCell(int k) {
    return CreateCell(MakeSolidDIB(4, (BYTE)(k + 1)), MakeSolidDIB(1, 0),
                      MAKELONG(kCellSize, kCellSize), FALSE);
}

// A state block of its own for a test: solid cells on a 640 x 480 screen.
inline void FillSolidState(SAVERSTATE& state) {
    for (int k = 0; k < NUMCELLS; k++) state.hCell[k] = MakeSolidCell(k);
    state.cxScreen = 640;
    state.cyScreen = 480;
}

// Frees what FillSolidState and the walk made.
inline void FreeSolidState(SAVERSTATE& state) {
    for (int k = 0; k < NUMCELLS; k++) DeleteCell(state.hCell[k]);
    DestroyAnimal(&state.Animal);
}

// The cell whose colour the screen shows at (x, y), or -1.
inline int CellAt(int x, int y) {
    HDC hdc = GetDC(0);
    COLORREF colour = GetPixel(hdc, x, y);
    ReleaseDC(0, hdc);
    for (int k = 0; k < NUMCELLS; k++) {
        if (kVgaColours[k + 1] == colour)
            return k;
    }
    return -1;
}

}  // namespace w16test
