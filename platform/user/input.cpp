// Input: the driver's raw events into queued messages.
#include "user/input.h"

#include <cstdlib>

#include "display/driver.h"
#include "user/activation.h"
#include "user/class.h"
#include "user/cursor.h"
#include "user/hook.h"
#include "user/message.h"
#include "user/window.h"
#include "user/window_events.h"
#include "user/user_state.h"
#include "windows.h"

namespace w16::user {
namespace {

constexpr DWORD kDoubleClickMs = 500;

void Queue(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
           std::optional<std::string> typed = std::nullopt) {
    QueueInput(MakeMessage(hwnd, message, wParam, lParam), std::move(typed));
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
    HWND target = GetFocus();
    sys = IsKeyDown(VK_MENU) || vk == VK_F10 || vk == VK_MENU;
    if (!target) {
        target = GetActiveWindow();
        sys = true;
    }
    Window* w = PeekWindow(target);
    return w && !(w->style & WS_DISABLED) ? w : nullptr;
}

// The press of any key but a repeat of the menu key ends its tap, and so does a button's;
// DefWindowProc starts one when a press of Alt or F10 reaches it (ArmMenuKeyTap).
void NoteKeyPress(WORD vk, bool wasDown) {
    WORD& menuKey = TheUser().input().menuKey;
    if (!(wasDown && vk == menuKey))
        menuKey = 0;
}

void DeliverKey(WORD vk, bool down, std::optional<std::string> typed) {
    bool wasDown = IsKeyDown(vk);
    SetKeyState(vk, down);
    if (down)
        NoteKeyPress(vk, wasDown);
    // As on the 16-bit system, the task-switching keys never reach the focus: their press
    // is sent to the active window as its system command, which a dialog may refuse.
    if (WPARAM command = down ? SystemKeyCommand(vk) : 0) {
        Window* active = PeekWindow(GetActiveWindow());
        if (active && !(active->style & WS_DISABLED))
            SendMessage(active->hwnd, WM_SYSCOMMAND, command, 0);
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

bool ClassTakesDoubleClicks(const Window& w) {
    return w.cls && (w.cls->style & CS_DBLCLKS);
}

// A press that follows the last one of the same button on the same window soon and
// close by is a double-click (the third press starts over).
bool IsDoubleClick(UINT down, HWND hwnd) {
    InputState& input = TheUser().input();
    POINT at = TheUser().cursor().position;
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
    if (move && at.x == user.cursor().position.x && at.y == user.cursor().position.y)
        return;
    user.cursor().position = at;
    UINT clientMessage = WM_MOUSEMOVE;
    if (!move) {
        SetKeyState(ButtonKey(event.button), down);
        if (down)
            user.input().menuKey = 0;
        clientMessage = ButtonDownMessage(event.button) + (down ? 0 : 1);
    }
    if (Window* capture = PeekWindow(GetCapture())) {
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
    if (down && topHwnd != GetActiveWindow() && PeekWindow(hwnd)) {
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

}  // namespace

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
            NativeWindowCloseRequested(event.window);
            break;
        case display::InputKind::WindowMoved:
            NativeWindowMoved(event.window, event.position);
            break;
        case display::InputKind::WindowActivated:
            NativeWindowActivated(event.window);
            break;
        case display::InputKind::Terminate:
            break;
    }
}

}  // namespace w16::user
