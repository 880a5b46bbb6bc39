// The SDL driver: the virtual screen on a real display, real keyboard and mouse.
//
// Full screen (a running saver) covers the monitor at its own resolution without a mode
// change; otherwise the screen is a window of W16_SCREEN. It presents through the
// window's surface with framebuffer acceleration off, sending just the dirty rectangles
// (on X11 through shared memory). On X11 a full-screen start first copies the desktop
// under it. A close request from the window system arrives as CloseRequest and never ends
// anything by itself; a window the window system destroys ends the task as SIGTERM does.
// A grab (a running saver) holds on X11 against the window manager and other clients: the
// window is never minimised, stays on top, and takes the keyboard and the pointer back.
// Full screen is SDL's display 0; on X11 every other monitor is covered too.
// Wait sleeps in SDL until input or the deadline; the system's own blanking stays allowed.
// This header is SDL-free so that the driver factory can name it.
#pragma once

#include <memory>
#include <string>

#include "display/driver.h"

namespace w16::display {

// The SDL driver, waiting on `clock`; a Failure when SDL cannot open the display.
DriverResult CreateSdlDriver(const Settings& settings, kernel::Clock& clock);

}  // namespace w16::display
