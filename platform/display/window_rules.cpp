// The saver's window, as the drivers decide it.
#include "display/window_rules.h"

namespace w16::display {

// Edges may lie beyond the screen's: on a 640x480 screen a rect of -1, -1, 641, 481 covers it,
// while one whose right edge is 639 does not.
bool IsSaverWindow(const TopLevelWindow& window, SIZE screen) {
    const RECT& r = window.rect;
    return window.popup && window.topmost && r.left <= 0 && r.top <= 0 && r.right >= screen.cx &&
           r.bottom >= screen.cy;
}

SaverModeChange SaverModeChangeOf(const TopLevelWindow& window, SIZE screen, uint32_t saver) {
    bool covers = IsSaverWindow(window, screen);
    if (!saver && covers)
        return SaverModeChange::Enter;
    // Only the running saver's own window can end the mode, and losing its popup or topmost flag
    // ends it just as shrinking does.
    if (saver == window.id && !covers)
        return SaverModeChange::Leave;
    return SaverModeChange::None;
}

}  // namespace w16::display
