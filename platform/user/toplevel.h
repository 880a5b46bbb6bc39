// The native windows: what the driver is told of the visible top-level windows, and what
// the window system tells of them in turn (a move, the focus, a close request).
//
// Each visible top-level window (a child of the desktop, the desktop itself excluded) may be
// a window of the user's desktop: the driver is told its record (display::TopLevelWindow)
// when it is shown and again whenever that record changes while it is visible, its
// removal when it is hidden or destroyed, and which one the program activated. USER keeps
// what it last told, so that nothing is told twice, and so that a change the window
// system itself made (the user dragged or focused a native window) is not echoed back.
#pragma once

#include <map>

#include "display/driver.h"
#include "wintypes.h"

namespace w16::user {

// What the driver knows of the top-level windows. Only toplevel.cpp reads or changes it.
class NativeWindowState {
    friend class NativeWindows;  // toplevel.cpp
    std::map<HWND, display::TopLevelWindow> shown_;
    HWND active_ = 0;  // the window the window system last focused, as far as USER knows
};

// A window was shown, hidden, moved, resized, retitled, re-owned or changed band: the
// driver gets its new record, or its removal when it is no longer a visible top-level
// window. Nothing is told when nothing the driver knows of changed.
void SyncNativeWindow(HWND hwnd);
// The program made a top-level window the active one: the driver raises and focuses it.
void RaiseNativeWindow(HWND hwnd);
// A window being freed: the driver forgets it if it still shows it.
void ForgetNativeWindow(HWND hwnd);

// What the window system did to the native window `id` (display::InputEvent's window).
// It moved it: its frame's top-left is now at `frame`; the window moves there as
// SetWindowPos moves it.
void NativeWindowMoved(uint32_t id, POINT frame);
// It gave it the focus: the window is activated as SetActiveWindow does, or, when a modal
// dialog keeps it disabled, that dialog is, and the focus goes to it.
void NativeWindowActivated(uint32_t id);
// It asks the window (0: the active one) to close: WM_SYSCOMMAND SC_CLOSE is posted to it.
void NativeWindowCloseRequested(uint32_t id);

}  // namespace w16::user
