// The native windows: what the driver is told of the visible top-level windows.
//
// Each visible top-level window (a child of the desktop, the desktop itself excluded) may be
// a window of the user's desktop: the driver is told its record (display::TopLevelWindow)
// when it is shown and again whenever that record changes while it is visible, its
// removal when it is hidden or destroyed, and which one the program activated. USER keeps
// what it last told, so that nothing is told twice, and so that a change the window
// system itself made (the user dragged or focused a native window: window_events.cpp) is
// not echoed back. This part calls no other of USER but the window tree: placing and
// activation call it.
#pragma once

#include <map>

#include "display/driver.h"
#include "wintypes.h"

namespace w16::user {

// What the driver knows of the top-level windows. Only toplevel.cpp reads or changes it.
class NativeWindowState {
    friend class NativeWindows;  // toplevel.cpp
    std::map<HWND, display::TopLevelWindow> shown_;
    HWND active_ = 0;   // USER's active window, as activation last told
    HWND focused_ = 0;  // the window the window system last focused, as far as USER knows
};

// A window was shown, hidden, moved, resized, retitled, re-owned or changed band: the
// driver gets its new record, or its removal when it is no longer a visible top-level
// window. Nothing is told when nothing the driver knows of changed.
void SyncNativeWindow(HWND hwnd);
// USER made `hwnd` (0: none) the active window: the driver raises and focuses its native
// window, now or when it first shows.
void RaiseNativeWindow(HWND hwnd);
// A window being freed: the driver forgets it if it still shows it.
void ForgetNativeWindow(HWND hwnd);

// The window system itself moved a native window (its frame's top-left is at `frame`), or
// focused it: USER notes that the driver knows it. False when the driver shows no such
// window.
bool NoteNativeWindowMoved(HWND hwnd, POINT frame);
bool NoteNativeWindowFocused(HWND hwnd);

}  // namespace w16::user
