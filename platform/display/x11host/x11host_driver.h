// The hosted driver: the virtual screen drawn into an X window that a host gave the run
// (an idle daemon's saver window, a lock screen's, a settings preview, or the root window).
//
// The window is the host's. The driver only draws into it (MIT-SHM XShmPutImage, XPutImage
// where shared memory cannot be had) and reads its attributes: it never maps, raises,
// grabs, selects input on or otherwise changes it, and shows no window of its own. So it
// delivers no input at all: the host takes the keyboard and the mouse, locks the screen
// and ends the run with SIGTERM. The cursor stays the host's.
//
// The screen is the window's size; a window smaller than 640 x 480 (a preview) gets a
// 640 x 480 screen shown scaled down with area averaging, whole and in its own shape
// (centred, black beside it, where the window's shape differs). The window's size is
// polled every half second (the driver may not ask for its events): a resized window gets
// the screen scaled into its new size the same way, and every poll repaints all of it,
// since a part of the window that was covered sends us no Expose and would stay stale. A
// window that is gone ends the run as SIGTERM does (143), with a line on stderr.
// This header is X-free so that the driver factory can name it.
#pragma once

#include <memory>
#include <string>

#include "display/driver.h"

namespace w16::display {

// The hosted driver of settings.host, waiting on `clock`; a Failure when the X display
// cannot be opened. A window that does not exist is found by Open, which fails naming the
// id.
DriverResult CreateX11HostDriver(const Settings& settings, kernel::Clock& clock);

}  // namespace w16::display
