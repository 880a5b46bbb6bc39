// The native windows: the driver told of each visible top-level window and of the active one,
// and the window system's moves, focus changes and close requests made USER's own.
#include "user/toplevel.h"

#include "display/display.h"
#include "user/user_state.h"
#include "windows.h"

namespace w16::user {

// The one door to NativeWindowState.
class NativeWindows {
  public:
    static std::map<HWND, display::TopLevelWindow>& shown() {
        return TheUser().nativeWindows().shown_;
    }
    static HWND& active() { return TheUser().nativeWindows().active_; }
};

namespace {

display::Driver* TheDriver() {
    return TheUser().display().driver();
}

// The window behind `hwnd` when it is a visible top-level window, else null.
Window* ShownTopLevel(HWND hwnd) {
    Window* w = hwnd ? PeekWindow(hwnd) : nullptr;
    if (!w || hwnd == TheUser().desktop() || IsChildWindow(*w) || !(w->style & WS_VISIBLE))
        return nullptr;
    return w;
}

// The owner as the driver knows it: a top-level window, or none.
uint32_t OwnerOf(const Window& w) {
    Window* owner = PeekWindow(w.owner);
    if (!owner || owner->hwnd == TheUser().desktop() || IsChildWindow(*owner))
        return 0;
    return owner->hwnd;
}

display::TopLevelWindow RecordOf(const Window& w) {
    return display::TopLevelWindow{
        .id = w.hwnd,
        .rect = w.rect,
        .title = w.text,
        .owner = OwnerOf(w),
        .popup = (w.style & WS_POPUP) != 0,
        .topmost = (w.exStyle & WS_EX_TOPMOST) != 0,
    };
}

bool SameRecord(const display::TopLevelWindow& a, const display::TopLevelWindow& b) {
    return a.id == b.id && a.rect.left == b.rect.left && a.rect.top == b.rect.top &&
           a.rect.right == b.rect.right && a.rect.bottom == b.rect.bottom && a.title == b.title &&
           a.owner == b.owner && a.popup == b.popup && a.topmost == b.topmost;
}

void Remove(HWND hwnd) {
    auto& shown = NativeWindows::shown();
    if (shown.erase(hwnd) == 0)
        return;
    if (NativeWindows::active() == hwnd)
        NativeWindows::active() = 0;
    if (display::Driver* driver = TheDriver())
        driver->RemoveWindow(hwnd);
}

}  // namespace

void SyncNativeWindow(HWND hwnd) {
    Window* w = ShownTopLevel(hwnd);
    if (!w) {
        Remove(hwnd);
        return;
    }
    display::TopLevelWindow record = RecordOf(*w);
    auto& shown = NativeWindows::shown();
    auto it = shown.find(hwnd);
    if (it != shown.end() && SameRecord(it->second, record))
        return;
    bool first = it == shown.end();
    shown.insert_or_assign(hwnd, record);
    if (display::Driver* driver = TheDriver())
        driver->PlaceWindow(record);
    // A dialog is activated while still hidden (its WM_INITDIALOG sets the focus), so its
    // native window is raised when it first shows.
    if (first && GetActiveWindow() == hwnd)
        RaiseNativeWindow(hwnd);
}

void RaiseNativeWindow(HWND hwnd) {
    if (!NativeWindows::shown().contains(hwnd) || NativeWindows::active() == hwnd)
        return;
    NativeWindows::active() = hwnd;
    if (display::Driver* driver = TheDriver())
        driver->ActivateWindow(hwnd);
}

void ForgetNativeWindow(HWND hwnd) {
    Remove(hwnd);
}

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
    auto& shown = NativeWindows::shown();
    auto it = shown.find(hwnd);
    if (!ShownTopLevel(hwnd) || it == shown.end())
        return;
    // The driver has its window there already: only what the window itself changes of the
    // move (WM_WINDOWPOSCHANGING) is told back.
    RECT& told = it->second.rect;
    told = Offset(told, frame.x - told.left, frame.y - told.top);
    SetWindowPos(hwnd, 0, frame.x, frame.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void NativeWindowActivated(uint32_t id) {
    HWND hwnd = HandleOf(id);
    Window* w = ShownTopLevel(hwnd);
    if (!w || !NativeWindows::shown().contains(hwnd))
        return;
    NativeWindows::active() = hwnd;
    if (HWND target = ActivationTarget(*w))
        Activate(target, WA_ACTIVE, false);
    // Wherever the activation ended (another window, or the one that refused to give it
    // up), the window system's focus follows it.
    if (HWND active = GetActiveWindow())
        RaiseNativeWindow(active);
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
