// DefWindowProc: the default behaviour of every window.
//
// Menus are not kept here: a press on the system-menu box sends WM_SYSCOMMAND
// SC_MOUSEMENU, and the release of Alt or F10 pressed alone sends the top-level window
// SC_KEYMENU, which the dialog manager answers with the system menu (menu.cpp) and which
// does nothing here. Double-clicking the box closes the window, as on the 16-bit system; a
// press on the caption sends SC_MOVE | HTCAPTION, whose default moves the window (move.cpp).
// Deviation: there is no task list, so SC_TASKLIST (Ctrl+Esc) does nothing.
#include <algorithm>
#include <cstring>

#include "user/activation.h"
#include "user/class.h"
#include "user/cursor.h"
#include "user/input.h"
#include "user/move.h"
#include "user/nonclient.h"
#include "user/paint.h"
#include "user/toplevel.h"
#include "user/user_state.h"
#include "user/window.h"
#include "windows.h"

namespace w16::user {
namespace {

constexpr LPARAM kAltDown = 1 << 29;
constexpr LPARAM kRepeat = 1 << 30;  // the key was down before

HWND TopLevelHwnd(Window& w) {
    return TopLevelOf(&w)->hwnd;
}

LRESULT SetCursorDefault(Window& w, WPARAM wParam, LPARAM lParam) {
    if (IsChildWindow(w) && SendMessage(w.parent, WM_SETCURSOR, wParam, lParam))
        return TRUE;
    int hit = static_cast<int16_t>(LOWORD(lParam));
    WORD mouseMessage = HIWORD(lParam);
    if (hit == HTCLIENT) {
        if (w.cls && w.cls->cursor)
            SetCursor(w.cls->cursor);
        return FALSE;
    }
    if (hit == HTERROR) {
        if (mouseMessage == WM_LBUTTONDOWN || mouseMessage == WM_RBUTTONDOWN ||
            mouseMessage == WM_MBUTTONDOWN)
            MessageBeep(0);
        return FALSE;
    }
    SetCursor(ArrowCursor());
    return FALSE;
}

LRESULT CopyText(const Window& w, WPARAM size, LPARAM lParam) {
    auto* buffer = reinterpret_cast<char*>(lParam);
    if (!buffer || size == 0)
        return 0;
    std::size_t n = std::min<std::size_t>(w.text.size(), size - 1);
    std::memcpy(buffer, w.text.data(), n);
    buffer[n] = '\0';
    return static_cast<LRESULT>(n);
}

// SC_NEXTWINDOW and SC_PREVWINDOW (Alt+Tab, Alt+Esc, input.cpp): the activation goes to
// the next (or the last) other visible, enabled top-level window; the window left goes to
// the bottom on the way forward.
void SwitchWindow(Window& w, bool forward) {
    HWND from = TopLevelHwnd(w);
    std::vector<HWND> order = Desktop().children;
    if (!forward)
        std::reverse(order.begin(), order.end());
    for (HWND h : order) {
        Window* other = PeekWindow(h);
        if (h == from || !other || !(other->style & WS_VISIBLE) || (other->style & WS_DISABLED))
            continue;
        if (!Activate(h, WA_ACTIVE, false))
            return;
        if (forward)
            SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
}

void RedrawCaption(Window& w) {
    if (IsShown(w) && (w.style & WS_CAPTION) == WS_CAPTION)
        DrawFrame(w, w.ncActive);
}

}  // namespace

}  // namespace w16::user

using namespace w16;
using namespace w16::user;

LRESULT WINAPI DefWindowProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    Window* w = GetWindowObject(hwnd, "DefWindowProc");
    if (!w)
        return 0;
    switch (uMsg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
            if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
                w->text = cs->lpszName;
            return TRUE;
        }
        case WM_NCCALCSIZE:
            if (auto* r = reinterpret_cast<RECT*>(lParam))
                *r = ClientFromWindowRect(*r, w->style, w->exStyle);
            return 0;
        case WM_NCHITTEST:
            return HitTest(*w, POINT{static_cast<int16_t>(LOWORD(lParam)),
                                     static_cast<int16_t>(HIWORD(lParam))});
        case WM_NCPAINT:
            DrawFrame(*w, w->ncActive);
            return 0;
        case WM_NCACTIVATE:
            w->ncActive = wParam != 0;
            if (IsShown(*w))
                DrawFrame(*w, w->ncActive);
            return TRUE;
        case WM_SETTEXT: {
            auto text = reinterpret_cast<LPCSTR>(lParam);
            w->text = (text && !IS_INTRESOURCE(text)) ? text : "";
            RedrawCaption(*w);
            SyncNativeWindow(hwnd);
            return TRUE;
        }
        case WM_GETTEXT:
            return CopyText(*w, wParam, lParam);
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    SendMessage(hwnd, WM_CLOSE, 0, 0);
                    break;
                case SC_MOVE:
                    TrackMove(hwnd, wParam);
                    break;
                case SC_NEXTWINDOW:
                case SC_PREVWINDOW:
                    SwitchWindow(*w, (wParam & 0xFFF0) == SC_NEXTWINDOW);
                    break;
                default:
                    break;
            }
            return 0;
        case WM_SYSKEYDOWN:
            if (!(lParam & kRepeat))
                ArmMenuKeyTap(static_cast<WORD>(wParam));
            if (wParam == VK_F4 && (lParam & kAltDown))
                PostMessage(TopLevelHwnd(*w), WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_SYSKEYUP:
            if (TakeMenuKeyTap(static_cast<WORD>(wParam)))
                SendMessage(TopLevelHwnd(*w), WM_SYSCOMMAND, SC_KEYMENU, 0);
            return 0;
        case WM_ERASEBKGND: {
            if (!w->cls || !w->cls->background || !wParam)
                return 0;
            RECT r;
            GetClientRect(hwnd, &r);
            FillWithClassBrush(static_cast<HDC>(wParam), r, w->cls->background);
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_SETCURSOR:
            return SetCursorDefault(*w, wParam, lParam);
        case WM_WINDOWPOSCHANGED: {
            auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (!pos)
                return 0;
            UINT flags = pos->flags;
            if (!(flags & SWP_NOSIZE))
                SendSize(*w);
            if (!(flags & SWP_NOMOVE) && (w = PeekWindow(hwnd)))
                SendMove(*w);
            return 0;
        }
        case WM_MOUSEACTIVATE:
            if (IsChildWindow(*w)) {
                if (LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam))
                    return r;
            }
            return MA_ACTIVATE;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE)
                SetFocus(hwnd);
            return 0;
        case WM_NCLBUTTONDOWN:
            if (wParam == HTSYSMENU)
                SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | HTSYSMENU, lParam);
            if (wParam == HTCAPTION)
                SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
            return 0;
        case WM_NCLBUTTONDBLCLK:
            if (wParam == HTSYSMENU)
                SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
            return 0;
        case WM_CTLCOLOR:
            // The colour scheme is fixed, and its window colour is white.
            SetTextColor(static_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(static_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
            return GetStockObject(WHITE_BRUSH);
        case WM_CANCELMODE:
            if (GetCapture() == hwnd)
                ReleaseCapture();
            return 0;
        case WM_QUERYENDSESSION:
        case WM_QUERYOPEN:
            return TRUE;
        default:
            return 0;
    }
}

namespace w16::user {

// The desktop window's class, whose procedure is the default one; User makes the one
// desktop window at start-up.
const SystemClass kDesktopClass = {
    .name = "#32769",
    .style = 0,
    .proc = DefWindowProc,
    .wndExtra = 0,
    .cursor = nullptr,
    .backgroundIndex = 0,
};

}  // namespace w16::user
