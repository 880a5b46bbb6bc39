// Windows: creation and destruction, their words, text and the finding of one by name.
#include "user/window.h"

#include <algorithm>

#include "kernel/handle_table.h"
#include "kernel/services.h"
#include "user/activation.h"
#include "user/class.h"
#include "user/toplevel.h"
#include "user/user_state.h"
#include "windows.h"

namespace w16::user {
namespace {

// Control characters become spaces, so that a caption with a line break still makes one trace
// line. The cast matters where char is signed: 0xE9 would be negative there, hence below 0x20, and
// an accented letter would be blanked.
void Trace(const char* what, const Window& w) {
    std::string line = std::string("window ") + what + " " + (w.cls ? w.cls->name : "") + " \"";
    for (char c : w.text) line += (static_cast<unsigned char>(c) < 0x20) ? ' ' : c;
    kernel::TraceLine(line + "\"");
}

// Frees a window record and its children's, sending WM_NCDESTROY to each, children first.
void FreeTree(HWND hwnd) {
    Window* w = PeekWindow(hwnd);
    if (!w)
        return;
    // The loop walks a copy, because freeing a child runs its window procedure and unlinks it,
    // either of which can change the live list.
    std::vector<HWND> children = w->children;
    for (HWND child : children) FreeTree(child);
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    // Looked up again: the procedure may have got the window freed during WM_NCDESTROY, and the
    // earlier pointer would then dangle.
    w = PeekWindow(hwnd);
    if (!w)
        return;
    User& user = TheUser();
    // The handlers run after the last message, so that whatever the procedure still set up in
    // WM_NCDESTROY, such as a timer, is dropped too.
    for (WindowFreedHandler handler : user.windowFreed()) handler(hwnd);
    Unlink(*w);
    // Balances the increment in CreateWindowEx.
    if (w->cls)
        --w->cls->windows;
    // Removal comes last, since the steps above still need the record and its handle.
    user.windows().Remove(hwnd);
}

// Sends WM_DESTROY down the tree, parents first, and frees nothing itself. For a window A with a
// child B, DestroyWindow thus gives WM_DESTROY to A, then B, and FreeTree afterwards gives
// WM_NCDESTROY to B, then A.
void SendDestroy(HWND hwnd) {
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    Window* w = PeekWindow(hwnd);
    if (!w)
        return;
    std::vector<HWND> children = w->children;
    for (HWND child : children) {
        // An earlier sibling's handler may already have destroyed this child.
        if (PeekWindow(child))
            SendDestroy(child);
    }
}

// Holds a new window's size to the limits its procedure gives, changing cx and cy in place. Popups
// and children without a sizing frame keep the size asked for and get no message. The message can
// end in the window's destruction, so the caller must check the handle afterwards.
void ApplyMinMax(HWND hwnd, DWORD style, int& cx, int& cy) {
    if (!(style & WS_THICKFRAME) && (style & (WS_POPUP | WS_CHILD)))
        return;
    int frame = GetSystemMetrics(SM_CXFRAME);
    int sx = GetSystemMetrics(SM_CXSCREEN), sy = GetSystemMetrics(SM_CYSCREEN);
    MINMAXINFO info{};
    // The maximum size lets the frame hang just outside the screen: with a screen 640 wide and a
    // frame of 4, the width is 648 and the left edge is at -4.
    info.ptMaxSize = POINT{Clamp16(sx + 2 * frame), Clamp16(sy + 2 * frame)};
    info.ptMaxPosition = POINT{Clamp16(-frame), Clamp16(-frame)};
    info.ptMinTrackSize =
        POINT{Clamp16(GetSystemMetrics(SM_CXMINTRACK)), Clamp16(GetSystemMetrics(SM_CYMINTRACK))};
    info.ptMaxTrackSize = info.ptMaxSize;
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // std::clamp needs its lower bound not to exceed the upper one, and the procedure may have
    // written anything. The minimum wins: with a minimum of 100 and a maximum of 50, the width
    // becomes 100.
    cx = std::clamp<int>(cx, info.ptMinTrackSize.x,
                         std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
    cy = std::clamp<int>(cy, info.ptMinTrackSize.y,
                         std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
}

}  // namespace

}  // namespace w16::user

using namespace w16;
using namespace w16::user;

// Builds the record, links it into the tree, then sends the creation messages. Any of these can
// run code that destroys the window, so the handle is checked after each step before `w`, a
// reference into the record, is used again. A window that did not survive gives 0.
HWND WINAPI CreateWindowEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName,
                           DWORD dwStyle, int x, int y, int nWidth, int nHeight, HWND hwndParent,
                           HMENU hmenu, HINSTANCE hinst, void FAR* lpvCreateParams) {
    User& user = TheUser();
    WindowClass* cls = LookUpClass(lpszClassName, hinst);
    if (!cls) {
        kernel::ReportMisuse("CreateWindow: no such window class");
        return 0;
    }
    bool child = dwStyle & WS_CHILD;
    Window* parent = nullptr;
    HWND owner = 0;
    if (child) {
        parent = GetWindowObject(hwndParent, "CreateWindow");
        if (!parent)
            return 0;
    } else if (hwndParent) {
        Window* o = GetWindowObject(hwndParent, "CreateWindow");
        if (!o)
            return 0;
        // A child window given as the parent of a non-child window stands for its top-level
        // window, so an owner is never itself a child.
        owner = TopLevelOf(o)->hwnd;
    }
    auto record = std::make_unique<Window>();
    Window& w = *record;
    w.cls = cls;
    // Created hidden whatever the caller asked; ShowWindow at the end makes it visible, once the
    // creation messages are through.
    w.style = dwStyle & ~WS_VISIBLE;
    w.exStyle = dwExStyle;
    w.proc = cls->proc;
    w.instance = hinst;
    w.extra.assign(cls->wndExtra, 0);
    if (child) {
        w.parent = hwndParent;
        w.id = hmenu;
    } else {
        w.owner = owner;
        w.menu = hmenu;
        if (IsTopmost(owner))
            w.exStyle |= WS_EX_TOPMOST;
    }
    // Only the pointer changes hands here, so `w` still refers to the record when Add succeeds.
    HWND hwnd = user.windows().Add(std::move(record));
    if (!hwnd)
        return 0;
    w.hwnd = hwnd;
    ++cls->windows;
    // Children go below their siblings (so the first created is the first child), new
    // top-level windows to the top of their band.
    if (child) {
        parent->children.push_back(hwnd);
    } else {
        Window& desktop = Desktop();
        desktop.children.insert(desktop.children.begin() + TopOfBand(desktop, w), hwnd);
    }

    // Children are placed relative to the parent's client area, but rectangles are kept in screen
    // coordinates: with the client's left at 100, x 10 and width 50 give 110 to 160. The base is
    // read before the first message, which could free the parent.
    POINT base = child ? POINT{parent->client.left, parent->client.top} : POINT{0, 0};
    ApplyMinMax(hwnd, dwStyle, nWidth, nHeight);
    if (!PeekWindow(hwnd))
        return 0;
    // A negative size counts as zero, so that the right and bottom edges never come before the
    // left and top.
    nWidth = std::max(0, nWidth);
    nHeight = std::max(0, nHeight);
    w.rect = RECT{Clamp16(base.x + x), Clamp16(base.y + y), Clamp16(base.x + x + nWidth),
                  Clamp16(base.y + y + nHeight)};
    // Provisional, so that WM_NCCREATE finds a usable client area; CalcClient sets the real one
    // afterwards.
    w.client = w.rect;

    // The procedure sees the position as the caller gave it, relative to the parent, but the size
    // after the limits were applied. The style still has WS_VISIBLE if it was asked for, unlike
    // the record's.
    CREATESTRUCT cs{lpvCreateParams,
                    hinst,
                    hmenu,
                    hwndParent,
                    Clamp16(nHeight),
                    Clamp16(nWidth),
                    Clamp16(y),
                    Clamp16(x),
                    static_cast<LONG>(dwStyle),
                    lpszWindowName,
                    lpszClassName,
                    dwExStyle};
    // Refusal here frees the window directly, so it gets WM_NCDESTROY but no WM_DESTROY. A -1 from
    // WM_CREATE goes through DestroyWindow instead and brings both.
    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        FreeTree(hwnd);
        return 0;
    }
    if (!PeekWindow(hwnd))
        return 0;
    w.client = CalcClient(w, w.rect);
    if (!PeekWindow(hwnd))
        return 0;
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (!PeekWindow(hwnd))
        return 0;
    SendSize(w);
    if (!PeekWindow(hwnd))
        return 0;
    SendMove(w);
    if (!PeekWindow(hwnd))
        return 0;
    if (child && !(dwExStyle & WS_EX_NOPARENTNOTIFY)) {
        SendMessage(hwndParent, WM_PARENTNOTIFY, WM_CREATE, MAKELPARAM(hwnd, w.id));
        if (!PeekWindow(hwnd))
            return 0;
    }
    if (!child)
        Trace("created", w);
    if (dwStyle & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    return PeekWindow(hwnd) ? hwnd : 0;
}

HWND WINAPI CreateWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                         int nWidth, int nHeight, HWND hwndParent, HMENU hmenu, HINSTANCE hinst,
                         void FAR* lpvParam) {
    return CreateWindowEx(0, lpszClassName, lpszWindowName, dwStyle, x, y, nWidth, nHeight,
                          hwndParent, hmenu, hinst, lpvParam);
}

// Tells the parent, hides the window, destroys what it owns, then sends WM_DESTROY through the
// tree before anything in it is freed. The `destroying` flag makes a nested call for the same
// window, say from its WM_DESTROY handler, return FALSE instead of starting again.
BOOL WINAPI DestroyWindow(HWND hwnd) {
    User& user = TheUser();
    Window* w = GetWindowObject(hwnd, "DestroyWindow");
    if (!w || w->destroying || hwnd == user.desktop())
        return FALSE;
    w->destroying = true;
    bool child = IsChildWindow(*w);
    if (!child)
        Trace("destroyed", *w);
    if (child && !(w->exStyle & WS_EX_NOPARENTNOTIFY)) {
        // `w` is not used after this message: the parent's handler may free the window, so the
        // handle is looked up afresh from here on.
        SendMessage(w->parent, WM_PARENTNOTIFY, WM_DESTROY, MAKELPARAM(hwnd, w->id));
    }
    // Hidden first (without WM_SHOWWINDOW), so that what it covered repaints and the
    // activation and focus move on.
    if (PeekWindow(hwnd) && (PeekWindow(hwnd)->style & WS_VISIBLE)) {
        SetWindowPos(hwnd, 0, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (Window* hidden = PeekWindow(hwnd)) {
        // An already hidden window skips SetWindowPos, so its input is handed over directly.
        HandOverInput(*hidden);
    }
    // The windows it owns go first, whole.
    std::vector<HWND> owned;
    // Collected first, because destroying a window changes the desktop's list. The recursion
    // clears chains from the far end: if A owns B and B owns C, C goes first, then B, then A.
    for (HWND h : Desktop().children) {
        Window* o = PeekWindow(h);
        if (o && o->owner == hwnd)
            owned.push_back(h);
    }
    for (HWND h : owned) {
        if (PeekWindow(h))
            DestroyWindow(h);
    }
    // The flag stops a second DestroyWindow but not FreeTree on an ancestor, so the window may be
    // gone by now. That still counts as success.
    if (!PeekWindow(hwnd))
        return TRUE;
    SendDestroy(hwnd);
    FreeTree(hwnd);
    return TRUE;
}

LONG WINAPI GetWindowLong(HWND hwnd, int nOffset) {
    Window* w = GetWindowObject(hwnd, "GetWindowLong");
    if (!w)
        return 0;
    switch (nOffset) {
        case GWL_STYLE:
            return static_cast<LONG>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG>(w->exStyle);
        case GWL_WNDPROC:
            // The value is one for LongToProc to turn back, not a plain cast of the pointer.
            return ProcToLong(w->proc);
        default:
            break;
    }
    return GetExtra<LONG>(w->extra, nOffset, "GetWindowLong");
}

LONG WINAPI SetWindowLong(HWND hwnd, int nOffset, LONG nVal) {
    Window* w = GetWindowObject(hwnd, "SetWindowLong");
    if (!w)
        return 0;
    LONG old = 0;
    switch (nOffset) {
        case GWL_STYLE:
            old = static_cast<LONG>(w->style);
            w->style = static_cast<DWORD>(nVal);
            return old;
        case GWL_EXSTYLE:
            old = static_cast<LONG>(w->exStyle);
            w->exStyle = static_cast<DWORD>(nVal);
            return old;
        case GWL_WNDPROC:
            old = ProcToLong(w->proc);
            // A value that LongToProc does not recognise leaves the procedure as it was; the
            // caller still gets the current one back.
            if (WNDPROC proc = LongToProc(nVal))
                w->proc = proc;
            return old;
        default:
            break;
    }
    return SetExtra<LONG>(w->extra, nOffset, nVal, "SetWindowLong");
}

WORD WINAPI GetWindowWord(HWND hwnd, int nOffset) {
    Window* w = GetWindowObject(hwnd, "GetWindowWord");
    if (!w)
        return 0;
    switch (nOffset) {
        case GWW_HINSTANCE:
            return w->instance;
        case GWW_HWNDPARENT:
            return IsChildWindow(*w) ? w->parent : w->owner;
        // Menu and child id share this word, as they share the hmenu argument of CreateWindowEx: a
        // child answers with its id, any other window with its menu.
        case GWW_ID:
            return IsChildWindow(*w) ? w->id : w->menu;
        default:
            break;
    }
    return GetExtra<WORD>(w->extra, nOffset, "GetWindowWord");
}

WORD WINAPI SetWindowWord(HWND hwnd, int nOffset, WORD nVal) {
    Window* w = GetWindowObject(hwnd, "SetWindowWord");
    if (!w)
        return 0;
    WORD old = 0;
    switch (nOffset) {
        case GWW_HINSTANCE:
            old = w->instance;
            w->instance = nVal;
            return old;
        case GWW_ID:
            old = IsChildWindow(*w) ? w->id : w->menu;
            (IsChildWindow(*w) ? w->id : w->menu) = nVal;
            return old;
        case GWW_HWNDPARENT:
            // Only the owner of a top-level window can change this way.
            if (IsChildWindow(*w) || (nVal && !PeekWindow(nVal)))
                return 0;
            // Reached only for a non-child window, with a new owner that exists or 0, which clears
            // the owner.
            old = w->owner;
            w->owner = nVal;
            // The owner is part of the record the driver holds, so the change must be passed on.
            SyncNativeWindow(hwnd);
            return old;
        default:
            break;
    }
    return SetExtra<WORD>(w->extra, nOffset, nVal, "SetWindowWord");
}

// Top-level windows only; a class is named by its name or its atom, a caption exactly
// but for letter case.
HWND WINAPI FindWindow(LPCSTR lpszClassName, LPCSTR lpszWindow) {
    // A null class or caption matches any window. An atom is turned into its name first, and one
    // without a name finds nothing.
    const char* className = lpszClassName;
    if (className && IS_INTRESOURCE(className)) {
        className =
            TheUser().atoms().Name(static_cast<ATOM>(reinterpret_cast<uintptr_t>(className)));
        if (!className)
            return 0;
    }
    // Such a value is a small integer rather than a string, and must not be read as one.
    if (lpszWindow && IS_INTRESOURCE(lpszWindow))
        return 0;
    // The list runs from the top window down, so of several matches the topmost is returned.
    for (HWND h : Desktop().children) {
        Window* w = PeekWindow(h);
        if (!w || (className && !SameName(w->cls->name.c_str(), className)))
            continue;
        if (lpszWindow && !SameName(w->text.c_str(), lpszWindow))
            continue;
        return h;
    }
    return 0;
}

void WINAPI SetWindowText(HWND hwnd, LPCSTR lpsz) {
    if (!GetWindowObject(hwnd, "SetWindowText"))
        return;
    // The text is set by the window's procedure, so a control can handle it its own way. Null
    // becomes an empty string, which spares procedures that case.
    SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpsz ? lpsz : ""));
}

int WINAPI GetWindowText(HWND hwnd, LPSTR lpsz, int cbMax) {
    if (!GetWindowObject(hwnd, "GetWindowText") || !lpsz || cbMax <= 0)
        return 0;
    // Held to what 16 bits can carry: in a 16-bit WPARAM, 65536 would be cut to 0 and a large
    // buffer would look empty.
    cbMax = std::min(cbMax, 0xFFFF);
    return static_cast<int>(
        SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(cbMax), reinterpret_cast<LPARAM>(lpsz)));
}

int WINAPI GetWindowTextLength(HWND hwnd) {
    if (!GetWindowObject(hwnd, "GetWindowTextLength"))
        return 0;
    // The procedure answers, so the length agrees with a control that keeps its own text.
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}
