// The saver's window, as the drivers decide it.
#include "display/window_rules.h"

namespace w16::display {

bool IsSaverWindow(const TopLevelWindow& window, SIZE screen) {
    const RECT& r = window.rect;
    return window.popup && window.topmost && r.left <= 0 && r.top <= 0 && r.right >= screen.cx &&
           r.bottom >= screen.cy;
}

}  // namespace w16::display
