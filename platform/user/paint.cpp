// Painting: update regions, BeginPaint and EndPaint, and repainting what changes of
// windows uncover.
#include "user/paint.h"

#include <algorithm>

#include "gdi/window_dc.h"
#include "kernel/handle_table.h"
#include "user/caret.h"
#include "user/dc.h"
#include "user/user_state.h"
#include "user/window.h"
#include "windows.h"

namespace w16::user {
namespace {

// Calls f on every window of the tree below the desktop, parents before children, top
// of the z-order first.
template <class F>
void ForEachWindow(Window& parent, F&& f) {
    std::vector<HWND> children = parent.children;
    for (HWND h : children) {
        Window* w = PeekWindow(h);
        if (!w)
            continue;
        f(*w);
        if ((w = PeekWindow(h)))
            ForEachWindow(*w, f);
    }
}

// Marks part of a window's area (screen coordinates) invalid: the frame where it lies
// outside the client area, the client area (with erasing) where inside.
void InvalidateArea(Window& w, const RECT& screenPart) {
    RECT inClient = Intersection(screenPart, w.client);
    RectList outside{screenPart};
    Subtract(outside, w.client);
    if (!outside.empty())
        w.frame = true;
    if (!IsEmpty(inClient)) {
        RECT local = Offset(inClient, -w.client.left, -w.client.top);
        InvalidateClient(w, &local, true);
    }
}

// Paints part of the screen (screen coordinates) that no window covers any more with the
// desktop's brush, through a device context of the screen clipped to that part, as the
// desktop window does. The screen starts as the picture of the desktop that was there, but
// no copy of it is kept for later: a program that wants to show that picture again (the
// saver's scene) keeps the copy it needs itself.
void PaintDesktop(const RectList& area) {
    if (area.empty())
        return;
    HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_BACKGROUND));
    if (!brush)
        return;
    HDC hdc = gdi::CreateWindowDC(POINT{0, 0}, gdi::ClipRects(area.begin(), area.end()));
    if (!hdc) {
        DeleteObject(brush);
        return;
    }
    HGDIOBJ previous = SelectObject(hdc, brush);
    RECT screen = ScreenRect();
    PatBlt(hdc, screen.left, screen.top, screen.right, screen.bottom, PATCOPY);
    SelectObject(hdc, previous);
    DeleteObject(brush);
    gdi::DestroyWindowDC(hdc);
}

}  // namespace

void InvalidateClient(Window& w, const RECT* rect, bool erase) {
    RECT full{0, 0, static_cast<int16_t>(w.client.right - w.client.left),
              static_cast<int16_t>(w.client.bottom - w.client.top)};
    RECT r = rect ? Intersection(*rect, full) : full;
    if (IsEmpty(r))
        return;
    Add(w.update, r);
    if (erase)
        w.erase = true;
    // A parent that does not clip its children paints over them: they repaint too.
    if (w.style & WS_CLIPCHILDREN)
        return;
    RECT onScreen = Offset(r, w.client.left, w.client.top);
    for (HWND h : w.children) {
        Window* c = PeekWindow(h);
        if (!c || !(c->style & WS_VISIBLE))
            continue;
        RECT part = Intersection(onScreen, c->rect);
        if (!IsEmpty(part))
            InvalidateArea(*c, part);
    }
}

void InvalidateAll(Window& w) {
    w.frame = true;
    InvalidateClient(w, nullptr, true);
    for (HWND h : w.children) {
        if (Window* c = PeekWindow(h))
            InvalidateAll(*c);
    }
}

void InvalidateScreen(const RectList& area) {
    ForEachWindow(Desktop(), [&](Window& w) {
        for (const RECT& r : Intersection(area, VisibleRegion(w, false))) InvalidateArea(w, r);
    });
    PaintDesktop(Intersection(area, VisibleRegion(Desktop(), false)));
}

bool NeedsPaint(const Window& w) {
    return IsShown(w) && (!w.update.empty() || w.frame);
}

Window* FindWindowToPaint(HWND filter) {
    Window* found = nullptr;
    ForEachWindow(Desktop(), [&](Window& w) {
        if (!found && NeedsPaint(w) && (!filter || w.hwnd == filter))
            found = &w;
    });
    return found;
}

void PaintFrameIfDue(Window& w) {
    if (!w.frame)
        return;
    w.frame = false;
    SendMessage(w.hwnd, WM_NCPAINT, 1, 0);
}

ExposeTracker::ExposeTracker() {
    ForEachWindow(Desktop(), [&](Window& w) {
        before_.push_back(Seen{w.hwnd, w.rect, VisibleRegion(w, false)});
    });
}

namespace {

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

void ExposeTracker::Finish() {
    // What windows that went away or moved showed before is now uncovered: whatever lies
    // there repaints, be it a parent that never clipped them or the desktop.
    RectList uncovered;
    for (const Seen& seen : before_) {
        Window* w = PeekWindow(seen.hwnd);
        if (w && IsShown(*w) && SameRect(w->rect, seen.rect))
            continue;
        for (const RECT& r : seen.visible) Add(uncovered, r);
    }
    ForEachWindow(Desktop(), [&](Window& w) {
        RectList now = VisibleRegion(w, false);
        if (now.empty())
            return;
        auto seen = std::find_if(before_.begin(), before_.end(),
                                 [&](const Seen& s) { return s.hwnd == w.hwnd; });
        // Newly shown or moved: the whole window repaints, frame and all.
        if (seen == before_.end() || !SameRect(seen->rect, w.rect) || seen->visible.empty()) {
            w.frame = true;
            InvalidateClient(w, nullptr, true);
            return;
        }
        Subtract(now, seen->visible);
        for (const RECT& r : now) InvalidateArea(w, r);
    });
    if (!uncovered.empty())
        InvalidateScreen(uncovered);
    RefreshDcs();
}

void FillWithClassBrush(HDC hdc, const RECT& rect, HBRUSH background) {
    if (!background)
        return;
    // A COLOR_* + 1 value names a system colour, unless it happens to be a live brush (only
    // values of the GDI handle kind can be).
    LOGBRUSH lb{};
    bool maybeBrush = (background & 0xF) == static_cast<WORD>(HandleKind::Gdi);
    bool colour = background <= COLOR_BTNHIGHLIGHT + 1 &&
                  !(maybeBrush && GetObject(background, sizeof lb, &lb) == sizeof lb);
    if (!colour) {
        FillRect(hdc, &rect, background);
        return;
    }
    HBRUSH brush = CreateSolidBrush(GetSysColor(background - 1));
    if (!brush)
        return;
    FillRect(hdc, &rect, brush);
    DeleteObject(brush);
}

}  // namespace w16::user

using namespace w16;
using namespace w16::user;

HDC WINAPI BeginPaint(HWND hwnd, PAINTSTRUCT FAR* lpps) {
    Window* w = GetWindowObject(hwnd, "BeginPaint");
    if (!w || !lpps)
        return 0;
    *lpps = PAINTSTRUCT{};
    HideCaretFor(hwnd);
    PaintFrameIfDue(*w);
    if (!(w = PeekWindow(hwnd)))
        return 0;
    RectList paint;
    paint.swap(w->update);
    bool erase = w->erase;
    w->erase = false;
    lpps->rcPaint = Bounds(paint);
    OffsetAll(paint, w->client.left, w->client.top);
    HDC hdc = OpenWindowDc(hwnd, DcKind::Paint, std::move(paint));
    lpps->hdc = hdc;
    lpps->fErase = FALSE;
    if (hdc && erase)
        lpps->fErase = SendMessage(hwnd, WM_ERASEBKGND, hdc, 0) ? FALSE : TRUE;
    return hdc;
}

void WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT FAR* lpps) {
    if (lpps)
        CloseWindowDc(lpps->hdc);
    if (PeekWindow(hwnd))
        ShowCaretFor(hwnd);
}

void WINAPI InvalidateRect(HWND hwnd, const RECT FAR* lprc, BOOL fErase) {
    if (!hwnd) {
        InvalidateScreen(RectList{ScreenRect()});
        return;
    }
    if (Window* w = GetWindowObject(hwnd, "InvalidateRect"))
        InvalidateClient(*w, lprc, fErase);
}

void WINAPI ValidateRect(HWND hwnd, const RECT FAR* lprc) {
    Window* w = GetWindowObject(hwnd, "ValidateRect");
    if (!w)
        return;
    if (lprc) {
        Subtract(w->update, *lprc);
    } else {
        w->update.clear();
    }
    if (w->update.empty())
        w->erase = false;
}

void WINAPI UpdateWindow(HWND hwnd) {
    Window* w = GetWindowObject(hwnd, "UpdateWindow");
    if (!w || !IsShown(*w))
        return;
    PaintFrameIfDue(*w);
    if ((w = PeekWindow(hwnd)) && !w->update.empty())
        SendMessage(hwnd, WM_PAINT, 0, 0);
    if (!(w = PeekWindow(hwnd)))
        return;
    std::vector<HWND> children = w->children;
    for (HWND child : children) {
        if (PeekWindow(child))
            UpdateWindow(child);
    }
}

BOOL WINAPI GetUpdateRect(HWND hwnd, RECT FAR* lprc, BOOL fErase) {
    Window* w = GetWindowObject(hwnd, "GetUpdateRect");
    if (!w)
        return FALSE;
    if (lprc)
        *lprc = Bounds(w->update);
    if (fErase && w->erase && !w->update.empty()) {
        w->erase = false;
        RectList paint = w->update;
        OffsetAll(paint, w->client.left, w->client.top);
        if (HDC hdc = OpenWindowDc(hwnd, DcKind::Paint, std::move(paint))) {
            SendMessage(hwnd, WM_ERASEBKGND, hdc, 0);
            CloseWindowDc(hdc);
        }
    }
    w = PeekWindow(hwnd);
    return w && !w->update.empty();
}
