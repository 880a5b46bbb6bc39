// Which of the platform's windows is a running saver's, as every driver with windows of its
// own decides it.
#pragma once

#include "display/driver.h"

namespace w16::display {

// A visible top-most pop-up that covers the whole screen is a running saver's: the driver
// shows the screen full screen for it and holds the keyboard and the mouse.
bool IsSaverWindow(const TopLevelWindow& window, SIZE screen);

}  // namespace w16::display
