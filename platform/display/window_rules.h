// Which of the platform's windows is a running saver's, as every driver with windows of its
// own decides it.
#pragma once

#include "display/driver.h"

namespace w16::display {

// A visible top-most pop-up that covers the whole screen is a running saver's: the driver
// shows the screen full screen for it and holds the keyboard and the mouse.
bool IsSaverWindow(const TopLevelWindow& window, SIZE screen);

// What a top-level window just placed does to saver mode, `saver` being the running saver's
// window (0 while none runs): it begins saver mode, it ends it (the saver's window no
// longer covers the screen, which ends saver mode as its going does), or neither.
enum class SaverModeChange { None, Enter, Leave };
SaverModeChange SaverModeChangeOf(const TopLevelWindow& window, SIZE screen, uint32_t saver);

}  // namespace w16::display
