// The SDL driver: opening the screen, presenting it, and real input as the platform's.
#include "display/sdl/sdl_driver.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "display/keys.h"
#include "display/screen.h"
#include "display/x11/compose_cache.h"
#include "display/sdl/native_window.h"
#include "display/sdl/sdl_keys.h"
#include "display/x11/window_manager.h"
#include "display/sdl/window_rules.h"
#include "display/x11/x11.h"
#include "display/x11/x11_covers.h"
#include "display/x11/x11_desktop_read.h"
#include "display/x11/x11_errors.h"
#include "display/x11/x11_lock.h"
#include "display/x11/x11_framebuffer.h"
#include "display/x11/x11_wait.h"
#include "display/x11/lost_display.h"
#include "kernel/clock.h"
#include "kernel/settings.h"

namespace w16::display {
namespace {

// The window's class and instance name on X11, whatever the executable is called, so
// that the desktop groups its windows and finds its icon and launcher under that name.
constexpr const char* kWindowClass = "grallix";

// Hints that hold for the whole process, set before SDL starts its video.
void SetHints() {
    // Blit to the window surface in memory and send dirty rectangles, rather than
    // re-upload the whole screen as a texture on every update.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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

std::optional<MouseButton> ButtonOf(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return MouseButton::Left;
        case SDL_BUTTON_RIGHT:
            return MouseButton::Right;
        case SDL_BUTTON_MIDDLE:
            return MouseButton::Middle;
        default:
            return std::nullopt;
    }
}

RECT WholeOf(const Screen& screen) {
    return RECT{0, 0, static_cast<int16_t>(screen.width()), static_cast<int16_t>(screen.height())};
}

// Whether the screen was cleared before it was first shown: most of it black, since the
// animal may already be on it.
bool StartsBlack(const Screen& screen) {
    std::size_t black = 0;
    for (int y = 0; y < screen.height(); ++y) {
        const uint32_t* row = screen.Row(y);
        black += std::count(row, row + screen.width(), 0u);
    }
    return black * 2 > static_cast<std::size_t>(screen.width()) * screen.height();
}

#if defined(SDL_VIDEO_DRIVER_X11)
// Where the pointer was on the root window at a pointer event of X's; none for another.
std::optional<std::pair<int, int>> RootPositionOf(const XEvent& event) {
    switch (event.type) {
        case MotionNotify:
            return std::pair(event.xmotion.x_root, event.xmotion.y_root);
        case ButtonPress:
        case ButtonRelease:
            return std::pair(event.xbutton.x_root, event.xbutton.y_root);
        case EnterNotify:
        case LeaveNotify:
            return std::pair(event.xcrossing.x_root, event.xcrossing.y_root);
        default:
            return std::nullopt;
    }
}
#endif

// The characters of SDL's text, UTF-8, as the platform's: Windows-1252.
std::string TypedOfSdlText(const char* utf8) {
    return TypedOfUtf8(utf8).value_or(std::string(1, kUntypable));
}

// A picture of the screen's size from the root's copy at the monitor's size: every
// scale-th pixel, so that the scaled screen shows the desktop where it was.
Picture Downsampled(const uint32_t* pixels, int width, SIZE size, int scale) {
    Picture picture{size.cx, size.cy, {}};
    picture.pixels.resize(static_cast<std::size_t>(size.cx) * size.cy);
    for (int y = 0; y < size.cy; ++y) {
        const uint32_t* row = pixels + static_cast<std::size_t>(y) * scale * width;
        for (int x = 0; x < size.cx; ++x)
            picture.pixels[static_cast<std::size_t>(y) * size.cx + x] = row[x * scale];
    }
    return picture;
}

class SdlDriver final : public Driver {
  public:
    SdlDriver(int scale, DesktopScale desktopScale, kernel::Clock& clock,
              std::unique_ptr<X11DesktopRead> desktopRead)
        : scale_(scale),
          desktopScale_(std::move(desktopScale)),
          clock_(clock),
          desktopRead_(std::move(desktopRead)),
          wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        wakeEvent_ = SDL_RegisterEvents(1);
    }
    ~SdlDriver() override;

    Result<SIZE> Open(const ScreenRequest& request) override;
    std::optional<Picture> Desktop() override { return std::move(desktop_); }
    uint32_t* Framebuffer() override {
        return screenInFramebuffer_ ? framebuffer_->pixels() : nullptr;
    }
    void UseScreen(Screen& screen) override;
    void Present(const Screen& screen, std::span<const RECT> dirty) override;
    std::optional<InputEvent> Wait(std::optional<uint64_t> deadline) override;
    void RequestTerminate() override;

    POINT Pointer() const override { return pointer_; }
    void ShowCursor(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }
    void WarpCursor(POINT to) override;

    void PlaceWindow(const TopLevelWindow& window) override;
    void RemoveWindow(uint32_t id) override;
    void ActivateWindow(uint32_t id) override;

  private:
    std::optional<Failure> OpenScreenWindow(const ScreenRequest& request);
    void ReadDesktop();
    void EnterSaverMode(uint32_t id);
    void LeaveSaverMode();
    // Holds the keyboard and the mouse for the saver's window, from when it maps.
    void GrabInput(bool grab);
    void ShowNatively(const TopLevelWindow& window);
    void SetTitle(NativeWindow& window, const std::string& title);
    void SetIcon(SDL_Window* window);
    std::vector<NativeWindow*> Shown();
    void Map(NativeWindow& window);
    void PresentTo(std::span<NativeWindow* const> windows, const Screen& screen,
                   std::span<const RECT> dirty);
    // The window of an SDL window id, and the platform's window it shows (0: the screen).
    NativeWindow* WindowOf(Uint32 sdlId, uint32_t* platformId);

    bool NextX11Event(SDL_Event* event, std::optional<uint64_t> wake);
    bool NextSdlEvent(SDL_Event* event, std::optional<uint64_t> wake);
    std::optional<InputEvent> Translate(const SDL_Event& event);
    std::optional<InputEvent> WindowEvent(const SDL_WindowEvent& event);
    std::optional<std::string> TextOfKeyDown();
    void NoteTextFocus(const SDL_WindowEvent& event);
    void FollowKeysWithTextInput();
    std::optional<InputEvent> Mouse(InputKind kind, Uint32 sdlId, int x, int y,
                                    std::optional<MouseButton> button);
    void NoteWindowSystemEvent(const SDL_SysWMmsg& message);

    int scale_;                  // W16_SCALE, or 0: the desktop's
    DesktopScale desktopScale_;  // what the desktop tells of its scale, but for the monitor
    kernel::Clock& clock_;
    Screen* screen_ = nullptr;  // the screen shown, once the Display gives it
    Monitor monitor_;
    SIZE size_{0, 0};
    bool managed_ = false;  // a window manager runs
    std::optional<Picture> icon_;
    std::unique_ptr<X11DesktopRead> desktopRead_;  // begun before SDL started, where on X11
    Uint32 wakeEvent_ = 0;
    int wakeFd_;  // wakes a Wait that sleeps on the X11 connection (RequestTerminate)
    // While SDL finishes what X events began (settle, below): until when it is pumped on
    // every wake; 0: it is pumped only when the connection has events.
    uint64_t settleUntil_ = 0;
    std::optional<Picture> desktop_;
    POINT pointer_{};
    // On X11, where the pointer was on the root window at the X event that SDL's next mouse
    // event comes from (SDL hands over the raw event first).
    std::optional<std::pair<int, int>> eventRoot_;
    bool windowLost_ = false;
    // The full-screen window of a running saver: made at Open, shown in saver mode only.
    std::unique_ptr<NativeWindow> screenWindow_;
    void* xDisplay_ = nullptr;  // SDL's X11 connection, where SDL runs on X11
    // Every visible top-level window as USER last told, and outside saver mode the native
    // window of each.
    std::map<uint32_t, TopLevelWindow> placed_;
    std::map<uint32_t, std::unique_ptr<NativeWindow>> natives_;
    uint32_t saver_ = 0;               // the running saver's window: saver mode; 0 outside it
    uint32_t active_ = 0;              // the window USER has active, as far as the driver knows
    bool grab_ = false;                // the grab asked for, applied once the screen window shows
    std::optional<X11Covers> covers_;  // X11: the other monitors, under a full screen
    std::optional<X11Lock> lock_;      // the grab on X11, held against other clients
    // On X11 the driver's own shared-memory image of the screen on the monitor (scaled
    // where the scale is not 1), which every window is presented from.
    std::unique_ptr<X11Framebuffer> framebuffer_;
    bool screenInFramebuffer_ = false;  // the screen's pixels are the framebuffer's
};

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

// The window system's icon of the window; SDL copies the pixels.
void SdlDriver::SetIcon(SDL_Window* window) {
    if (!icon_)
        return;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(icon_->pixels.data(), icon_->width, icon_->height, 32,
                                           icon_->width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

// The screen is the primary monitor divided by the scale. Whether the program runs as a
// saver is learnt from its windows later, so the full-screen window is made now, hidden,
// and the desktop copied while nothing of ours is mapped.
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
    ReadDesktop();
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
    // Where no window manager runs (a bare X server), a borderless window of the
    // monitor's size covers it as well and maps and unmaps at once; a full-screen
    // request is left for a manager, which keeps such a window above the others.
    // (Errors about a manager's vanished window are ignored: IgnoreX11Errors.)
    managed_ = !x11 || X11WindowManagerRuns();
    // Hidden until the program first shows something as a saver: a copy that ends at once
    // (a second saver) must not flash a window over the first.
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALWAYS_ON_TOP |
                   (managed_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_BORDERLESS);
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

// The desktop is copied while no window of ours is mapped, or it would show one: into the
// framebuffer where there is one, which the read begun before SDL started is where the
// root is the monitor. A scaled screen gets it at its own size.
void SdlDriver::ReadDesktop() {
    std::unique_ptr<X11DesktopRead> early = std::move(desktopRead_);
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0)
        return;
    int width = size_.cx * monitor_.scale, height = size_.cy * monitor_.scale;
    if (xDisplay_ && early)
        framebuffer_ = early->Take(xDisplay_, monitor_.x, monitor_.y, width, height);
    bool read = framebuffer_ != nullptr;
    if (xDisplay_ && !framebuffer_)
        framebuffer_ = X11Framebuffer::Create(xDisplay_, width, height);
    if (framebuffer_ && (read || framebuffer_->ReadRoot(monitor_.x, monitor_.y))) {
        screenInFramebuffer_ = monitor_.scale == 1;
        if (!screenInFramebuffer_)
            desktop_ = Downsampled(framebuffer_->pixels(), width, size_, monitor_.scale);
        return;
    }
    desktop_ = CopyX11Desktop(monitor_.x, monitor_.y, width, height);
    if (desktop_ && monitor_.scale != 1)
        desktop_ = Downsampled(desktop_->pixels.data(), width, size_, monitor_.scale);
}

// The screen moves into the memory presented from, where that is the framebuffer.
void SdlDriver::UseScreen(Screen& screen) {
    screen_ = &screen;
    if (screenInFramebuffer_ && screen_->width() == framebuffer_->width() &&
        screen_->height() == framebuffer_->height()) {
        screen_->MoveInto(framebuffer_->pixels());
    }
}

void SdlDriver::PlaceWindow(const TopLevelWindow& window) {
    auto known = placed_.find(window.id);
    std::optional<std::string> title;
    if (known == placed_.end() || known->second.title != window.title)
        title = window.title;
    // A new owner or band is a native window of another kind: it is made anew.
    if (known != placed_.end() &&
        (known->second.owner != window.owner || known->second.popup != window.popup ||
         known->second.topmost != window.topmost)) {
        natives_.erase(window.id);
    }
    placed_.insert_or_assign(window.id, window);
    bool covers = IsSaverWindow(window, size_);
    if (!saver_ && covers) {
        EnterSaverMode(window.id);
        return;
    }
    // The saver's window no longer covering the screen ends saver mode as its going does.
    if (saver_ == window.id && !covers)
        LeaveSaverMode();
    // A running saver shows every other window inside its own, on the screen.
    if (saver_)
        return;
    auto native = natives_.find(window.id);
    if (native == natives_.end()) {
        ShowNatively(window);
        return;
    }
    native->second->Place(window.rect, monitor_);
    if (title)
        SetTitle(*native->second, *title);
}

// The caption, in the window system's character sets.
void SdlDriver::SetTitle(NativeWindow& window, const std::string& title) {
    if (window.xDisplay())
        SetX11WindowTitle(window.xDisplay(), window.xid(), title);
    else
        SDL_SetWindowTitle(window.sdl(), Utf8OfAnsi(title).c_str());
}

void SdlDriver::RemoveWindow(uint32_t id) {
    placed_.erase(id);
    natives_.erase(id);
    if (active_ == id)
        active_ = 0;
    if (id == saver_)
        LeaveSaverMode();
}

void SdlDriver::ActivateWindow(uint32_t id) {
    active_ = id;
    auto native = natives_.find(id);
    if (!saver_ && native != natives_.end() && native->second->shown())
        SDL_RaiseWindow(native->second->sdl());
}

// The saver's window covers the screen: the native windows go, the full-screen window shows
// at the next presentation with the other monitors covered, and holds the keyboard and the
// mouse for the saver.
void SdlDriver::EnterSaverMode(uint32_t id) {
    saver_ = id;
    natives_.clear();
    // The other monitors are copied while the saver's window is still unmapped.
    if (xDisplay_ && !covers_)
        covers_.emplace(xDisplay_, X11Rect{monitor_.x, monitor_.y, size_.cx * monitor_.scale,
                                           size_.cy * monitor_.scale});
    GrabInput(true);
}

// The saver's window went: the program's other windows become native ones at the next
// presentation (none comes when the saver is ending).
void SdlDriver::LeaveSaverMode() {
    saver_ = 0;
    GrabInput(false);
    covers_.reset();
    screenWindow_->Hide();
}

// A native window for the platform's window: borderless (the platform draws the frame),
// where the window stands, transient for its owner's. It maps at the next presentation.
void SdlDriver::ShowNatively(const TopLevelWindow& window) {
    // An owner made native only now (after a saver's window went) comes first.
    auto placedOwner = placed_.find(window.owner);
    if (placedOwner != placed_.end() && !natives_.contains(window.owner))
        ShowNatively(placedOwner->second);
    const RECT& r = window.rect;
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
    if (window.topmost)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    // A top-most pop-up (the system menu's drop-down) is never activated: a menu of the
    // window system's, which no window manager places or focuses.
    if (window.popup && window.topmost)
        flags |= SDL_WINDOW_POPUP_MENU;
    SDL_Window* sdl = SDL_CreateWindow("", monitor_.x + r.left * monitor_.scale,
                                       monitor_.y + r.top * monitor_.scale,
                                       std::max(1, (r.right - r.left) * monitor_.scale),
                                       std::max(1, (r.bottom - r.top) * monitor_.scale), flags);
    if (!sdl)
        return;
    auto native = std::make_unique<NativeWindow>(sdl, r);
    SetTitle(*native, window.title);
    SetIcon(sdl);
    if (native->xDisplay())
        SetX11WindowClass(native->xDisplay(), native->xid(), kWindowClass);
    auto owner = natives_.find(window.owner);
    if (owner != natives_.end()) {
        SDL_SetWindowModalFor(sdl, owner->second->sdl());
        if (native->xDisplay())
            SetX11DialogType(native->xDisplay(), native->xid());
    }
    natives_.insert_or_assign(window.id, std::move(native));
}

std::vector<NativeWindow*> SdlDriver::Shown() {
    std::vector<NativeWindow*> windows;
    if (saver_) {
        windows.push_back(screenWindow_.get());
        return windows;
    }
    for (const auto& [id, window] : placed_) {
        if (!natives_.contains(id))
            ShowNatively(window);
    }
    for (auto& [id, native] : natives_) windows.push_back(native.get());
    return windows;
}

// The first presentation of a window maps it. The full-screen window raises itself, with
// the other monitors black where this one starts black ("Clear Screen First"), and takes
// the grab asked for; a native window takes the focus only when it is the active one.
void SdlDriver::Map(NativeWindow& window) {
    if (&window == screenWindow_.get()) {
        if (covers_)
            covers_->Show(StartsBlack(*screen_));
        // On X11 the lock holds the input before the window maps: no key typed meanwhile
        // reaches another window, and SDL never sees the window gain the focus.
        if (xDisplay_ && grab_ && !lock_) {
            lock_.emplace(xDisplay_, window.xid(), covers_ ? &*covers_ : nullptr, clock_.Millis());
            if (covers_)
                covers_->Walk();
        }
        window.Show();
        SDL_RaiseWindow(window.sdl());
        GrabInput(grab_);
        return;
    }
    auto activeWindow = natives_.find(active_);
    bool active = activeWindow != natives_.end() && activeWindow->second.get() == &window;
    if (!active && window.xDisplay())
        SetX11ShownWithoutFocus(window.xDisplay(), window.xid());
    window.Show();
    if (active)
        SDL_RaiseWindow(window.sdl());
}

void SdlDriver::Present(const Screen& screen, std::span<const RECT> dirty) {
    if (windowLost_ || dirty.empty())
        return;
    std::vector<NativeWindow*> windows = Shown();
    for (NativeWindow* window : windows) {
        if (!window->shown())
            Map(*window);
    }
    PresentTo(windows, screen, dirty);
}

// Each rectangle, cut to each window, goes into that window: from the framebuffer where
// there is one (scaled into it first where the scale is not 1), else through SDL's window
// surface.
void SdlDriver::PresentTo(std::span<NativeWindow* const> windows, const Screen& screen,
                          std::span<const RECT> dirty) {
    RECT whole = WholeOf(screen);
    int scale = monitor_.scale;
    for (NativeWindow* window : windows) {
        if (!window->shown() || window->lost())
            continue;
        std::vector<RECT> rects = window->TakeDirty(dirty, whole);
        POINT origin{window->rect().left, window->rect().top};
        if (!framebuffer_) {
            window->PresentThroughSurface(screen, rects, scale);
            continue;
        }
        for (const RECT& r : rects) {
            if (!screenInFramebuffer_) {
                CopyScaled(screen, r, scale, POINT{0, 0}, framebuffer_->pixels(),
                           framebuffer_->width() * 4, SDL_PIXELFORMAT_RGB888);
            }
            SDL_Rect from = ScaledRect(r, POINT{0, 0}, scale);
            SDL_Rect to = ScaledRect(r, origin, scale);
            framebuffer_->Put(window->xid(), from.x, from.y, from.w, from.h, to.x, to.y);
        }
    }
    // The requests are not flushed here: the wait that follows every presentation sends
    // them with its first look for events. Xlib's flush reads what the server sent as
    // well, and the wait would read again.
}

NativeWindow* SdlDriver::WindowOf(Uint32 sdlId, uint32_t* platformId) {
    *platformId = 0;
    if (screenWindow_ && screenWindow_->sdlId() == sdlId)
        return screenWindow_.get();
    for (auto& [id, native] : natives_) {
        if (native->sdlId() == sdlId) {
            *platformId = id;
            return native.get();
        }
    }
    return nullptr;
}

std::optional<InputEvent> SdlDriver::Wait(std::optional<uint64_t> deadline) {
    for (;;) {
        if (terminateRequested())
            return InputEvent{.kind = InputKind::Terminate};
        // The lock's own checks wake the wait too, but end it only at the deadline.
        std::optional<uint64_t> wake = deadline;
        if (lock_) {
            lock_->Hold(clock_.Millis());
            wake = std::min(deadline.value_or(UINT64_MAX), lock_->due());
        }
        SDL_Event event;
        bool got =
            xDisplay_ && wakeFd_ >= 0 ? NextX11Event(&event, wake) : NextSdlEvent(&event, wake);
        if (got) {
            if (auto input = Translate(event))
                return input;
        } else if (deadline && clock_.Millis() >= *deadline) {
            return std::nullopt;
        }
    }
}

// SDL's next event on X11, sleeping on the connection until `wake` at most: false at
// `wake` or when the sleep was woken. SDL's own wait pumps its events before and after
// every sleep, which costs a tick several reads and polls of the connection; here SDL
// takes in events only when the connection has some, and for a moment after (kSettleMs),
// while SDL finishes on its own time what they began: a change of the focus comes from
// SDL 200 ms after the X server's.
bool SdlDriver::NextX11Event(SDL_Event* event, std::optional<uint64_t> wake) {
    constexpr uint64_t kSettleMs = 250;
    // A sleep that ran out found the connection quiet: nothing is read again before the
    // time is given back.
    bool quiet = false;
    for (;;) {
        uint64_t now = clock_.Millis();
        bool pump = !quiet && X11EventsPending(xDisplay_);
        if (pump) {
            settleUntil_ = now + kSettleMs;
        } else if (settleUntil_) {
            pump = true;
            if (now >= settleUntil_)
                settleUntil_ = 0;
        }
        if (pump)
            SDL_PumpEvents();
        if (SDL_PeepEvents(event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
            return true;
        uint64_t until = wake.value_or(UINT64_MAX);
        if (settleUntil_)
            until = std::min(until, settleUntil_);
        if (until <= now)
            return false;
        int timeout =
            until == UINT64_MAX ? -1 : static_cast<int>(std::min<uint64_t>(until - now, 1u << 30));
        quiet = !SleepOnX11(xDisplay_, wakeFd_, timeout, pump);
        if (terminateRequested())
            return false;
    }
}

// SDL's next event, waiting in SDL until `wake` at most (none: for ever).
bool SdlDriver::NextSdlEvent(SDL_Event* event, std::optional<uint64_t> wake) {
    if (!wake) {
        if (SDL_WaitEvent(event))
            return true;
        // An error of SDL's (it returns at once) must not turn into a busy loop.
        SDL_Delay(10);
        return false;
    }
    uint64_t now = clock_.Millis();
    if (*wake <= now)
        return SDL_PollEvent(event);
    uint64_t left = std::min<uint64_t>(*wake - now, 1u << 30);
    return SDL_WaitEventTimeout(event, static_cast<int>(left));
}

std::optional<InputEvent> SdlDriver::Translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
            return InputEvent{.kind = InputKind::KeyDown,
                              .virtualKey = VirtualKeyOfSdlKey(event.key.keysym),
                              .text = TextOfKeyDown()};
        case SDL_KEYUP:
            return InputEvent{.kind = InputKind::KeyUp,
                              .virtualKey = VirtualKeyOfSdlKey(event.key.keysym)};
        case SDL_TEXTINPUT:
            // Text with no key press of its own: an input method's or a compose sequence's.
            return InputEvent{.kind = InputKind::Text, .text = TypedOfSdlText(event.text.text)};
        case SDL_MOUSEMOTION:
            return Mouse(InputKind::MouseMove, event.motion.windowID, event.motion.x,
                         event.motion.y, std::nullopt);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            auto button = ButtonOf(event.button.button);
            if (!button)
                return std::nullopt;
            return Mouse(
                event.type == SDL_MOUSEBUTTONDOWN ? InputKind::ButtonDown : InputKind::ButtonUp,
                event.button.windowID, event.button.x, event.button.y, button);
        }
        case SDL_WINDOWEVENT:
            return WindowEvent(event.window);
        case SDL_QUIT:
            return InputEvent{.kind = InputKind::CloseRequest};
        case SDL_SYSWMEVENT:
            NoteWindowSystemEvent(*event.syswm.msg);
            if (windowLost_)
                return InputEvent{.kind = InputKind::Terminate};
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

// What the window system did to one of the windows: a close request, a move or the focus
// of a native window is the platform's news; an expose or a resize repaints the window.
std::optional<InputEvent> SdlDriver::WindowEvent(const SDL_WindowEvent& event) {
    NoteTextFocus(event);
    uint32_t id = 0;
    NativeWindow* window = WindowOf(event.windowID, &id);
    if (!window)
        return std::nullopt;
    bool screen = window == screenWindow_.get();
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            // The saver's screen stands for whichever of the program's windows is active.
            return InputEvent{.kind = InputKind::CloseRequest, .window = id};
        case SDL_WINDOWEVENT_MOVED:
            if (!screen && !window->EchoOfPlace(event.data1, event.data2)) {
                return InputEvent{.kind = InputKind::WindowMoved,
                                  .position = monitor_.ToScreen(event.data1, event.data2),
                                  .window = id};
            }
            return std::nullopt;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // Without a window manager only SDL focuses a window, each one it maps: the
            // program's activation stands.
            if (!screen && managed_ && id != active_) {
                active_ = id;
                return InputEvent{.kind = InputKind::WindowActivated, .window = id};
            }
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (screen_ && window->shown()) {
                window->PresentAllNext();
                NativeWindow* windows[] = {window};
                PresentTo(windows, *screen_, {});
            }
            break;
        default:
            break;
    }
    // SDL drops every grab when it believes its window lost or gained the focus.
    if (screen && lock_)
        lock_->Alarm();
    return std::nullopt;
}

// What a key press typed: SDL queues the text a key types (on the user's layout, through
// the input method) right behind its key-down, so the two are taken together and the
// character is not typed a second time. Without text input on, it is not known.
std::optional<std::string> SdlDriver::TextOfKeyDown() {
    if (!SDL_IsTextInputActive())
        return std::nullopt;
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1 ||
        next.type != SDL_TEXTINPUT)
        return std::string();
    SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
    return TypedOfSdlText(next.text.text);
}

// Text input, with the input method it brings, is on while keys come to one of our
// windows: one has the keyboard focus (SDL's state is already that of the last event it
// queued), or the lock holds the keyboard for the saver wherever the focus is.
void SdlDriver::NoteTextFocus(const SDL_WindowEvent& event) {
    if (event.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.event == SDL_WINDOWEVENT_FOCUS_LOST)
        FollowKeysWithTextInput();
}

void SdlDriver::FollowKeysWithTextInput() {
    bool keysComeHere = SDL_GetKeyboardFocus() != nullptr || lock_.has_value();
    if (keysComeHere && !SDL_IsTextInputActive())
        SDL_StartTextInput();
    else if (!keysComeHere && SDL_IsTextInputActive())
        SDL_StopTextInput();
}

// The pointer in the platform's screen coordinates. The saver's window lies at the
// monitor's origin; a native window may be moving under the pointer (a caption drag), so
// on X11 the root position the X event itself carries is what counts there (the server's
// pointer at the time it is read may already be further on, when events wait in the
// queue), and elsewhere where SDL has the window now. Motion to where the pointer already
// is (SDL's first report of it, or the echo of a warp of our own) is no movement.
std::optional<InputEvent> SdlDriver::Mouse(InputKind kind, Uint32 sdlId, int x, int y,
                                           std::optional<MouseButton> button) {
    int gx = monitor_.x + x, gy = monitor_.y + y;
    uint32_t id = 0;
    NativeWindow* window = WindowOf(sdlId, &id);
    std::optional<std::pair<int, int>> root = std::exchange(eventRoot_, std::nullopt);
    if (window && window != screenWindow_.get()) {
        if (root) {
            std::tie(gx, gy) = *root;
        } else if (!(xDisplay_ && QueryX11Pointer(xDisplay_, &gx, &gy))) {
            SDL_GetWindowPosition(window->sdl(), &gx, &gy);
            gx += x;
            gy += y;
        }
    }
    POINT at = monitor_.ToScreen(gx, gy);
    if (kind == InputKind::MouseMove && at.x == pointer_.x && at.y == pointer_.y)
        return std::nullopt;
    pointer_ = at;
    return InputEvent{.kind = kind, .button = button.value_or(MouseButton::Left), .position = at};
}

// What the lock must know of, and the window system destroying one of our windows: then
// the program can no longer show or be told what it would, and the task ends as if
// terminated.
void SdlDriver::NoteWindowSystemEvent(const SDL_SysWMmsg& message) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message.subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& event = message.msg.x11.event;
    eventRoot_ = RootPositionOf(event);
    if (event.type == DestroyNotify) {
        auto lose = [&](NativeWindow& window) {
            if (window.xid() != 0 && event.xdestroywindow.window == window.xid()) {
                window.Lose();
                windowLost_ = true;
            }
        };
        lose(*screenWindow_);
        for (auto& [id, native] : natives_) lose(*native);
        if (windowLost_) {
            lock_.reset();
            Driver::RequestTerminate();
        }
    }
    if (lock_)
        lock_->Note(&event);
#endif
}

void SdlDriver::RequestTerminate() {
    Driver::RequestTerminate();
    // Wakes a Wait that sleeps on the X11 connection or in SDL; writing an eventfd and
    // SDL_PushEvent are both safe from any thread.
    uint64_t one = 1;
    (void)!write(wakeFd_, &one, sizeof one);
    SDL_Event wake{};
    wake.type = wakeEvent_;
    SDL_PushEvent(&wake);
}

// Through the global position, which works whether or not a window is mapped yet.
void SdlDriver::WarpCursor(POINT to) {
    if (windowLost_)
        return;
    pointer_ = to;
    SDL_WarpMouseGlobal(monitor_.x + to.x * monitor_.scale, monitor_.y + to.y * monitor_.scale);
}

void SdlDriver::GrabInput(bool grab) {
    grab_ = grab;
    if (!screenWindow_ || screenWindow_->lost())
        return;
    // On X11 the lock takes the grabs and keeps them, made just before the window maps
    // (Map); elsewhere SDL's grab is what there is, on the window shown.
    if (xDisplay_) {
        if (!grab)
            lock_.reset();
        FollowKeysWithTextInput();
    } else if (screenWindow_->shown()) {
        SDL_SetWindowMouseGrab(screenWindow_->sdl(), grab ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowKeyboardGrab(screenWindow_->sdl(), grab ? SDL_TRUE : SDL_FALSE);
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

DriverResult CreateSdlDriver(const Settings& settings, kernel::Clock& clock) {
    // Xlib keeps no compose cache for root, nor for a program running with other ids.
    if (!settings.xDisplay.empty() && geteuid() != 0 && getuid() == geteuid() &&
        getgid() == getegid()) {
        UseComposeCache(settings.composeCache);
    }
    // Where SDL may run on X11, the desktop is read meanwhile.
    std::unique_ptr<X11DesktopRead> desktopRead;
    if (!settings.xDisplay.empty()) {
        EndRunOnLostX11Display();
        desktopRead = std::make_unique<X11DesktopRead>(settings.xDisplay);
    }
    SetHints();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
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
    PlanMonitorWalks(settings);
    // The desktop's scale in its resources, asked only where nothing before it counts.
    DesktopScale desktopScale{.gdkScale = settings.gdkScale};
    if (!settings.scale && !settings.xDisplay.empty() && DefaultScale(desktopScale) == 1)
        desktopScale.xftDpi = ReadX11ResourceDpi(settings.xDisplay);
    return std::make_unique<SdlDriver>(settings.scale, std::move(desktopScale), clock,
                                       std::move(desktopRead));
}

}  // namespace w16::display

#if defined(__SANITIZE_ADDRESS__)
// SDL opens the system's D-Bus library for input methods, which keeps allocations until the
// process ends; the leak checker is not to count them as the program's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif
