// The SDL driver: the virtual screen on a real display, real keyboard and mouse.
//
// The screen is the primary monitor, divided by the scale (W16_SCALE, else from the
// monitor's dpi). Outside saver mode each visible top-level window of the platform is a
// borderless native window of the desktop, at its place and of its size; a top-most pop-up
// covering the screen (a running saver's) makes the screen show full screen instead,
// covering the monitor at its own resolution without a mode change, every other monitor
// covered too on X11, with the desktop copied before anything of ours maps. It presents
// just the dirty rectangles, cut to each window (on X11 through shared memory). A close
// request from the window system arrives as CloseRequest for its window and never ends
// anything by itself; a window the window system destroys ends the task as SIGTERM does.
// A running saver's grab holds on X11 against the window manager and other clients: the
// window is never minimised, stays on top, and takes the keyboard and the pointer back.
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
