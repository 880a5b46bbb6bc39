// The Wayland driver: the screen on a Wayland compositor, through libwayland-client,
// xkbcommon and shared-memory buffers, with no SDL and no GL.
//
// The screen is the primary output's (the first the compositor announces) logical size
// divided by W16_SCALE; every surface is drawn at its output's device pixels, each screen
// pixel a block of them. A running saver (a top-most pop-up covering the screen) is a
// session lock (ext-session-lock-v1) where the compositor offers one: a lock surface on
// every output, the screen on the primary, black on the others, all input to the program;
// only the program's own end unlocks. Where the compositor offers none, the saver is a
// full-screen xdg_toplevel on every output, and the driver says once that it cannot lock.
// Every other visible top-level window is an xdg_toplevel of its own.
#pragma once

#include "display/driver.h"

namespace w16::display {

// The driver on the compositor of WAYLAND_DISPLAY; a Failure when it cannot be reached.
DriverResult CreateWaylandDriver(const Settings& settings, kernel::Clock& clock);

}  // namespace w16::display
