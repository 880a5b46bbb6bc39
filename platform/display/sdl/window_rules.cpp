// The saver's window and the scale, as the SDL driver decides them.
#include "display/sdl/window_rules.h"

#include <algorithm>

namespace w16::display {
namespace {

// A little under 192, since monitors report their size in whole millimetres.
constexpr float kDoubledDpi = 180.0f;
constexpr int kDoubledWidth = 3200;

int FloorDivide(int value, int by) {
    return value >= 0 ? value / by : -((-value + by - 1) / by);
}

int16_t Coordinate(int value) {
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

}  // namespace

bool IsSaverWindow(const TopLevelWindow& window, SIZE screen) {
    const RECT& r = window.rect;
    return window.popup && window.topmost && r.left <= 0 && r.top <= 0 && r.right >= screen.cx &&
           r.bottom >= screen.cy;
}

int DefaultScale(std::optional<float> dpi, int monitorWidth) {
    if (dpi && *dpi > 0)
        return *dpi >= kDoubledDpi ? 2 : 1;
    return monitorWidth >= kDoubledWidth ? 2 : 1;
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
