// The platform's settings: what the W16_* environment variables and WINDIR select.
//
// A Settings value is read once from the environment by task start-up; tests build one
// directly. Nothing else in the platform reads the environment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wintypes.h"

namespace w16 {

// The window that a host (an idle daemon, a lock screen, a settings preview) gives a saver
// to draw into: an X window, or the root window.
struct HostWindow {
    unsigned long id = 0;  // the X window; 0 with root
    bool root = false;
    std::string given;  // as the host wrote it, for messages: "0x600d5f", "-root"
};

// A value of an initialization file that the system hands a program for one run, as
// though the file held it: the file is neither read nor written for it.
struct ProfileOverride {
    std::string file;  // as a program names it: "control.ini"
    std::string section;
    std::string key;
    std::string value;
};

struct Settings {
    bool debug = false;                 // W16_DEBUG=1: the debug kernel
    unsigned tickMs = 55;               // W16_TICK_MS: period of the system timer
    SIZE screen{640, 480};              // W16_SCREEN=WxH: the headless screen
    int scale = 0;                      // W16_SCALE: 1 to 4 monitor pixels a side; 0: the desktop's
    std::string gdkScale;               // GDK_SCALE: the desktop's scale, as given
    std::string driver;                 // W16_DRIVER: "sdl", "headless" or "" (pick)
    std::string input;                  // W16_INPUT: headless input script (@FILE reads it)
    std::string snapshot;               // W16_SNAPSHOT: PNG of the screen at exit
    std::string desktop;                // W16_DESKTOP: PNG the headless screen starts as
    DWORD clockStart = 0;               // W16_CLOCK: virtual clock start, milliseconds
    std::string trace;                  // W16_TRACE: file that receives the event trace
    bool everyMonitorWalks = true;      // W16_MONITORS: "all", or "primary" (the others black)
    std::string windowsDir;             // WINDIR, or the platform's own directory
    std::string runtimeDir;             // where per-user locks live; empty: nowhere safe
    std::string composeCache;           // a cache for Xlib's compose table; empty: Xlib has one
    uint64_t heapLimit = 256ull << 20;  // W16_HEAP_LIMIT: global heap size, bytes
    uint64_t blockLimit = 64ull << 20;  // the largest single global block
    std::string xDisplay;               // DISPLAY: the X display, part of the lock's key
    std::string hostWindowVariable;     // XSCREENSAVER_WINDOW: a host's window, as given
    std::optional<HostWindow> host;     // set by task start-up: the host's window, if any
    std::vector<ProfileOverride> profileOverrides;  // set by task start-up from host options

    // Reads the settings from the process environment. Malformed values keep their
    // defaults; `warnings` receives one line for each.
    static Settings FromEnvironment(std::string* warnings = nullptr);
};

}  // namespace w16
