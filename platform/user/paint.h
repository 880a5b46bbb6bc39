// Painting inside USER: update regions, and the repainting of what a change of windows
// uncovers, after which every device context (dc.h) is brought up to date with the
// windows' visible regions. The desktop repaints itself at once: it belongs to no task's
// queue.
#pragma once

#include <vector>

#include "user/rects.h"
#include "wintypes.h"

namespace w16::user {

struct Window;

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

// Fills a rectangle of a DC with the brush a class background names (a COLOR_* + 1 value
// is the system colour).
void FillWithClassBrush(HDC hdc, const RECT& rect, HBRUSH background);

}  // namespace w16::user
