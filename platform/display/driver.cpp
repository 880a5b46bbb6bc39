// Choosing the display driver: one table of the drivers there are.
#include "display/driver.h"

#include <cstdlib>

#include "display/headless/headless_driver.h"
#include "display/sdl/sdl_driver.h"
#include "display/wayland/wayland_driver.h"
#include "display/x11host/x11host_driver.h"
#include "kernel/settings.h"

namespace w16::display {
namespace {

// A host's window is drawn into by the driver made for it, never covered by a full-screen
// window of our own; only a headless run (tests) keeps its memory screen.
bool HostedRun(const Settings& settings) {
    return settings.host && settings.driver != "headless";
}

bool VariableSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The window system's own variables say whether there is a display to open, and which.
bool WaylandSession(const Settings&) {
    return VariableSet("WAYLAND_DISPLAY");
}
bool XDisplayExists(const Settings&) {
    return VariableSet("DISPLAY");
}

struct DriverRow {
    // What W16_DRIVER calls it; null for the driver a run's own kind picks, which is taken
    // whenever `available` says so, whatever W16_DRIVER names.
    const char* name;
    // Whether it can run here when W16_DRIVER names no driver; null: only when named.
    bool (*available)(const Settings&);
    DriverResult (*make)(const Settings&, kernel::Clock&);
};

// Where W16_DRIVER names none, the first available driver of the table is made.
constexpr DriverRow kDrivers[] = {
    {nullptr, HostedRun, CreateX11HostDriver},
    {"wayland", WaylandSession, CreateWaylandDriver},
    {"sdl", XDisplayExists, CreateSdlDriver},
    {"headless", nullptr, CreateHeadlessDriver},
};

std::string NamedDrivers() {
    std::string names;
    for (const DriverRow& row : kDrivers) {
        if (row.name)
            names += (names.empty() ? "" : " or ") + std::string(row.name);
    }
    return names;
}

}  // namespace

DriverResult CreateDriver(const Settings& settings, kernel::Clock& clock) {
    for (const DriverRow& row : kDrivers) {
        if (!row.name && row.available(settings))
            return row.make(settings, clock);
    }
    if (!settings.driver.empty()) {
        for (const DriverRow& row : kDrivers) {
            if (row.name && settings.driver == row.name)
                return row.make(settings, clock);
        }
        return Failure{"W16_DRIVER: unknown driver '" + settings.driver + "' (" + NamedDrivers() +
                       ")"};
    }
    for (const DriverRow& row : kDrivers) {
        if (!row.name || !row.available || !row.available(settings))
            continue;
        DriverResult made = row.make(settings, clock);
        if (made.ok())
            return made;
        return Failure{made.error() + " (W16_DRIVER=headless runs without a display)"};
    }
    return Failure{
        "no display: neither DISPLAY nor WAYLAND_DISPLAY is set "
        "(W16_DRIVER=headless runs without one)"};
}

}  // namespace w16::display
