// How USER gets device contexts that draw on the screen through a window.
//
// A window device context maps its device point (0, 0) to `origin` on the screen and
// clips everything it draws to `clip`: the visible part of the window (and, for
// BeginPaint, of its update region), as rectangles in screen coordinates. There is no
// buffer per window; drawing goes straight into the screen and marks it dirty. USER keeps
// the clip current when windows move, appear or change order.
#pragma once

#include <vector>

#include "wintypes.h"

namespace w16::gdi {

using ClipRects = std::vector<RECT>;  // disjoint, screen coordinates

// A new device context on the screen; 0 when no more can be made.
HDC CreateWindowDC(POINT origin, ClipRects clip);
// Moves a window device context's origin and replaces its clip; false for any other HDC.
bool UpdateWindowDC(HDC hdc, POINT origin, ClipRects clip);
// Ends a window device context, releasing what is selected into it; false for any other
// HDC.
bool DestroyWindowDC(HDC hdc);
// True when the handle is a live window device context.
bool IsWindowDC(HDC hdc);

}  // namespace w16::gdi
