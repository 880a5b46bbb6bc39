// Device contexts inside the platform: the record behind an HDC, where its drawing lands,
// coordinate mapping, and the two drawing primitives that text output builds on.
//
// A context draws either into the bitmap selected into it (a memory context) or into the
// one virtual screen through a window (a window context: device (0, 0) is `origin` on the
// screen, and drawing is clipped to the window's visible rectangles). Every function here
// clips to the target and never writes outside it; drawing on the screen marks the
// changed rectangles dirty. Colours come as COLORREFs and are turned into the target's
// format here: the colour itself on a colour target; on a monochrome target white (a 1
// bit) for a colour whose brightness (red + green + blue) is at least 384 and black
// otherwise (the real system dithered; this platform never does).
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "wintypes.h"
#include "gdi/gdi.h"
#include "gdi/window_dc.h"

namespace w16::display {
class Screen;
}

namespace w16::gdi {

enum class DcKind { Memory, Window };

// What SaveDC keeps: everything a context holds but its target.
struct DcState {
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    HBITMAP bitmap = 0;  // memory contexts: the selected bitmap
    HPALETTE palette = 0;
    COLORREF textColour = 0x000000;  // black
    COLORREF bkColour = 0xFFFFFF;    // white
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int mapMode = MM_TEXT;
    POINT windowOrg{0, 0};
    SIZE windowExt{1, 1};
    POINT viewportOrg{0, 0};
    SIZE viewportExt{1, 1};
    POINT position{0, 0};  // the current position (MoveTo, LineTo), logical
};

struct DeviceContext {
    DcKind kind = DcKind::Memory;
    DcState state;
    std::vector<DcState> saved;  // SaveDC's stack
    // Window contexts: device (0, 0) on the screen, and the visible rectangles (screen
    // coordinates, already cut to the screen).
    POINT origin{0, 0};
    ClipRects clip;
};

// The live context behind a handle, or null (without a report).
DeviceContext* FindDc(HDC hdc);
// The same, reporting an invalid handle to the debug kernel under the caller's name.
DeviceContext* FindDc(HDC hdc, const char* function);

// A rectangle in a target's block coordinates, wide enough that no sum of 16-bit values
// overflows it (right and bottom exclusive).
struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Empty() const { return left >= right || top >= bottom; }
};

// A coordinate held to the 16-bit range.
inline int16_t Clamp16(int value) {
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

// Replaces a point of a context's state with (x, y), each held to the 16-bit range, and
// returns the old point packed as MoveTo and the origin calls return it (x in the low word).
inline DWORD ExchangePoint(POINT& point, int x, int y) {
    POINT old = std::exchange(point, POINT{Clamp16(x), Clamp16(y)});
    return static_cast<DWORD>(MAKELONG(old.x, old.y));
}

// One attribute of a context's state, read, or replaced and the old value returned;
// `failure` for a handle that is not a live context (reported under the caller's name).
template <class T>
T ReadState(HDC hdc, T DcState::*field, std::type_identity_t<T> failure, const char* function) {
    DeviceContext* dc = FindDc(hdc, function);
    return dc ? dc->state.*field : failure;
}
template <class T>
T ExchangeState(HDC hdc, T DcState::*field, std::type_identity_t<T> value,
                std::type_identity_t<T> failure, const char* function) {
    DeviceContext* dc = FindDc(hdc, function);
    return dc ? std::exchange(dc->state.*field, value) : failure;
}

// Where a context's drawing lands: a block of 32-bit pixels, the place of device (0, 0)
// in it, and the clip rectangles in the block's coordinates, inside its bounds.
struct Target {
    uint32_t* bits = nullptr;
    std::ptrdiff_t stride = 0;  // pixels from one row to the next
    int width = 0;
    int height = 0;
    bool mono = false;
    POINT origin{0, 0};
    std::span<const RECT> clip;
    display::Screen* screen = nullptr;  // set when the pixels are the screen's

    // Notes a changed rectangle (block coordinates) when the target is the screen.
    void Changed(const Box& box) const;
    // Notes, before it is read, a rectangle (block coordinates) whose pixels are about to
    // be read when the target is the screen: its first picture may still be to come.
    void Reading(const Box& box) const;
    uint32_t* Row(int y) const { return bits + y * stride; }
};

// The context's target; false when it has none (a memory context always has its bitmap,
// so this fails only for a context that is not live).
bool TargetOf(DeviceContext& dc, Target& target);

// Calls f(piece) for each part of a box (block coordinates) inside the target's clip,
// and notes each part as changed afterwards.
template <class F>
void ForEachClipped(const Target& target, const Box& box, F&& f) {
    for (const RECT& clip : target.clip) {
        Box piece{std::max<int>(box.left, clip.left), std::max<int>(box.top, clip.top),
                  std::min<int>(box.right, clip.right), std::min<int>(box.bottom, clip.bottom)};
        if (piece.Empty())
            continue;
        f(piece);
        target.Changed(piece);
    }
}
// A device rectangle as a box of the target's block.
inline Box DeviceBox(const Target& target, int left, int top, int right, int bottom) {
    return Box{left + target.origin.x, top + target.origin.y, right + target.origin.x,
               bottom + target.origin.y};
}

// A COLORREF as a pixel of the target's format (see the top of this file).
uint32_t PixelOf(const DeviceContext& dc, COLORREF colour, bool mono);
// A pixel as the COLORREF it shows.
COLORREF ColourOf(uint32_t pixel);

// Logical to device coordinates under the context's mapping mode, and back. Extents
// (widths, heights) map with the scale only.
POINT LogicalToDevice(const DeviceContext& dc, int x, int y);
POINT DeviceToLogical(const DeviceContext& dc, int x, int y);
// A logical rectangle as a device rectangle, normalised (left <= right, top <= bottom).
RECT LogicalToDeviceRect(const DeviceContext& dc, int left, int top, int right, int bottom);

// Fills a rectangle given in device coordinates (right and bottom exclusive) with a
// colour, clipped; the context's ROP2 does not apply.
void FillDeviceRect(DeviceContext& dc, const RECT& rect, COLORREF colour);

// Draws a coverage mask in a colour: `mask` holds `width` x `height` bytes, row after
// row, top row first, one byte a pixel; each non-zero byte sets the pixel at device
// (at.x + column, at.y + row) to the colour, each zero byte leaves it. Clipped.
void DrawDeviceMask(DeviceContext& dc, POINT at, int width, int height,
                    std::span<const uint8_t> mask, COLORREF colour);

}  // namespace w16::gdi
