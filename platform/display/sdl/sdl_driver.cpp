// The SDL driver's life: starting SDL, opening the screen and its window, reading the
// desktop under it, and ending.
#include "display/sdl/sdl_driver.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "display/screen.h"
#include "display/sdl/sdl_driver_class.h"
#include "display/x11/compose_cache.h"
#include "display/x11/lost_display.h"
#include "display/x11/window_manager.h"
#include "display/x11/x11.h"
#include "display/x11/x11_errors.h"
#include "kernel/settings.h"

namespace w16::display {
namespace {

// Hints that hold for the whole process, set before SDL starts its video.
void SetHints() {
    // A saver must not keep the monitor awake: the system's blanking stays allowed.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // SIGTERM belongs to task start-up, and closing the window ends nothing by itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A full-screen saver never minimises: not when it loses the focus, not on Alt+Tab.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_ALLOW_ALT_TAB_WHILE_GRABBED, "0");
    // The click that activates the window is a click, as it was on the 16-bit system.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A button held down is no reason to grab the pointer, and its release none to let go
    // of every grab of the connection (a running saver's lock among them).
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
}

// Starts SDL's video. On X11 the window surface is in memory and takes dirty rectangles,
// rather than the whole screen uploaded as a texture on every update; SDL decides that
// as its video starts. Other video drivers (Wayland's) give no surface in memory, so
// there SDL starts again with its own choice.
int StartVideo() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return -1;
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
        return 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    return SDL_InitSubSystem(SDL_INIT_VIDEO);
}

// The screen's pixels from the root's copy at the monitor's size: every scale-th pixel,
// so that the scaled screen shows the desktop where it was.
void Downsample(const uint32_t* pixels, int width, SIZE size, int scale, uint32_t* into) {
    for (int y = 0; y < size.cy; ++y) {
        const uint32_t* row = pixels + static_cast<std::size_t>(y) * scale * width;
        uint32_t* to = into + static_cast<std::size_t>(y) * size.cx;
        for (int x = 0; x < size.cx; ++x) to[x] = row[x * scale];
    }
}

// The display SDL was to open, as the window system's variables name it.
std::string DisplayName(const Settings& settings) {
    if (!settings.xDisplay.empty())
        return "'" + settings.xDisplay + "'";
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland && *wayland ? '\'' + std::string(wayland) + "' (Wayland)" : "(none named)";
}

// The video drivers of SDL that show windows on a screen a person sees.
bool ShowsOnAScreen(const char* videoDriver) {
    return videoDriver &&
           (std::strcmp(videoDriver, "x11") == 0 || std::strcmp(videoDriver, "wayland") == 0);
}

}  // namespace

SdlDriver::~SdlDriver() {
    lock_.reset();
    covers_.reset();
    framebuffer_.reset();
    if (!windowLost_)
        GrabInput(false);
    natives_.clear();
    screenWindow_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    if (wakeFd_ >= 0)
        close(wakeFd_);
}

// The screen is the primary monitor divided by the scale. Whether the program runs as a
// saver is learnt from its windows later, so the full-screen window is made now, hidden;
// the desktop is copied when the screen first needs it (ReadDesktop).
Result<SIZE> SdlDriver::Open(const ScreenRequest& request) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(0, &bounds) != 0)
        return Failure{std::string("SDL cannot tell the monitor's size: ") + SDL_GetError()};
    float dpi = 0;
    bool dpiKnown = SDL_GetDisplayDPI(0, nullptr, &dpi, nullptr) == 0;
    DesktopScale desktop = desktopScale_;
    desktop.dpi = dpiKnown ? std::optional(dpi) : std::nullopt;
    desktop.monitorWidth = bounds.w;
    int scale = scale_ ? scale_ : DefaultScale(desktop);
    monitor_ = Monitor{bounds.x, bounds.y, std::min(bounds.w, 32767 * scale),
                       std::min(bounds.h, 32767 * scale), scale};
    size_ = monitor_.Screen();
    icon_ = request.icon;
    if (std::optional<Failure> failure = OpenScreenWindow(request))
        return *failure;
    SDL_StopTextInput();
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    // The framebuffer's pages are made as they are first written: a dialog's cost does not
    // grow with the monitor.
    if (xDisplay_) {
        framebuffer_ =
            X11Framebuffer::Create(xDisplay_, size_.cx * monitor_.scale, size_.cy * monitor_.scale);
    }
    screenInFramebuffer_ = framebuffer_ && monitor_.scale == 1;
    // Without a framebuffer of the driver's own the screen shows through SDL's window
    // surface: where SDL gives none the saver would run showing nothing.
    if (!framebuffer_ && !SDL_GetWindowSurface(screenWindow_->sdl()))
        return Failure{std::string("SDL gives no surface to draw the window in: ") +
                       SDL_GetError()};
    // Where the pointer starts; SDL's first motion to it is no movement of the user's.
    int px = 0, py = 0;
    SDL_GetGlobalMouseState(&px, &py);
    POINT at = monitor_.ToScreen(px, py);
    pointer_ = POINT{std::clamp<int16_t>(at.x, 0, size_.cx - 1),
                     std::clamp<int16_t>(at.y, 0, size_.cy - 1)};
    return size_;
}

std::optional<Failure> SdlDriver::OpenScreenWindow(const ScreenRequest& request) {
    bool x11 = std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0;
    // (Errors about a manager's vanished window are ignored: IgnoreX11Errors.)
    managed_ = !x11 || X11WindowManagerRuns();
    // Hidden until the program first shows something as a saver: a copy that ends at once
    // (a second saver) must not flash a window over the first. On X11 a borderless window
    // of the monitor's size, out of any manager's hands (below), covers it and maps and
    // unmaps at once; SDL's full-screen request would wait at the show and again at the
    // end for a manager's answer that never comes for such a window. Elsewhere the
    // compositor keeps a full-screen window above the others.
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALWAYS_ON_TOP |
                   (x11 ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // A running saver's window is no window manager's to minimise, focus away or stack
    // under another (as a screen locker's); X11 only, read when the window is made.
    SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "1");
    SDL_Window* window =
        SDL_CreateWindow(request.title.c_str(), monitor_.x, monitor_.y, size_.cx * monitor_.scale,
                         size_.cy * monitor_.scale, flags);
    SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "0");
    if (!window)
        return Failure{std::string("SDL cannot open a window: ") + SDL_GetError()};
    SetIcon(window);
    screenWindow_ = std::make_unique<NativeWindow>(window, RECT{0, 0, size_.cx, size_.cy});
    if ((xDisplay_ = screenWindow_->xDisplay())) {
        IgnoreX11Errors();
        SetX11WindowClass(xDisplay_, screenWindow_->xid(), kWindowClass);
    }
    return std::nullopt;
}

// The desktop is copied while no window of ours is mapped, or it would show one; the
// screen asks as a saver's window first shows, or sooner when the program reads it. It is
// read into the framebuffer where that is not the screen or is what is read into, and
// otherwise apart, so that what the program drew meanwhile stays.
bool SdlDriver::ReadDesktop(std::span<uint32_t> into) {
    int width = size_.cx * monitor_.scale, height = size_.cy * monitor_.scale;
    if (!xDisplay_ || into.size() != static_cast<std::size_t>(size_.cx) * size_.cy)
        return false;
    bool intoFramebuffer =
        framebuffer_ && (!screenInFramebuffer_ || into.data() == framebuffer_->pixels());
    if (intoFramebuffer && framebuffer_->ReadRoot(monitor_.x, monitor_.y)) {
        if (into.data() != framebuffer_->pixels())
            Downsample(framebuffer_->pixels(), width, size_, monitor_.scale, into.data());
        return true;
    }
    std::optional<Picture> desktop = CopyX11Desktop(monitor_.x, monitor_.y, width, height);
    if (!desktop)
        return false;
    Downsample(desktop->pixels.data(), width, size_, monitor_.scale, into.data());
    return true;
}

// The screen moves into the memory presented from, where that is the framebuffer.
void SdlDriver::UseScreen(Screen& screen) {
    screen_ = &screen;
    if (screenInFramebuffer_ && screen_->width() == framebuffer_->width() &&
        screen_->height() == framebuffer_->height()) {
        screen_->MoveInto(framebuffer_->pixels());
    }
}

DriverResult CreateSdlDriver(const Settings& settings, kernel::Clock& clock) {
    // Xlib keeps no compose cache for root, nor for a program running with other ids.
    if (!settings.xDisplay.empty() && geteuid() != 0 && getuid() == geteuid() &&
        getgid() == getegid()) {
        UseComposeCache(settings.composeCache);
    }
    if (!settings.xDisplay.empty())
        EndRunOnLostX11Display();
    SetHints();
    if (StartVideo() != 0) {
        Failure failure{"SDL cannot open the display " + DisplayName(settings) + ": " +
                        SDL_GetError()};
        SDL_Quit();
        return failure;
    }
    // SDL falls back to a video driver with no screen (offscreen, dummy) when it reaches no
    // window system: a saver there would run unseen and keep the real one from starting.
    if (!ShowsOnAScreen(SDL_GetCurrentVideoDriver())) {
        Failure failure{"SDL cannot open the display " + DisplayName(settings) +
                        ": it has only its '" + SDL_GetCurrentVideoDriver() +
                        "' video driver, which shows nothing"};
        SDL_Quit();
        return failure;
    }
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
        IgnoreX11Errors();
    // The desktop's scale in its resources, asked only where nothing before it counts.
    DesktopScale desktopScale{.gdkScale = settings.gdkScale};
    if (!settings.scale && !settings.xDisplay.empty() && DefaultScale(desktopScale) == 1)
        desktopScale.xftDpi = ReadX11ResourceDpi(settings.xDisplay);
    return std::make_unique<SdlDriver>(settings.scale, std::move(desktopScale),
                                       settings.everyMonitorWalks, clock);
}

}  // namespace w16::display

#if defined(__SANITIZE_ADDRESS__)
// SDL opens the system's D-Bus library for input methods, which keeps allocations until the
// process ends; the leak checker is not to count them as the program's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif
