// The scale and the monitor's points, as the SDL driver decides them.
#include "display/sdl/monitor_scale.h"

#include <algorithm>

namespace w16::display {
namespace {

// The dpi of scale 1, as desktops count it; and the largest scale, as W16_SCALE's.
constexpr float kBaseDpi = 96.0f;
constexpr int kMaxScale = 4;
constexpr int kDoubledWidth = 3200;

// A dpi as a whole scale: 96 x N, rounded half up.
int ScaleOfDpi(float dpi) {
    return std::clamp(static_cast<int>(dpi / kBaseDpi + 0.5f), 1, kMaxScale);
}

// A text that is a whole number from 1 up, as GDK takes it; 0 otherwise.
int WholeScale(std::string_view text) {
    int value = 0;
    if (text.empty() || text.size() > 3)
        return 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
    }
    return std::min(value, kMaxScale);
}

int FloorDivide(int value, int by) {
    return value >= 0 ? value / by : -((-value + by - 1) / by);
}

int16_t Coordinate(int value) {
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

}  // namespace

int DefaultScale(const DesktopScale& desktop) {
    if (int gdk = WholeScale(desktop.gdkScale))
        return gdk;
    if (desktop.xftDpi && *desktop.xftDpi > 0)
        return ScaleOfDpi(*desktop.xftDpi);
    if (desktop.dpi && *desktop.dpi > 0)
        return ScaleOfDpi(*desktop.dpi);
    return desktop.monitorWidth >= kDoubledWidth ? 2 : 1;
}

SIZE Monitor::Screen() const {
    return SIZE{static_cast<int16_t>(std::clamp(width / scale, 1, 32767)),
                static_cast<int16_t>(std::clamp(height / scale, 1, 32767))};
}

POINT Monitor::ToScreen(int monitorX, int monitorY) const {
    return POINT{Coordinate(FloorDivide(monitorX - x, scale)),
                 Coordinate(FloorDivide(monitorY - y, scale))};
}

}  // namespace w16::display
