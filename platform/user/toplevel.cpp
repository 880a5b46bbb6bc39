// The native windows: the driver told of each visible top-level window and of the active one.
#include "user/toplevel.h"

#include "display/display.h"
#include "user/user_state.h"
#include "user/window.h"
#include "windows.h"

namespace w16::user {

// The one door to NativeWindowState.
class NativeWindows {
  public:
    static std::map<HWND, display::TopLevelWindow>& shown() {
        return TheUser().nativeWindows().shown_;
    }
    static HWND& active() { return TheUser().nativeWindows().active_; }
    static HWND& focused() { return TheUser().nativeWindows().focused_; }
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
    if (NativeWindows::focused() == hwnd)
        NativeWindows::focused() = 0;
    if (display::Driver* driver = TheDriver())
        driver->RemoveWindow(hwnd);
}

// The driver focuses the native window of the active window, once it shows one.
void Focus(HWND hwnd) {
    if (!NativeWindows::shown().contains(hwnd) || NativeWindows::focused() == hwnd)
        return;
    NativeWindows::focused() = hwnd;
    if (display::Driver* driver = TheDriver())
        driver->ActivateWindow(hwnd);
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
    // native window is focused when it first shows.
    if (first && NativeWindows::active() == hwnd)
        Focus(hwnd);
}

void RaiseNativeWindow(HWND hwnd) {
    NativeWindows::active() = hwnd;
    Focus(hwnd);
}

void ForgetNativeWindow(HWND hwnd) {
    Remove(hwnd);
    if (NativeWindows::active() == hwnd)
        NativeWindows::active() = 0;
}

bool NoteNativeWindowMoved(HWND hwnd, POINT frame) {
    auto& shown = NativeWindows::shown();
    auto it = shown.find(hwnd);
    if (it == shown.end())
        return false;
    RECT& told = it->second.rect;
    told = Offset(told, frame.x - told.left, frame.y - told.top);
    return true;
}

bool NoteNativeWindowFocused(HWND hwnd) {
    if (!NativeWindows::shown().contains(hwnd))
        return false;
    NativeWindows::focused() = hwnd;
    return true;
}

}  // namespace w16::user
