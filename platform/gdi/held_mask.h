// A mask held back: a 1-bit DIB drawn with SRCAND onto a memory bitmap waits for the next
// call, so that the image a program draws over it with SRCPAINT (the masked draw of every
// sprite) is drawn together with it in one pass over the bitmap.
//
// The mask's rows and colours are copied when it is drawn, so that what the program does
// to its DIB afterwards changes nothing, and the mask is drawn before anything else
// reads or writes the bitmap's pixels: every access goes through TargetOf, and the two
// that read a bitmap's pixels without it (a pattern brush made of it, its deletion) draw
// it first. The result is exactly that of the two operations one after the other.
#pragma once

#include <vector>

#include "gdi/dc.h"

namespace w16::gdi {

struct HeldMask {
    DeviceContext dc;  // a memory context of the bitmap alone, for drawing it later
    BITMAPINFOHEADER header{};
    uint32_t colours[256]{};  // in the bitmap's format, as they were at the call
    std::vector<BYTE> bits;   // the stored rows present, copied at the call
    int firstStored = 0;
    int storedCount = 0;
    Box to;    // the destination rectangle, device coordinates
    Box from;  // the source rectangle, top-down rows
};

// Draws the mask held for a bitmap, if one is held for it; nothing otherwise. GDI is given
// it when it is made: the files below this one call it as Gdi::BeforeBitmapUse.
void DrawHeldMask(HBITMAP bitmap);

}  // namespace w16::gdi
