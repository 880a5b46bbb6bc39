// Moving a window by the user: the system command SC_MOVE, which DefWindowProc runs.
//
// With the mouse (a press on the caption: SC_MOVE | HTCAPTION) the window follows the
// pointer until the button is released. From the keyboard
// (the system menu's Move: SC_MOVE alone) the pointer goes to the middle of the caption,
// and the arrow keys and the mouse move the window; Enter or a click keeps it where it is.
// Esc puts it back where it was, in either way. The point of the window that the pointer
// holds stays on the screen (a child's: in its parent's client area), so its caption can
// always be reached again.
#pragma once

#include "wintypes.h"

namespace w16::user {

// How far one press of an arrow key moves the window, in pixels.
inline constexpr int kMoveKeyStep = 8;

// Runs the move of `hwnd` to its end; `command` is WM_SYSCOMMAND's word parameter.
void TrackMove(HWND hwnd, WPARAM command);

}  // namespace w16::user
