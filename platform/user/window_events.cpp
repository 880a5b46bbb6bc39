// The window system's events about the native windows: moves, focus, close requests.
#include "user/activation.h"
#include "user/window.h"
#include "user/window_events.h"

#include "user/toplevel.h"
#include "user/user_state.h"
#include "windows.h"

namespace w16::user {
namespace {

// A driver's window id as the handle it stands for; 0 for one no handle has.
HWND HandleOf(uint32_t id) {
    return id <= 0xFFFF ? static_cast<HWND>(id) : 0;
}

// True when `w` is owned by `owner`, directly or through other owned windows.
bool IsOwnedBy(const Window& w, HWND owner) {
    const Window* o = &w;
    // An owner chain is never longer than the windows there are (SetWindowWord may close
    // a loop).
    for (std::size_t n = Desktop().children.size(); n > 0 && o; --n) {
        if (o->owner == owner)
            return true;
        o = PeekWindow(o->owner);
    }
    return false;
}

// The window that takes the activation for `w`: itself when enabled; for a window that a
// modal dialog disabled, the top enabled visible window it owns (the dialog, or the
// dialog that dialog opened), as a click on the owner did on the real system; else none.
HWND ActivationTarget(const Window& w) {
    if (!(w.style & WS_DISABLED))
        return w.hwnd;
    for (HWND h : Desktop().children) {
        Window* o = PeekWindow(h);
        if (o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED) && IsOwnedBy(*o, w.hwnd))
            return h;
    }
    return 0;
}

}  // namespace

void NativeWindowMoved(uint32_t id, POINT frame) {
    HWND hwnd = HandleOf(id);
    // The driver has its window there already.
    if (NoteNativeWindowMoved(hwnd, frame))
        SetWindowPos(hwnd, 0, frame.x, frame.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void NativeWindowActivated(uint32_t id) {
    HWND hwnd = HandleOf(id);
    Window* w = PeekWindow(hwnd);
    if (!w || !NoteNativeWindowFocused(hwnd))
        return;
    if (HWND target = ActivationTarget(*w))
        Activate(target, WA_ACTIVE, false);
    // Wherever the activation ended (another window, or the one that refused to give it
    // up), the window system's focus follows it.
    RaiseNativeWindow(GetActiveWindow());
}

void NativeWindowCloseRequested(uint32_t id) {
    HWND hwnd = id ? HandleOf(id) : GetActiveWindow();
    Window* w = PeekWindow(hwnd);
    // A disabled window takes no command from the user: its Close could not be reached on
    // the real system while a modal dialog kept it disabled.
    if (!w || hwnd == TheUser().desktop() || IsChildWindow(*w) || (w->style & WS_DISABLED))
        return;
    PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

}  // namespace w16::user
