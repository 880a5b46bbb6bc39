// What the SDL driver decides from the platform's windows and the monitor, apart from SDL:
// which window is a running saver's, and how many monitor pixels a platform pixel takes.
#pragma once

#include <optional>

#include "display/driver.h"

namespace w16::display {

// A visible top-most pop-up that covers the whole screen is a running saver's: the driver
// shows the screen full screen for it and holds the keyboard and the mouse.
bool IsSaverWindow(const TopLevelWindow& window, SIZE screen);

// The scale where W16_SCALE gives none: 2 on a monitor of about 192 dpi and more (its
// horizontal dpi, where the window system tells it), or one at least 3200 pixels wide
// whose dpi is not known; otherwise 1.
int DefaultScale(std::optional<float> dpi, int monitorWidth);

// Where the monitor is on the window system's screen, and its scale: a platform point p
// shows at origin + p * scale.
struct Monitor {
    int x = 0, y = 0;
    int width = 0, height = 0;
    int scale = 1;

    // The platform's screen: the monitor divided by the scale, at most 32767 a side.
    SIZE Screen() const;
    // The platform's point under a point of the window system's screen (rounded down).
    POINT ToScreen(int monitorX, int monitorY) const;
};

}  // namespace w16::display
