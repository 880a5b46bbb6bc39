// The display subsystem's state: the virtual screen and the driver that shows it.
//
// Without a driver factory the screen lives in memory only (what unit tests draw on); with
// one, the driver is made on the platform's clock and opened first, so that the screen
// takes the size it got, and the screen starts as the driver's desktop picture, the
// W16_DESKTOP picture or the desktop colour; or, where the driver reads the desktop only
// when it is first needed, gets it then.
#pragma once

#include <memory>
#include <string>

#include "display/driver.h"
#include "display/screen.h"

namespace w16::display {

// The desktop colour of the default colour scheme, which a screen shows where no picture
// of the real desktop can be had.
inline constexpr uint32_t kDesktopColour = 0xC0C0C0;

class Display {
  public:
    Display(const Settings& settings, kernel::Clock& clock, const DriverFactory& makeDriver,
            const ScreenRequest& request);

    // False when no driver could be made or it could not open its screen; error() says
    // why.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    Screen& screen() { return *screen_; }
    // The driver, or null when the screen lives in memory only.
    Driver* driver() { return driver_.get(); }

    // Hands the screen's changed rectangles to the driver.
    void Present();

  private:
    void MakeScreen(SIZE size, bool later);

    std::unique_ptr<Driver> driver_;
    std::unique_ptr<Screen> screen_;
    std::string error_;
};

// Reads a PNG file into a picture, its top-left `within` part at most (a picture is
// shown top-left aligned, and the rest would never be seen); nullopt when it cannot be
// read.
std::optional<Picture> ReadPng(const std::string& path, SIZE within = {32767, 32767});
// Writes the screen as a PNG file, only where a regular file or nothing stands (a symbolic
// link is followed to its regular file); false when it cannot be written, with why in
// `error` when given, and then the path holds what it held and nothing is left
// half-written.
bool WritePng(const Screen& screen, const std::string& path, std::string* error = nullptr);

}  // namespace w16::display
