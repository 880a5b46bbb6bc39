// Input: raw events into messages, activation, focus and capture.
#include <cstdlib>

#include "display/driver.h"
#include "user/user_state.h"
#include "windows.h"

namespace w16::user {
namespace {

constexpr DWORD kDoubleClickMs = 500;

void Queue(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
           std::optional<std::string> typed = std::nullopt) {
    QueueInput(MSG{hwnd, message, wParam, lParam, GetTickCount(), TheUser().cursor.position},
               std::move(typed));
}

LPARAM KeyData(bool down, bool wasDown, bool alt) {
    DWORD data = 1;  // one key stroke, scan code 0
    if (alt)
        data |= 1u << 29;
    if (wasDown || !down)
        data |= 1u << 30;
    if (!down)
        data |= 1u << 31;
    return static_cast<LPARAM>(static_cast<LONG>(data));
}

// The system command a key press stands for, or 0: Alt+Esc and Alt+Tab go to the next
// window (with Shift the previous one), Ctrl+Esc asks for the task list.
WPARAM SystemKeyCommand(WORD vk) {
    bool alt = IsKeyDown(VK_MENU), ctrl = IsKeyDown(VK_CONTROL);
    if (vk == VK_ESCAPE && ctrl && !alt)
        return SC_TASKLIST;
    if ((vk == VK_ESCAPE || vk == VK_TAB) && alt && !ctrl)
        return IsKeyDown(VK_SHIFT) ? SC_PREVWINDOW : SC_NEXTWINDOW;
    return 0;
}

// The window that key input goes to (the focus, else the active window), and whether its
// messages are the system's; null when it takes none (disabled).
Window* KeyTarget(WORD vk, bool& sys) {
    InputState& input = TheUser().input;
    HWND target = input.focus;
    sys = IsKeyDown(VK_MENU) || vk == VK_F10 || vk == VK_MENU;
    if (!target) {
        target = input.active;
        sys = true;
    }
    Window* w = PeekWindow(target);
    return w && !(w->style & WS_DISABLED) ? w : nullptr;
}

void DeliverKey(WORD vk, bool down, std::optional<std::string> typed) {
    InputState& input = TheUser().input;
    bool wasDown = IsKeyDown(vk);
    SetKeyState(vk, down);
    // As on the 16-bit system, the task-switching keys never reach the focus: their press
    // is sent to the active window as its system command, which a dialog may refuse.
    if (WPARAM command = down ? SystemKeyCommand(vk) : 0) {
        Window* active = PeekWindow(input.active);
        if (active && !(active->style & WS_DISABLED))
            SendMessage(input.active, WM_SYSCOMMAND, command, 0);
        return;
    }
    bool sys = false;
    Window* w = KeyTarget(vk, sys);
    if (!w)
        return;
    HWND target = w->hwnd;
    UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    LPARAM data = KeyData(down, wasDown, IsKeyDown(VK_MENU));
    if (HasHook(WH_KEYBOARD) && CallFirstHook(WH_KEYBOARD, HC_ACTION, vk, data))
        return;
    Queue(target, message, vk, data, down ? std::move(typed) : std::nullopt);
}

// Characters typed with no key press of their own (an input method's) go to where keys
// go, as the characters TranslateMessage would have made.
void DeliverText(const std::string& text) {
    bool sys = false;
    Window* w = KeyTarget(0, sys);
    for (char c : text) {
        if (c == display::kUntypable) {
            MessageBeep(0);
        } else if (w && PeekWindow(w->hwnd)) {
            Queue(w->hwnd, sys ? WM_SYSCHAR : WM_CHAR, static_cast<BYTE>(c),
                  KeyData(true, false, IsKeyDown(VK_MENU)));
        }
    }
}

WORD ButtonKey(display::MouseButton b) {
    switch (b) {
        case display::MouseButton::Right:
            return VK_RBUTTON;
        case display::MouseButton::Middle:
            return VK_MBUTTON;
        default:
            return VK_LBUTTON;
    }
}

UINT ButtonDownMessage(display::MouseButton b) {
    switch (b) {
        case display::MouseButton::Right:
            return WM_RBUTTONDOWN;
        case display::MouseButton::Middle:
            return WM_MBUTTONDOWN;
        default:
            return WM_LBUTTONDOWN;
    }
}

// The window that mouse input at a screen point goes to, or null: the desktop and
// disabled windows get none.
Window* MouseTarget(POINT at) {
    Window* w = WindowAt(at);
    if (w->hwnd == TheUser().desktop || (w->style & WS_DISABLED) ||
        (TopLevelOf(w)->style & WS_DISABLED))
        return nullptr;
    return w;
}

bool ClassTakesDoubleClicks(const Window& w) {
    return w.cls && (w.cls->style & CS_DBLCLKS);
}

// A press that follows the last one of the same button on the same window soon and
// close by is a double-click (the third press starts over).
bool IsDoubleClick(UINT down, HWND hwnd) {
    InputState& input = TheUser().input;
    POINT at = TheUser().cursor.position;
    DWORD now = GetTickCount();
    bool isDouble = input.lastDown == down && input.lastDownWindow == hwnd &&
                    now - input.lastDownTime <= kDoubleClickMs &&
                    std::abs(at.x - input.lastDownAt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                    std::abs(at.y - input.lastDownAt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    input.lastDown = isDouble ? 0 : down;
    input.lastDownWindow = hwnd;
    input.lastDownTime = now;
    input.lastDownAt = at;
    return isDouble;
}

void DeliverMouse(const display::InputEvent& event) {
    User& user = TheUser();
    POINT at = ClampToScreen(event.position.x, event.position.y);
    bool move = event.kind == display::InputKind::MouseMove;
    bool down = event.kind == display::InputKind::ButtonDown;
    if (move && at.x == user.cursor.position.x && at.y == user.cursor.position.y)
        return;
    user.cursor.position = at;
    UINT clientMessage = WM_MOUSEMOVE;
    if (!move) {
        SetKeyState(ButtonKey(event.button), down);
        clientMessage = ButtonDownMessage(event.button) + (down ? 0 : 1);
    }
    if (Window* capture = PeekWindow(user.input.capture)) {
        Queue(capture->hwnd, clientMessage, MouseKeyFlags(),
              MAKELPARAM(at.x - capture->client.left, at.y - capture->client.top));
        return;
    }
    Window* w = MouseTarget(at);
    if (!w)
        return;
    HWND hwnd = w->hwnd;
    HWND topHwnd = TopLevelOf(w)->hwnd;
    LRESULT hit = SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
    bool client = hit == HTCLIENT;
    UINT message = client ? clientMessage : clientMessage - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    bool eat = false;
    if (down && topHwnd != user.input.active && PeekWindow(hwnd)) {
        LRESULT how = SendMessage(hwnd, WM_MOUSEACTIVATE, topHwnd, MAKELPARAM(hit, message));
        if (how == MA_ACTIVATE || how == MA_ACTIVATEANDEAT || how == 0)
            Activate(topHwnd, WA_CLICKACTIVE, false);
        eat = how == MA_ACTIVATEANDEAT || how == MA_NOACTIVATEANDEAT;
    }
    if (!PeekWindow(hwnd))
        return;
    SendMessage(hwnd, WM_SETCURSOR, hwnd, MAKELPARAM(hit, message));
    if (eat || !(w = PeekWindow(hwnd)))
        return;
    if (down && (!client || ClassTakesDoubleClicks(*w)) && IsDoubleClick(message, hwnd))
        message += 2;
    if (client) {
        Queue(hwnd, message, MouseKeyFlags(),
              MAKELPARAM(at.x - w->client.left, at.y - w->client.top));
    } else {
        Queue(hwnd, message, static_cast<WPARAM>(hit), MAKELPARAM(at.x, at.y));
    }
}

// The first visible, enabled top-level window that can take the activation from `leaving`.
HWND Successor(const Window& leaving) {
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
    std::vector<HWND> tops = Desktop().children;
    for (HWND h : tops) {
        if (PeekWindow(h))
            SendMessage(h, message, wParam, lParam);
    }
}

}  // namespace

void SetCursorShape() {
    User& user = TheUser();
    Window* w = user.input.capture ? nullptr : MouseTarget(user.cursor.position);
    if (!w)
        return;
    HWND hwnd = w->hwnd;
    POINT at = user.cursor.position;
    LRESULT hit = SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
    if (PeekWindow(hwnd))
        SendMessage(hwnd, WM_SETCURSOR, hwnd, MAKELPARAM(hit, WM_MOUSEMOVE));
}

WORD MouseKeyFlags() {
    WORD flags = 0;
    if (IsKeyDown(VK_LBUTTON))
        flags |= MK_LBUTTON;
    if (IsKeyDown(VK_RBUTTON))
        flags |= MK_RBUTTON;
    if (IsKeyDown(VK_MBUTTON))
        flags |= MK_MBUTTON;
    if (IsKeyDown(VK_SHIFT))
        flags |= MK_SHIFT;
    if (IsKeyDown(VK_CONTROL))
        flags |= MK_CONTROL;
    return flags;
}

void DeliverEvent(const display::InputEvent& event) {
    switch (event.kind) {
        case display::InputKind::KeyDown:
            DeliverKey(event.virtualKey, true, event.text);
            break;
        case display::InputKind::KeyUp:
            DeliverKey(event.virtualKey, false, std::nullopt);
            break;
        case display::InputKind::Text:
            DeliverText(event.text.value_or(std::string()));
            break;
        case display::InputKind::MouseMove:
        case display::InputKind::ButtonDown:
        case display::InputKind::ButtonUp:
            DeliverMouse(event);
            break;
        case display::InputKind::CloseRequest:
            if (HWND active = TheUser().input.active)
                PostMessage(active, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case display::InputKind::Terminate:
            break;
    }
}

bool Activate(HWND hwnd, WORD how, bool force) {
    User& user = TheUser();
    Window* w = hwnd ? TopLevelOf(PeekWindow(hwnd)) : nullptr;
    if (hwnd && !w)
        return false;
    hwnd = w ? w->hwnd : 0;
    HWND old = user.input.active;
    if (old == hwnd)
        return true;
    if (PeekWindow(old)) {
        LRESULT allowed = SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        Window* o = PeekWindow(old);
        if (!allowed && !force && o && !o->destroying && IsShown(*o))
            return false;
        if (o)
            SendMessage(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(hwnd, 0));
    }
    if (!PeekWindow(hwnd))
        hwnd = 0;
    user.input.active = hwnd;
    if (!hwnd) {
        // The task has lost the activation to nobody.
        if (PeekWindow(old))
            SendToTopLevels(WM_ACTIVATEAPP, FALSE, 0);
        if (user.input.focus)
            MoveFocus(0);
        return true;
    }
    {
        ExposeTracker exposed;
        BringToTop(*PeekWindow(hwnd));
        exposed.Finish();
    }
    if (!PeekWindow(old))
        SendToTopLevels(WM_ACTIVATEAPP, TRUE, 0);
    if (PeekWindow(hwnd))
        SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
    if (PeekWindow(hwnd))
        SendMessage(hwnd, WM_ACTIVATE, how, MAKELPARAM(old, 0));
    // Nothing in the new active window took the focus: it stays with nobody.
    if (user.input.active == hwnd && user.input.focus && !IsInside(user.input.focus, hwnd))
        MoveFocus(0);
    return true;
}

void ActivateAnother(Window& leaving) {
    if (TheUser().input.active != leaving.hwnd)
        return;
    Activate(Successor(leaving), WA_ACTIVE, true);
}

HWND MoveFocus(HWND hwnd) {
    InputState& input = TheUser().input;
    HWND old = input.focus;
    if (old == hwnd)
        return old;
    input.focus = hwnd;
    if (PeekWindow(old))
        SendMessage(old, WM_KILLFOCUS, hwnd, 0);
    if (hwnd && input.focus == hwnd && PeekWindow(hwnd))
        SendMessage(hwnd, WM_SETFOCUS, old, 0);
    return old;
}

void DropFocusAndCapture(HWND hwnd) {
    InputState& input = TheUser().input;
    if (IsInside(input.capture, hwnd))
        input.capture = 0;
    if (IsInside(input.focus, hwnd))
        MoveFocus(0);
}

}  // namespace w16::user

using namespace w16;
using namespace w16::user;

HWND WINAPI SetActiveWindow(HWND hwnd) {
    HWND previous = TheUser().input.active;
    Window* w = GetWindowObject(hwnd, "SetActiveWindow");
    if (!w || IsChildWindow(*w) || hwnd == TheUser().desktop)
        return 0;
    Activate(hwnd, WA_ACTIVE, false);
    return previous;
}

HWND WINAPI GetActiveWindow(void) {
    return TheUser().input.active;
}

// A disabled window cannot take the focus. Giving the focus to a window of an inactive
// top-level window activates that first.
HWND WINAPI SetFocus(HWND hwnd) {
    User& user = TheUser();
    HWND previous = user.input.focus;
    if (!hwnd) {
        MoveFocus(0);
        return previous;
    }
    Window* w = GetWindowObject(hwnd, "SetFocus");
    if (!w || hwnd == user.desktop || (w->style & WS_DISABLED))
        return 0;
    HWND top = TopLevelOf(w)->hwnd;
    if (top != user.input.active && !Activate(top, WA_ACTIVE, false))
        return 0;
    if (!PeekWindow(hwnd))
        return 0;
    MoveFocus(hwnd);
    return previous;
}

HWND WINAPI GetFocus(void) {
    return TheUser().input.focus;
}

HWND WINAPI SetCapture(HWND hwnd) {
    InputState& input = TheUser().input;
    HWND previous = input.capture;
    if (hwnd && !GetWindowObject(hwnd, "SetCapture"))
        return 0;
    input.capture = hwnd;
    return previous;
}

void WINAPI ReleaseCapture(void) {
    TheUser().input.capture = 0;
}

HWND WINAPI GetCapture(void) {
    return TheUser().input.capture;
}
