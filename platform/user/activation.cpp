// Activation, focus and capture: which top-level window is active, which window takes
// the keys, which one holds the mouse.
#include "user/activation.h"

#include "user/paint.h"
#include "user/toplevel.h"
#include "user/user_state.h"
#include "user/window.h"
#include "windows.h"

namespace w16::user {

// The one door to ActivationState.
class Activation {
  public:
    // A reference, so the functions below both read and assign through it. Any SendMessage may run
    // a handler that changes the state, so they read it again after a send.
    static HWND& active() { return TheUser().activation().active_; }
    static HWND& focus() { return TheUser().activation().focus_; }
    static HWND& capture() { return TheUser().activation().capture_; }
};

namespace {

// The first visible, enabled top-level window that can take the activation from `leaving`.
HWND Successor(const Window& leaving) {
    // Windows owned by the leaving one are passed over, as are those hidden, disabled or already
    // being destroyed.
    auto usable = [&](Window* w) {
        return w && w != &leaving && !w->destroying && (w->style & WS_VISIBLE) &&
               !(w->style & WS_DISABLED) && w->owner != leaving.hwnd;
    };
    if (usable(PeekWindow(leaving.owner)))
        return leaving.owner;
    for (HWND h : Desktop().children) {
        if (usable(PeekWindow(h)))
            return h;
    }
    return 0;
}

void SendToTopLevels(UINT message, WPARAM wParam, LPARAM lParam) {
    // Works on a copy, since a handler may create, destroy or reorder top-level windows during the
    // loop. The PeekWindow test then skips those destroyed meanwhile.
    std::vector<HWND> tops = Desktop().children;
    for (HWND h : tops) {
        if (PeekWindow(h))
            SendMessage(h, message, wParam, lParam);
    }
}

}  // namespace

bool Activate(HWND hwnd, WORD how, bool force) {
    Window* w = hwnd ? TopLevelOf(PeekWindow(hwnd)) : nullptr;
    // An unknown handle fails, while 0 goes on and means that no window is to be active. A child
    // stands for its top-level window.
    if (hwnd && !w)
        return false;
    hwnd = w ? w->hwnd : 0;
    HWND old = Activation::active();
    if (old == hwnd)
        return true;
    if (PeekWindow(old)) {
        LRESULT allowed = SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        Window* o = PeekWindow(old);
        // A refusal counts only from a window that still exists, is shown and is not being
        // destroyed. At this point nothing has changed, so returning leaves the old window active.
        if (!allowed && !force && o && !o->destroying && IsShown(*o))
            return false;
        if (o)
            SendMessage(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(hwnd, 0));
    }
    // The handlers of the old window may have destroyed the new one; the call then goes on as a
    // deactivation.
    if (!PeekWindow(hwnd))
        hwnd = 0;
    // Stored before the new window gets its messages, so its handlers already see it as the active
    // one.
    Activation::active() = hwnd;
    RaiseNativeWindow(hwnd);
    if (!hwnd) {
        // The task has lost the activation to nobody.
        if (PeekWindow(old))
            SendToTopLevels(WM_ACTIVATEAPP, FALSE, 0);
        if (Activation::focus())
            MoveFocus(0);
        return true;
    }
    {
        ExposeTracker exposed;
        BringToTop(*PeekWindow(hwnd));
        exposed.Finish();
    }
    // Sent only when the activation comes from nobody or from a window now gone; a switch between
    // two live windows sends no WM_ACTIVATEAPP.
    if (!PeekWindow(old))
        SendToTopLevels(WM_ACTIVATEAPP, TRUE, 0);
    if (PeekWindow(hwnd))
        SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
    if (PeekWindow(hwnd))
        SendMessage(hwnd, WM_ACTIVATE, how, MAKELPARAM(old, 0));
    // Nothing in the new active window took the focus: it stays with nobody.
    if (Activation::active() == hwnd && Activation::focus() && !IsInside(Activation::focus(), hwnd))
        MoveFocus(0);
    return true;
}

HWND MoveFocus(HWND hwnd) {
    HWND old = Activation::focus();
    if (old == hwnd)
        return old;
    // Stored before the messages, so a handler may move the focus again. If the focus goes from A
    // to B and A's WM_KILLFOCUS handler moves it to C, the inner call tells B and C, and the test
    // below keeps B from a late WM_SETFOCUS.
    Activation::focus() = hwnd;
    if (PeekWindow(old))
        SendMessage(old, WM_KILLFOCUS, hwnd, 0);
    if (hwnd && Activation::focus() == hwnd && PeekWindow(hwnd))
        SendMessage(hwnd, WM_SETFOCUS, old, 0);
    return old;
}

void DropFocusAndCapture(HWND hwnd) {
    // The capture goes without a message; the focus goes through MoveFocus, so its holder hears
    // WM_KILLFOCUS.
    if (IsInside(Activation::capture(), hwnd))
        Activation::capture() = 0;
    if (IsInside(Activation::focus(), hwnd))
        MoveFocus(0);
}

void HandOverInput(Window& leaving) {
    HWND hwnd = leaving.hwnd;
    // Forced, so the leaving window can't refuse. Activation goes first, which lets the successor
    // take the focus; what is left inside the leaving window is dropped after.
    if (Activation::active() == hwnd)
        Activate(Successor(leaving), WA_ACTIVE, true);
    DropFocusAndCapture(hwnd);
}

void ForgetInputOf(HWND hwnd) {
    // Compares the handle alone, not its children, and so clears only what names this very window.
    if (Activation::focus() == hwnd)
        Activation::focus() = 0;
    if (Activation::capture() == hwnd)
        Activation::capture() = 0;
    if (Activation::active() == hwnd)
        Activation::active() = 0;
}

}  // namespace w16::user

using namespace w16;
using namespace w16::user;

HWND WINAPI SetActiveWindow(HWND hwnd) {
    HWND previous = Activation::active();
    Window* w = GetWindowObject(hwnd, "SetActiveWindow");
    if (!w || IsChildWindow(*w) || hwnd == TheUser().desktop())
        return 0;
    // The result is the earlier active window even when that window refuses to give way.
    Activate(hwnd, WA_ACTIVE, false);
    return previous;
}

HWND WINAPI GetActiveWindow(void) {
    return Activation::active();
}

// A disabled window cannot take the focus. Giving the focus to a window of an inactive
// top-level window activates that first.
HWND WINAPI SetFocus(HWND hwnd) {
    User& user = TheUser();
    HWND previous = Activation::focus();
    if (!hwnd) {
        MoveFocus(0);
        return previous;
    }
    Window* w = GetWindowObject(hwnd, "SetFocus");
    if (!w || hwnd == user.desktop() || (w->style & WS_DISABLED))
        return 0;
    HWND top = TopLevelOf(w)->hwnd;
    if (top != Activation::active() && !Activate(top, WA_ACTIVE, false))
        return 0;
    // Handlers run by the activation may have destroyed the window.
    if (!PeekWindow(hwnd))
        return 0;
    MoveFocus(hwnd);
    // The holder from before the activation, which may itself have moved the focus.
    return previous;
}

HWND WINAPI GetFocus(void) {
    return Activation::focus();
}

HWND WINAPI SetCapture(HWND hwnd) {
    HWND previous = Activation::capture();
    // A bad handle leaves the capture as it was; 0 clears it.
    if (hwnd && !GetWindowObject(hwnd, "SetCapture"))
        return 0;
    Activation::capture() = hwnd;
    return previous;
}

void WINAPI ReleaseCapture(void) {
    Activation::capture() = 0;
}

HWND WINAPI GetCapture(void) {
    return Activation::capture();
}
