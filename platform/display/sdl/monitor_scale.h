// What the SDL driver decides from the desktop and the monitor, apart from SDL: how many
// monitor pixels a platform pixel takes, and where a monitor's point is on the screen.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "display/driver.h"

namespace w16::display {

// What the desktop tells of its scale, in the order it counts (W16_SCALE, where given,
// counts before all of them). Integer scales only: the era's bitmap fonts blur at any other.
struct DesktopScale {
    std::string gdkScale;         // GDK_SCALE as given: counts when a whole number 1 or more
    std::optional<float> xftDpi;  // Xft.dpi of the root window's resources (96 x the scale)
    std::optional<float> dpi;     // the monitor's horizontal dpi, where the window system knows
    int monitorWidth = 0;
};

// The scale where W16_SCALE gives none, at most 4: GDK_SCALE; else Xft.dpi / 96 rounded
// (144 and more is 2, 240 and more 3); else the monitor's dpi the same way; else 2 on a
// monitor at least 3200 pixels wide; otherwise 1.
int DefaultScale(const DesktopScale& desktop);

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
