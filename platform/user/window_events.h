// The window system's events about the native windows (display::InputEvent's window):
// a move, the focus, a close request, made the platform's own. input.cpp hands them on.
#pragma once

#include <cstdint>

#include "wintypes.h"

namespace w16::user {

// The window system moved the native window `id`: its frame's top-left is now at `frame`.
// The window moves there as SetWindowPos moves it, and only what the window changes of the
// move (WM_WINDOWPOSCHANGING) is told back to the driver.
void NativeWindowMoved(uint32_t id, POINT frame);
// It gave the native window `id` the focus: the window is activated as SetActiveWindow
// does, or, when a modal dialog keeps it disabled, that dialog is; the window system's
// focus then goes to wherever the activation ended.
void NativeWindowActivated(uint32_t id);
// It asks the window `id` (0: the active one) to close: WM_SYSCOMMAND SC_CLOSE is posted
// to it.
void NativeWindowCloseRequested(uint32_t id);

}  // namespace w16::user
