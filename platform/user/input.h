// Input inside USER: key and button state, and the rules that turn the driver's raw
// events into queued messages.
//
// Mouse events go to the capture window (client coordinates, no hit test) or else to the
// window under the cursor, whose WM_NCHITTEST chooses a client or non-client message;
// a disabled window's events go to nobody, a disabled child's to its parent. Key events go
// to the focus window, or to the active window as WM_SYSKEYDOWN/WM_SYSKEYUP when nothing
// has the focus; WM_SYSKEYDOWN also when Alt is down and for F10. Alt or F10 pressed and
// released with no other key or button pressed between, its press and release both left to
// DefWindowProc, is a tap of the menu key, which opens the keyboard's menu (SC_KEYMENU). The
// presses of Alt+Esc, Alt+Tab (SC_NEXTWINDOW, with Shift SC_PREVWINDOW) and Ctrl+Esc (SC_TASKLIST)
// are no key messages: they are sent to the active window as WM_SYSCOMMAND.
#pragma once

#include <array>
#include <cstdint>

#include "wintypes.h"

namespace w16::display {
struct InputEvent;
}

namespace w16::user {

struct InputState {
    std::array<BYTE, 256> keys{};  // 0x80 down, 0x01 toggled
    // The last button press, for double-clicks.
    UINT lastDown = 0;
    HWND lastDownWindow = 0;
    DWORD lastDownTime = 0;
    POINT lastDownAt{};
    // Alt or F10 whose press reached DefWindowProc, while no other key or button has been
    // pressed since: its release then asks for the keyboard's menu (TakeMenuKeyTap).
    WORD menuKey = 0;
};

// Key state: a key went down or up.
void SetKeyState(WORD vk, bool down);
bool IsKeyDown(WORD vk);

// A press of Alt or F10 reached DefWindowProc (WM_SYSKEYDOWN), as on the 16-bit system: a
// press a window answered itself (the saver's, which ends it) starts no tap.
void ArmMenuKeyTap(WORD vk);
// Whether the release of `vk` (Alt or F10) ends a press of it alone, as DefWindowProc's
// WM_SYSKEYUP asks; once told, the press is used up.
bool TakeMenuKeyTap(WORD vk);
// The menu key's press is used up already: a menu loop ended on it, so its release must
// not open the menu again.
void ForgetMenuKeyTap();

// Makes the queued messages of one driver event.
void DeliverEvent(const display::InputEvent& event);
WORD MouseKeyFlags();

}  // namespace w16::user
