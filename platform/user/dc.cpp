// Window device contexts: the visible regions of windows, and the contexts on them, kept
// clipped to those regions.
#include "user/dc.h"

#include <algorithm>

#include "gdi/window_dc.h"
#include "user/user_state.h"
#include "user/window.h"
#include "windows.h"

namespace w16::user {

RECT ScreenRect() {
    SIZE s = TheUser().screen();
    return RECT{0, 0, s.cx, s.cy};
}

RectList VisibleRegion(const Window& w, bool clientOnly) {
    Window& desktop = Desktop();
    RectList region{ScreenRect()};
    if (&w == &desktop) {
        for (HWND h : desktop.children) {
            Window* top = PeekWindow(h);
            if (top && (top->style & WS_VISIBLE))
                Subtract(region, top->rect);
        }
        return region;
    }
    if (!IsShown(w))
        return {};
    ClipTo(region, clientOnly ? w.client : w.rect);
    for (const Window* c = &w; IsChildWindow(*c);) {
        const Window* p = PeekWindow(c->parent);
        if (!p)
            return {};
        ClipTo(region, p->client);
        c = p;
    }
    for (const Window* c = &w; c; c = IsChildWindow(*c) ? PeekWindow(c->parent) : nullptr) {
        if (IsChildWindow(*c) && !(c->style & WS_CLIPSIBLINGS))
            continue;
        Window* parent = TreeParent(*c);
        if (!parent)
            break;
        for (HWND h : parent->children) {
            if (h == c->hwnd)
                break;
            Window* s = PeekWindow(h);
            if (s && (s->style & WS_VISIBLE))
                Subtract(region, s->rect);
        }
    }
    if (w.style & WS_CLIPCHILDREN) {
        for (HWND h : w.children) {
            Window* c = PeekWindow(h);
            if (c && (c->style & WS_VISIBLE))
                Subtract(region, c->rect);
        }
    }
    return region;
}

namespace {

POINT OriginOf(const WindowDc& dc) {
    Window* w = PeekWindow(dc.hwnd);
    if (!w || dc.kind == DcKind::Screen)
        return POINT{0, 0};
    return dc.kind == DcKind::Whole ? POINT{w->rect.left, w->rect.top}
                                    : POINT{w->client.left, w->client.top};
}

gdi::ClipRects ClipOf(const WindowDc& dc) {
    if (dc.kind == DcKind::Screen)
        return gdi::ClipRects{ScreenRect()};
    Window* w = PeekWindow(dc.hwnd);
    if (!w)
        return {};
    RectList clip = VisibleRegion(*w, dc.kind != DcKind::Whole);
    return dc.kind == DcKind::Paint ? Intersection(clip, dc.paint) : clip;
}

}  // namespace

HDC OpenWindowDc(HWND hwnd, DcKind kind, RectList paint) {
    WindowDc dc{0, hwnd, kind, std::move(paint)};
    HDC hdc = gdi::CreateWindowDC(OriginOf(dc), ClipOf(dc));
    dc.hdc = hdc;
    if (hdc)
        TheUser().dcs().push_back(std::move(dc));
    return hdc;
}

bool CloseWindowDc(HDC hdc) {
    auto& dcs = TheUser().dcs();
    auto it =
        std::find_if(dcs.begin(), dcs.end(), [hdc](const WindowDc& d) { return d.hdc == hdc; });
    if (it == dcs.end())
        return false;
    dcs.erase(it);
    gdi::DestroyWindowDC(hdc);
    return true;
}

void RefreshDcs() {
    for (const WindowDc& dc : TheUser().dcs())
        gdi::UpdateWindowDC(dc.hdc, OriginOf(dc), ClipOf(dc));
}

void CloseDcsOf(HWND hwnd) {
    std::vector<HDC> mine;
    for (const WindowDc& dc : TheUser().dcs()) {
        if (dc.hwnd == hwnd && dc.kind != DcKind::Screen)
            mine.push_back(dc.hdc);
    }
    for (HDC hdc : mine) CloseWindowDc(hdc);
}

}  // namespace w16::user

using namespace w16;
using namespace w16::user;

namespace {

// GetDC and GetWindowDC: the screen's context for no window, otherwise a context of the
// given kind on the window, or 0 for a handle that is not a window (reported by name).
HDC OpenDcOf(HWND hwnd, DcKind kind, const char* function) {
    if (!hwnd)
        return OpenWindowDc(0, DcKind::Screen);
    if (!GetWindowObject(hwnd, function))
        return 0;
    return OpenWindowDc(hwnd, kind);
}

}  // namespace

// Class and parent device contexts are not kept: CS_OWNDC, CS_CLASSDC and CS_PARENTDC
// windows get a fresh context from the cache like any other.
HDC WINAPI GetDC(HWND hwnd) {
    return OpenDcOf(hwnd, DcKind::Client, "GetDC");
}

HDC WINAPI GetWindowDC(HWND hwnd) {
    return OpenDcOf(hwnd, DcKind::Whole, "GetWindowDC");
}

int WINAPI ReleaseDC(HWND hwnd, HDC hdc) {
    return CloseWindowDc(hdc) ? 1 : 0;
}
