// Choosing the display driver.
#include "display/driver.h"

#include <cstdlib>

#include "display/headless_driver.h"
#include "display/input_script.h"
#include "display/sdl/sdl_driver.h"
#include "display/x11host/x11host_driver.h"
#include "kernel/settings.h"

namespace w16::display {
namespace {

std::unique_ptr<Driver> CreateHeadlessDriver(const Settings& settings, kernel::Clock& clock,
                                             std::string& error) {
    auto script = LoadInputScript(settings.input, error);
    if (!script)
        return nullptr;
    return std::make_unique<HeadlessDriver>(settings.screen, settings.desktop, std::move(*script),
                                            clock);
}

// The window system's own variables say whether there is a display to open.
bool DisplayExists() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace

std::unique_ptr<Driver> CreateDriver(const Settings& settings, kernel::Clock& clock,
                                     std::string& error) {
    // A host's window is drawn into by the driver made for it, never covered by a
    // full-screen window of our own; only a headless run (tests) keeps its memory screen.
    if (settings.host && settings.driver != "headless")
        return CreateX11HostDriver(settings, clock, error);
    if (settings.driver == "headless")
        return CreateHeadlessDriver(settings, clock, error);
    if (settings.driver == "sdl")
        return CreateSdlDriver(settings, clock, error);
    if (!settings.driver.empty()) {
        error = "W16_DRIVER: unknown driver '" + settings.driver + "' (sdl or headless)";
        return nullptr;
    }
    if (!DisplayExists()) {
        error =
            "no display: neither DISPLAY nor WAYLAND_DISPLAY is set "
            "(W16_DRIVER=headless runs without one)";
        return nullptr;
    }
    auto driver = CreateSdlDriver(settings, clock, error);
    if (!driver)
        error += " (W16_DRIVER=headless runs without a display)";
    return driver;
}

}  // namespace w16::display
