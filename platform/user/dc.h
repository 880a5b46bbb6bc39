// Window device contexts inside USER: the visible regions of windows, and the contexts
// USER hands out on them.
//
// A window's visible region is its rectangle, cut to the client areas of its ancestors
// and the screen, less the visible top-level windows above it (and, for children with
// WS_CLIPSIBLINGS, the siblings above), less its children when it has WS_CLIPCHILDREN.
// Every device context USER hands out is kept up to date with that region whenever
// windows move, appear, disappear or change order (RefreshDcs).
#pragma once

#include "user/rects.h"
#include "wintypes.h"

namespace w16::user {

struct Window;

enum class DcKind { Client, Whole, Paint, Screen };

struct WindowDc {
    HDC hdc = 0;
    HWND hwnd = 0;
    DcKind kind = DcKind::Client;
    RectList paint;  // a BeginPaint context: the update region it paints, screen coordinates
};

// The whole screen, screen coordinates.
RECT ScreenRect();
// The visible part of a window, screen coordinates: its client area, or the whole window.
RectList VisibleRegion(const Window& w, bool clientOnly);

HDC OpenWindowDc(HWND hwnd, DcKind kind, RectList paint = {});
bool CloseWindowDc(HDC hdc);
void RefreshDcs();
// A window is freed: its device contexts go.
void CloseDcsOf(HWND hwnd);

}  // namespace w16::user
