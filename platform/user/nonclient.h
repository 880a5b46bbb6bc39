// The non-client area: the frame, caption and system-menu box of the Windows 3.1 look,
// the client rectangle they leave, and the hit test.
//
// Frames: WS_THICKFRAME a sizing frame of SM_CXFRAME; DS_MODALFRAME, WS_EX_DLGMODALFRAME
// or WS_DLGFRAME without WS_BORDER the thick double dialog frame of SM_CXDLGFRAME, drawn
// in the caption colour; WS_BORDER (and so WS_CAPTION) a one-pixel line. A caption adds
// SM_CYCAPTION - 1 rows under the frame: the title bar and the line below it, with the
// system-menu box at its left (WS_SYSMENU) and the minimize and maximize boxes at its right
// (WS_MINIMIZEBOX, WS_MAXIMIZEBOX), which hit-test as HTREDUCE and HTZOOM.
#pragma once

#include "wintypes.h"

namespace w16::user {

struct Window;

RECT ClientFromWindowRect(const RECT& window, DWORD style, DWORD exStyle);
// WM_NCHITTEST's answer for a screen point.
LRESULT HitTest(const Window& w, POINT screen);
// Draws the frame and caption, active or inactive (WM_NCPAINT, WM_NCACTIVATE).
void DrawFrame(Window& w, bool active);
// Shows the system-menu box selected (inverted) or not, as the menu's keyboard mode and
// its drop-down do.
void SelectSystemBox(Window& w, bool selected);

}  // namespace w16::user
