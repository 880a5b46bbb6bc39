// Placing windows: position, size, z-order, visibility, enabling, the messages that tell a
// window its size and place, and the conversions between client and screen points.
#include <algorithm>

#include "user/activation.h"
#include "user/cursor.h"
#include "user/dc.h"
#include "user/paint.h"
#include "user/toplevel.h"
#include "user/user_state.h"
#include "user/window.h"
#include "windows.h"

namespace w16::user {
namespace {

// Changes where windows are, how they stack and whether they show, with SetWindowPos as the path
// that MoveWindow, BringWindowToTop and ShowWindow feed with flags. It offers the request to the
// window, asks it for its client area, updates the record and z-order, syncs the native window,
// settles input and activation, and last reports the outcome. Sent messages run the window's own
// procedure, which may destroy it, so the record is looked up again after such steps. Callers give
// a child's position relative to its parent's client area, while records hold screen coordinates.
bool IsHwndOrder(HWND after) {
    return after == HWND_TOP || after == HWND_BOTTOM || after == HWND_TOPMOST ||
           after == HWND_NOTOPMOST;
}

void Reorder(Window& w, HWND after) {
    bool topLevel = !IsChildWindow(w);
    if (after == HWND_TOPMOST && topLevel) {
        // The bit is set before BringToTop, which reads it to choose the band.
        w.exStyle |= WS_EX_TOPMOST;
        BringToTop(w);
    } else if (after == HWND_NOTOPMOST && topLevel) {
        w.exStyle &= ~WS_EX_TOPMOST;
        BringToTop(w);
    } else if (after == HWND_BOTTOM) {
        // The topmost band has to stay at the front of the list, so a window sent to the bottom
        // leaves it.
        if (topLevel)
            w.exStyle &= ~WS_EX_TOPMOST;
        PlaceAtBottom(w);
    } else if (after == HWND_TOP) {
        BringToTop(w);
    } else if (Window* other = PeekWindow(after)) {
        // The window joins the band of its new neighbour, so topmost and ordinary windows do not
        // mix.
        if (topLevel)
            w.exStyle = (w.exStyle & ~WS_EX_TOPMOST) | (other->exStyle & WS_EX_TOPMOST);
        PlaceAfter(w, *other);
    }
}

}  // namespace

// The client rectangle WM_NCCALCSIZE gives for a window rectangle (screen coordinates).
RECT CalcClient(Window& w, const RECT& windowRect) {
    // A child's rectangle is passed relative to the parent's client origin: with that at (100,50),
    // a left top of (110,60) is sent as (10,10) and shifted back afterwards.
    POINT base{0, 0};
    if (Window* parent = IsChildWindow(w) ? PeekWindow(w.parent) : nullptr) {
        base = POINT{parent->client.left, parent->client.top};
    }
    RECT r = Offset(windowRect, -base.x, -base.y);
    // The procedure edits r in place. Only locals are used after this, as w may be gone.
    SendMessage(w.hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
    return Offset(r, base.x, base.y);
}

void SendSize(Window& w) {
    int cx = w.client.right - w.client.left;
    int cy = w.client.bottom - w.client.top;
    SendMessage(w.hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cx, cy));
}

void SendMove(Window& w) {
    // For a child this becomes relative: client origin (112,70) in a parent whose client starts at
    // (100,50) is sent as (12,20).
    POINT origin{w.client.left, w.client.top};
    if (Window* parent = IsChildWindow(w) ? PeekWindow(w.parent) : nullptr) {
        origin.x -= parent->client.left;
        origin.y -= parent->client.top;
    }
    SendMessage(w.hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
}

}  // namespace w16::user

using namespace w16;
using namespace w16::user;

BOOL WINAPI SetWindowPos(HWND hwnd, HWND hwndInsertAfter, int x, int y, int cx, int cy,
                         UINT fuFlags) {
    User& user = TheUser();
    Window* w = GetWindowObject(hwnd, "SetWindowPos");
    if (!w || hwnd == user.desktop())
        return FALSE;
    // A bad insert-after handle fails the call before the window hears of it.
    if (!(fuFlags & SWP_NOZORDER) && !IsHwndOrder(hwndInsertAfter) && !PeekWindow(hwndInsertAfter))
        return FALSE;
    // The window may change what is asked for.
    WINDOWPOS pos{hwnd, hwndInsertAfter, Clamp16(x), Clamp16(y), Clamp16(cx), Clamp16(cy), fuFlags};
    SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if (!(w = PeekWindow(hwnd)))
        return FALSE;
    hwndInsertAfter = pos.hwndInsertAfter;
    x = pos.x;
    y = pos.y;
    cx = pos.cx;
    cy = pos.cy;
    fuFlags = pos.flags;
    // The window may have changed the handle, or its target may have died meanwhile; now only the
    // reordering is dropped and the rest goes on.
    if (!(fuFlags & SWP_NOZORDER) && !IsHwndOrder(hwndInsertAfter) && !PeekWindow(hwndInsertAfter))
        fuFlags |= SWP_NOZORDER;
    RECT oldClient = w->client;
    RECT rect = w->rect;
    if (!(fuFlags & SWP_NOMOVE)) {
        POINT base{0, 0};
        if (Window* parent = IsChildWindow(*w) ? PeekWindow(w->parent) : nullptr)
            base = POINT{parent->client.left, parent->client.top};
        // Offset takes a distance: with the parent's client at 100, x 30 and a present left of
        // 110, the window moves by 20 to 130, its size kept.
        rect = Offset(rect, base.x + x - rect.left, base.y + y - rect.top);
    }
    if (!(fuFlags & SWP_NOSIZE)) {
        // Edges must fit 16 bits: left 32000 with cx 1000 stops at 32767, a width of 767. A
        // negative size counts as 0.
        rect.right = static_cast<int16_t>(std::min(32767, rect.left + std::max(0, cx)));
        rect.bottom = static_cast<int16_t>(std::min(32767, rect.top + std::max(0, cy)));
    }
    bool moved = rect.left != w->rect.left || rect.top != w->rect.top;
    bool resized = (rect.right - rect.left) != (w->rect.right - w->rect.left) ||
                   (rect.bottom - rect.top) != (w->rect.bottom - w->rect.top);
    RECT client = w->client;
    // SWP_FRAMECHANGED asks for the client area again even when the rectangle stays the same,
    // since the frame may take a different share of it.
    if (moved || resized || (fuFlags & SWP_FRAMECHANGED)) {
        client = CalcClient(*w, rect);
        w = PeekWindow(hwnd);
        if (!w)
            return FALSE;
    }
    bool wasVisible = w->style & WS_VISIBLE;

    ExposeTracker exposed;
    if (moved || resized || (fuFlags & SWP_FRAMECHANGED)) {
        // Children follow the client origin, not the window's corner: if a changed frame moves the
        // client top from 20 to 40, they go down 20. The window's own rectangles are then
        // overwritten with the computed ones.
        OffsetTree(*w, client.left - w->client.left, client.top - w->client.top);
        w->rect = rect;
        w->client = client;
    }
    if (!(fuFlags & SWP_NOZORDER))
        Reorder(*w, hwndInsertAfter);
    if (fuFlags & SWP_SHOWWINDOW)
        w->style |= WS_VISIBLE;
    if (fuFlags & SWP_HIDEWINDOW)
        w->style &= ~WS_VISIBLE;
    if (fuFlags & SWP_NOREDRAW) {
        RefreshDcs();
    } else {
        exposed.Finish();
        // Makes WM_NCPAINT due. With SWP_NOREDRAW this is not reached, so the frame stays
        // unmarked.
        if ((fuFlags & SWP_FRAMECHANGED) && IsShown(*w))
            w->frame = true;
    }
    SyncNativeWindow(hwnd);

    bool hidden = wasVisible && !(w->style & WS_VISIBLE);
    if (hidden)
        HandOverInput(*w);
    // Reads the style after the show and hide flags were applied, so a window just hidden is not
    // activated.
    if (!(fuFlags & SWP_NOACTIVATE) && !IsChildWindow(*w) && (w->style & WS_VISIBLE))
        Activate(hwnd, WA_ACTIVE, false);
    if (wasVisible || (PeekWindow(hwnd) && (PeekWindow(hwnd)->style & WS_VISIBLE)))
        SetCursorShape();

    // The window may have been destroyed by now; the placing itself was done, so the call still
    // succeeds.
    if (!PeekWindow(hwnd))
        return TRUE;
    w = PeekWindow(hwnd);
    // Compared with the client area saved before the change, so the report tells what became of
    // the client area, not what was asked.
    bool clientResized = (w->client.right - w->client.left) != (oldClient.right - oldClient.left) ||
                         (w->client.bottom - w->client.top) != (oldClient.bottom - oldClient.top);
    bool clientMoved = w->client.left != oldClient.left || w->client.top != oldClient.top;
    // What was done; DefWindowProc turns it into WM_SIZE and WM_MOVE.
    pos.flags = (fuFlags & ~(SWP_NOSIZE | SWP_NOMOVE)) | (clientResized ? 0 : SWP_NOSIZE) |
                (clientMoved ? 0 : SWP_NOMOVE);
    POINT base{0, 0};
    if (Window* parent = IsChildWindow(*w) ? PeekWindow(w->parent) : nullptr)
        base = POINT{parent->client.left, parent->client.top};
    // The final place goes back into the caller's coordinates, replacing the requested values.
    pos.x = Clamp16(w->rect.left - base.x);
    pos.y = Clamp16(w->rect.top - base.y);
    pos.cx = Clamp16(w->rect.right - w->rect.left);
    pos.cy = Clamp16(w->rect.bottom - w->rect.top);
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND hwnd, int nLeft, int nTop, int nWidth, int nHeight, BOOL fRepaint) {
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (fRepaint ? 0 : SWP_NOREDRAW);
    return SetWindowPos(hwnd, 0, nLeft, nTop, nWidth, nHeight, flags);
}

BOOL WINAPI BringWindowToTop(HWND hwnd) {
    // Without SWP_NOACTIVATE, a visible top-level window is activated as well as raised.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Minimized and maximized windows are not kept: the minimizing and maximizing commands
// show the window as it is (SW_SHOWMINNOACTIVE and SW_MINIMIZE without activating it).
BOOL WINAPI ShowWindow(HWND hwnd, int nCmdShow) {
    Window* w = GetWindowObject(hwnd, "ShowWindow");
    if (!w || hwnd == TheUser().desktop())
        return FALSE;
    bool wasVisible = w->style & WS_VISIBLE;
    bool show = nCmdShow != SW_HIDE;
    bool activate = nCmdShow == SW_SHOWNORMAL || nCmdShow == SW_SHOW ||
                    nCmdShow == SW_SHOWMAXIMIZED || nCmdShow == SW_RESTORE ||
                    nCmdShow == SW_SHOWMINIMIZED;
    // Showing without activation leaves the z-order alone too.
    UINT flags = SWP_NOMOVE | SWP_NOSIZE | (activate ? 0 : SWP_NOACTIVATE | SWP_NOZORDER);
    // Already in the wanted state: WM_SHOWWINDOW is not sent, and only an activating command on a
    // top-level window still raises it.
    if (show == wasVisible) {
        if (show && activate && !IsChildWindow(*w))
            SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, flags);
        return wasVisible;
    }
    SendMessage(hwnd, WM_SHOWWINDOW, show, 0);
    if (!PeekWindow(hwnd))
        return wasVisible;
    // A child is shown where it stands in the z-order; with SWP_NOZORDER set, the HWND_TOP below
    // has no effect.
    if (IsChildWindow(*PeekWindow(hwnd)))
        flags |= SWP_NOACTIVATE | SWP_NOZORDER;
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0,
                 show ? flags | SWP_SHOWWINDOW
                      : SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return wasVisible;
}

BOOL WINAPI EnableWindow(HWND hwnd, BOOL fEnable) {
    Window* w = GetWindowObject(hwnd, "EnableWindow");
    if (!w)
        return FALSE;
    bool wasDisabled = w->style & WS_DISABLED;
    // True when nothing would change: an enabled window with fEnable TRUE compares false with
    // false, and no WM_ENABLE is sent.
    if (wasDisabled == !fEnable)
        return wasDisabled;
    if (fEnable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        DropFocusAndCapture(hwnd);
    }
    // Sent after the style changed, so the handler sees the new state; the result comes from a
    // local, as the window may not survive.
    SendMessage(hwnd, WM_ENABLE, fEnable ? TRUE : FALSE, 0);
    return wasDisabled;
}

void WINAPI ScreenToClient(HWND hwnd, POINT FAR* lppt) {
    Window* w = GetWindowObject(hwnd, "ScreenToClient");
    if (!w || !lppt)
        return;
    // With the client origin at (100,50), screen point (130,45) becomes (30,-5); points outside
    // the client area are converted all the same.
    lppt->x = static_cast<int16_t>(lppt->x - w->client.left);
    lppt->y = static_cast<int16_t>(lppt->y - w->client.top);
}

void WINAPI ClientToScreen(HWND hwnd, POINT FAR* lppt) {
    Window* w = GetWindowObject(hwnd, "ClientToScreen");
    if (!w || !lppt)
        return;
    // The reverse of ScreenToClient: (30,-5) gives (130,45) again. For a dead handle the point is
    // left unchanged.
    lppt->x = static_cast<int16_t>(lppt->x + w->client.left);
    lppt->y = static_cast<int16_t>(lppt->y + w->client.top);
}
