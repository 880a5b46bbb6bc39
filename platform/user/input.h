// Input inside USER: key and button state, focus, activation and capture, and the rules
// that turn the driver's raw events into queued messages.
//
// Mouse events go to the capture window (client coordinates, no hit test) or else to the
// window under the cursor, whose WM_NCHITTEST chooses a client or non-client message;
// a disabled window's events go to nobody, a disabled child's to its parent. Key events go
// to the focus window, or to the active window as WM_SYSKEYDOWN/WM_SYSKEYUP when nothing
// has the focus; WM_SYSKEYDOWN also when Alt is down and for F10. The presses of Alt+Esc,
// Alt+Tab (SC_NEXTWINDOW, with Shift SC_PREVWINDOW) and Ctrl+Esc (SC_TASKLIST) are no
// key messages: they are sent to the active window as WM_SYSCOMMAND.
#pragma once

#include <array>
#include <cstdint>

#include "wintypes.h"

namespace w16::display {
struct InputEvent;
}

namespace w16::user {

struct Window;

struct InputState {
    std::array<BYTE, 256> keys{};  // 0x80 down, 0x01 toggled
    HWND capture = 0;
    HWND focus = 0;
    HWND active = 0;
    // The last button press, for double-clicks.
    UINT lastDown = 0;
    HWND lastDownWindow = 0;
    DWORD lastDownTime = 0;
    POINT lastDownAt{};
};

// Key state: a key went down or up.
void SetKeyState(WORD vk, bool down);
bool IsKeyDown(WORD vk);

// Windows changed under a resting cursor: the window now under it chooses the cursor
// (WM_SETCURSOR, as for a mouse move, but with no mouse message).
void SetCursorShape();

// Makes the queued messages of one driver event.
void DeliverEvent(const display::InputEvent& event);
WORD MouseKeyFlags();

// Activates a top-level window in the system's order of messages. The window now active
// may refuse with WM_NCACTIVATE(FALSE) returning 0, unless `force` (it is going away).
// False when the activation was refused.
bool Activate(HWND hwnd, WORD how, bool force);
// The window leaving (hidden or being destroyed) gives the activation to another window:
// its owner, else the first other visible, enabled top-level window, else none.
void ActivateAnother(Window& leaving);
// Moves the focus; sends WM_KILLFOCUS then WM_SETFOCUS. Returns the window that had it.
HWND MoveFocus(HWND hwnd);
// A window hidden, disabled or going away loses focus and capture held by it or its
// children.
void DropFocusAndCapture(HWND hwnd);

}  // namespace w16::user
