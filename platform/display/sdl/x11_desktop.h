// A copy of the X11 desktop: what the screen shows before a saver covers it.
#pragma once

#include <optional>

#include "display/driver.h"

namespace w16::display {

// The part of the root window at (x, y) of the given size, as the screen's pixels; nullopt
// where the X server gives none.
std::optional<Picture> CopyX11Desktop(int x, int y, int width, int height);

// Keeps X protocol errors from ending the process: Xlib's own handler exits on any, and a
// window the window system destroyed from outside makes every later drawing request
// fail. Errors about windows and drawables are expected then and stay silent; others
// are reported once on stderr.
void IgnoreX11Errors();

}  // namespace w16::display
