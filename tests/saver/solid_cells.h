// Cells of one solid colour each, so that a test can tell from the screen which was drawn.
//
// Cell k of a test's state shows the 16-colour palette's entry k + 1 over its whole
// 200 x 200 area (its mask is black throughout), so the colour in the middle of the
// animal names the cell that the last step drew.
#pragma once

#include "saver/grallo.h"
#include "sprite/animate.h"
#include "sprite/dib.h"
#include "support/make_dib.h"
#include "windows.h"

namespace w16test {

constexpr int kCellSize = 200;

// A packed DIB of the given depth (1 or 4), every pixel the colour-table entry `index`.
inline HDIB MakeSolidDIB(WORD bitCount, BYTE index) {
    return MakeDib(kCellSize, kCellSize, bitCount, bitCount == 1 ? kMaskColours : kVgaColours,
                   [=](int, int) { return index; });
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
