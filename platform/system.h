// The one context that holds all platform state: the kernel, the display, GDI and USER.
//
// Exactly one System exists while a task runs; the Windows API functions reach it
// through System::Current(). A test makes a fresh System for each case, so nothing of one
// case survives into the next. Destroying the System tears every subsystem down, the
// last-made first; with the debug kernel on it first lists what was still alive.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "display/driver.h"
#include "kernel/settings.h"

namespace w16 {

namespace kernel {
class Kernel;
}
namespace display {
class Display;
}
namespace gdi {
class Gdi;
}
namespace user {
class User;
}

class System {
  public:
    // Makes the platform and makes it current: the kernel, then the display with the
    // driver `makeDriver` makes on the kernel's clock, then GDI on the display, then USER.
    // Without a driver factory the screen lives in memory only, with the size
    // settings.screen gives. A driver that cannot be made or opened leaves display().ok()
    // false.
    explicit System(Settings settings, const display::DriverFactory& makeDriver = {},
                    display::ScreenRequest request = {});
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // The current System. Calling a Windows API function with none is a programming
    // error.
    static System& Current();

    const Settings& settings() const { return settings_; }
    kernel::Kernel& kernel() { return *kernel_; }
    display::Display& display() { return *display_; }
    gdi::Gdi& gdi() { return *gdi_; }
    user::User& user() { return *user_; }

    // One line for each block, GDI object, window, timer, hook and procedure instance
    // still alive: what the debug kernel lists at exit.
    std::vector<std::string> LiveObjects() const;
    // Skips the exit listing: the task was ended from outside, with the program's
    // objects still in use.
    void SkipExitReport() { skipExitReport_ = true; }

  private:
    // Makes `system` the current System (null: none); a second one while one exists is a
    // programming error that stops the process (system_current.cpp).
    static void MakeCurrent(System* system);

    Settings settings_;
    bool skipExitReport_ = false;
    std::unique_ptr<kernel::Kernel> kernel_;
    std::unique_ptr<display::Display> display_;
    std::unique_ptr<gdi::Gdi> gdi_;
    std::unique_ptr<user::User> user_;
};

}  // namespace w16
