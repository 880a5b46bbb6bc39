// Whether a window manager runs on the X display, which decides how the saver's window
// covers the monitor.
#pragma once

namespace w16::display {

// True when the root window names a window manager's check window (the window-manager
// hints' _NET_SUPPORTING_WM_CHECK) and that window names itself, as a running
// manager keeps it; false without a manager, or where the display cannot be opened.
bool X11WindowManagerRuns();

}  // namespace w16::display
