// Input inside USER: key and button state, and the rules that turn the driver's raw
// events into queued messages.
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

struct InputState {
    std::array<BYTE, 256> keys{};  // 0x80 down, 0x01 toggled
    // The last button press, for double-clicks.
    UINT lastDown = 0;
    HWND lastDownWindow = 0;
    DWORD lastDownTime = 0;
    POINT lastDownAt{};
};

// Key state: a key went down or up.
void SetKeyState(WORD vk, bool down);
bool IsKeyDown(WORD vk);

// Makes the queued messages of one driver event.
void DeliverEvent(const display::InputEvent& event);
WORD MouseKeyFlags();

}  // namespace w16::user
