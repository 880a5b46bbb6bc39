// Painting inside USER: visible regions, update regions, device contexts on windows, and
// the repainting of what a change of windows uncovers.
//
// A window's visible region is its rectangle, cut to the client areas of its ancestors
// and the screen, less the visible top-level windows above it (and, for children with
// WS_CLIPSIBLINGS, the siblings above), less its children when it has WS_CLIPCHILDREN.
// Every device context USER hands out is kept up to date with that region whenever
// windows move, appear, disappear or change order. The desktop repaints itself at once
// from the picture the screen started as: it belongs to no task's queue.
#pragma once

#include <optional>
#include <vector>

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

// The visible part of a window, screen coordinates: its client area, or the whole window.
RectList VisibleRegion(const Window& w, bool clientOnly);

// Adds to the client update region (client coordinates; null: all of it).
void InvalidateClient(Window& w, const RECT* rect, bool erase);
// Frame and client of a window and all its children become invalid.
void InvalidateAll(Window& w);
// Repaints whatever lies in the given screen area: windows get invalid regions, the
// desktop repaints at once.
void InvalidateScreen(const RectList& area);
bool NeedsPaint(const Window& w);
// The first window (top-level windows in z-order, parents before children) that needs
// painting and matches the filter (0: any window).
Window* FindWindowToPaint(HWND filter);
// Sends WM_NCPAINT when the frame is due.
void PaintFrameIfDue(Window& w);

// What is visible of every window before a change of windows; Finish repaints what the
// change uncovered and brings every device context up to date.
class ExposeTracker {
  public:
    ExposeTracker();
    void Finish();

  private:
    struct Seen {
        HWND hwnd;
        RECT rect;
        RectList visible;
    };
    std::vector<Seen> before_;
};

// Device contexts on windows.
HDC OpenWindowDc(HWND hwnd, DcKind kind, RectList paint = {});
bool CloseWindowDc(HDC hdc);
void RefreshDcs();
void CloseDcsOf(HWND hwnd);

// Fills a rectangle of a DC with the brush a class background names (a COLOR_* + 1 value
// is the system colour).
void FillWithClassBrush(HDC hdc, const RECT& rect, HBRUSH background);

}  // namespace w16::user
