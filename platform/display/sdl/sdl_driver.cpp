// The SDL driver: opening the screen, presenting it, and real input as the platform's.
#include "display/sdl/sdl_driver.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "display/screen.h"
#include "display/sdl/sdl_keys.h"
#include "display/sdl/window_manager.h"
#include "display/sdl/x11.h"
#include "display/sdl/x11_covers.h"
#include "display/sdl/x11_lock.h"
#include "display/sdl/x11_framebuffer.h"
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

int16_t Coordinate(int value) {
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

// The characters of SDL's text, UTF-8, as the platform's: Windows-1252.
std::string TypedOfSdlText(const char* utf8) {
    return TypedOfUtf8(utf8).value_or(std::string(1, kUntypable));
}

class SdlDriver final : public Driver {
  public:
    SdlDriver(SIZE windowSize, kernel::Clock& clock) : windowSize_(windowSize), clock_(clock) {
        wakeEvent_ = SDL_RegisterEvents(1);
    }
    ~SdlDriver() override;

    Result<SIZE> Open(const ScreenRequest& request) override;
    std::optional<Picture> Desktop() override { return std::move(desktop_); }
    uint32_t* Framebuffer() override {
        return desktopInFramebuffer_ ? framebuffer_->pixels() : nullptr;
    }
    void UseScreen(Screen& screen) override;
    void Present(const Screen& screen, std::span<const RECT> dirty) override;
    std::optional<InputEvent> Wait(std::optional<uint64_t> deadline) override;
    void RequestTerminate() override;

    POINT Pointer() const override { return pointer_; }
    void ShowCursor(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }
    void WarpCursor(POINT to) override;
    void GrabInput(bool grab) override;

  private:
    std::optional<InputEvent> Translate(const SDL_Event& event);
    std::optional<std::string> TextOfKeyDown();
    void NoteTextFocus(const SDL_WindowEvent& event);
    void FollowKeysWithTextInput();
    std::optional<InputEvent> Mouse(InputKind kind, int x, int y,
                                    std::optional<MouseButton> button);
    void NoteWindowSystemEvent(const SDL_SysWMmsg& message);
    void SetIcon(const Picture& icon);
    std::optional<SDL_Rect> CopyToSurface(SDL_Surface* surface, const Screen& screen,
                                          const RECT& r);
    SDL_Surface* Surface();
    void LetGoOfSurface();
    void RepaintAll();

    SIZE windowSize_;
    kernel::Clock& clock_;
    Screen* screen_ = nullptr;  // the screen shown, once the Display gives it
    SIZE size_{0, 0};
    SDL_Window* window_ = nullptr;
    unsigned long nativeWindow_ = 0;  // the X11 window, to notice its destruction
    void* nativeDisplay_ = nullptr;   // SDL's X11 connection
    Uint32 wakeEvent_ = 0;
    std::optional<Picture> desktop_;
    POINT pointer_{};
    bool windowLost_ = false;
    bool shown_ = false;               // mapped at the first presentation, not before
    bool grab_ = false;                // the grab the program asked for, applied once shown
    std::optional<X11Covers> covers_;  // X11: the other monitors, under a full screen
    std::optional<X11Lock> lock_;      // the grab on X11, held against other clients
    // The window surface while it is known to be valid; the screen's pixels live in it
    // when it has the screen's format, size and row length.
    SDL_Surface* surface_ = nullptr;
    bool presentAll_ = true;  // the next presentation shows all of the screen
    // On X11 the driver's own shared-memory image instead of the window surface, and a
    // surface over its pixels to copy into.
    std::unique_ptr<X11Framebuffer> framebuffer_;
    SDL_Surface* framebufferSurface_ = nullptr;
    bool desktopInFramebuffer_ = false;
};

SdlDriver::~SdlDriver() {
    lock_.reset();
    covers_.reset();
    SDL_FreeSurface(framebufferSurface_);
    framebuffer_.reset();
    bool lost = window_ && windowLost_ && nativeDisplay_;
    if (!lost)
        GrabInput(false);
    if (lost)
        BeforeDestroyingLostX11Window(nativeDisplay_, nativeWindow_);
    if (window_)
        SDL_DestroyWindow(window_);
    if (lost)
        AfterDestroyingLostX11Window(nativeDisplay_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

// The window system's icon of the window; SDL copies the pixels.
void SdlDriver::SetIcon(const Picture& icon) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(icon.pixels.data()), icon.width, icon.height, 32, icon.width * 4,
        SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

Result<SIZE> SdlDriver::Open(const ScreenRequest& request) {
    bool x11 = std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0;
    SDL_Rect bounds{0, 0, windowSize_.cx, windowSize_.cy};
    // Hidden until the program first shows something: a copy that ends at once (a second
    // saver) must not flash a window over the first.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (request.fullScreen) {
        if (SDL_GetDisplayBounds(0, &bounds) != 0)
            return Failure{std::string("SDL cannot tell the monitor's size: ") + SDL_GetError()};
        bounds.w = std::min(bounds.w, 32767);
        bounds.h = std::min(bounds.h, 32767);
        // Where no window manager runs (a bare X server), a borderless window of the
        // monitor's size covers it as well and maps and unmaps at once; a full-screen
        // request is left for a manager, which keeps such a window above the others.
        // (Errors about a manager's vanished window are ignored: IgnoreX11Errors.)
        bool managed = !x11 || X11WindowManagerRuns();
        flags |= (managed ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_BORDERLESS) |
                 SDL_WINDOW_ALWAYS_ON_TOP;
        x = bounds.x;
        y = bounds.y;
    }
    // A running saver's window is no window manager's to minimise, focus away or stack
    // under another (as a screen locker's); X11 only, read when the window is made.
    SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, request.fullScreen ? "1" : "0");
    window_ = SDL_CreateWindow(request.title.c_str(), x, y, bounds.w, bounds.h, flags);
    if (!window_)
        return Failure{std::string("SDL cannot open a window: ") + SDL_GetError()};
    if (request.icon)
        SetIcon(*request.icon);
    SDL_StopTextInput();
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
        nativeWindow_ = info.info.x11.window;
        nativeDisplay_ = info.info.x11.display;
        IgnoreX11Errors();
        SetX11WindowClass(nativeDisplay_, nativeWindow_, kWindowClass);
        // Copied while the window is still unmapped, as the desktop under it was.
        if (request.fullScreen)
            covers_.emplace(nativeDisplay_, X11Rect{bounds.x, bounds.y, bounds.w, bounds.h});
        framebuffer_ = X11Framebuffer::Create(nativeDisplay_, nativeWindow_, bounds.w, bounds.h);
    }
    // The desktop is copied while the window is not mapped yet, or it would show the
    // window: into the framebuffer where there is one.
    if (request.fullScreen && x11) {
        desktopInFramebuffer_ = framebuffer_ && framebuffer_->ReadRoot(bounds.x, bounds.y);
        if (!desktopInFramebuffer_)
            desktop_ = CopyX11Desktop(bounds.x, bounds.y, bounds.w, bounds.h);
    }
    if (framebuffer_) {
        framebufferSurface_ = SDL_CreateRGBSurfaceWithFormatFrom(
            framebuffer_->pixels(), bounds.w, bounds.h, 32, bounds.w * 4, SDL_PIXELFORMAT_RGB888);
    }
    size_ = SIZE{static_cast<int16_t>(bounds.w), static_cast<int16_t>(bounds.h)};
    // Where the pointer starts; SDL's first motion to it is no movement of the user's.
    int px = 0, py = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&px, &py);
    SDL_GetWindowPosition(window_, &wx, &wy);
    if (request.fullScreen)
        wx = bounds.x, wy = bounds.y;
    pointer_ = POINT{Coordinate(std::clamp(px - wx, 0, size_.cx - 1)),
                     Coordinate(std::clamp(py - wy, 0, size_.cy - 1))};
    return size_;
}

// Copies one rectangle, clipped to the screen and the surface, unless the screen's
// pixels are the surface's; the part shown, if any.
std::optional<SDL_Rect> SdlDriver::CopyToSurface(SDL_Surface* surface, const Screen& screen,
                                                 const RECT& r) {
    int right = std::min<int>(r.right, std::min(surface->w, screen.width()));
    int bottom = std::min<int>(r.bottom, std::min(surface->h, screen.height()));
    int left = std::max<int>(r.left, 0), top = std::max<int>(r.top, 0);
    if (left >= right || top >= bottom)
        return std::nullopt;
    if (surface->pixels != screen.Pixels().data()) {
        const uint32_t* source = screen.Row(top) + left;
        auto* target = static_cast<uint8_t*>(surface->pixels) + top * surface->pitch +
                       left * surface->format->BytesPerPixel;
        SDL_ConvertPixels(right - left, bottom - top, SDL_PIXELFORMAT_RGB888, source,
                          screen.width() * 4, surface->format->format, target, surface->pitch);
    }
    return SDL_Rect{left, top, right - left, bottom - top};
}

// The screen moves into the memory presented from: the framebuffer or the window surface.
void SdlDriver::UseScreen(Screen& screen) {
    screen_ = &screen;
    if (!framebuffer_) {
        Surface();
    } else if (screen_->width() == framebufferSurface_->w &&
               screen_->height() == framebufferSurface_->h) {
        screen_->MoveInto(framebuffer_->pixels());
    }
}

// The window surface, got anew when there is none; where it can hold the screen's pixels
// as they are, the screen moves into it, so that presenting copies nothing.
SDL_Surface* SdlDriver::Surface() {
    if (surface_ || !window_ || windowLost_)
        return surface_;
    surface_ = SDL_GetWindowSurface(window_);
    if (surface_ && screen_ && !SDL_MUSTLOCK(surface_) &&
        surface_->format->format == SDL_PIXELFORMAT_RGB888 && surface_->w == screen_->width() &&
        surface_->h == screen_->height() && surface_->pitch == surface_->w * 4) {
        screen_->MoveInto(static_cast<uint32_t*>(surface_->pixels));
    }
    return surface_;
}

// SDL frees the surface when it makes a new one (after a resize) or destroys the window:
// before that the screen takes its pixels back into memory of its own.
void SdlDriver::LetGoOfSurface() {
    if (surface_ && screen_ && screen_->Pixels().data() == surface_->pixels)
        screen_->MoveInto(nullptr);
    surface_ = nullptr;
    presentAll_ = true;
}

void SdlDriver::Present(const Screen& screen, std::span<const RECT> dirty) {
    if (!window_ || windowLost_ || dirty.empty())
        return;
    RECT all = WholeOf(screen);
    if (!shown_) {
        // The first presentation maps the window, which gets a new surface: all of it. The
        // other monitors are black where this one starts black ("Clear Screen First").
        if (covers_)
            covers_->Show(StartsBlack(screen));
        SDL_ShowWindow(window_);
        SDL_RaiseWindow(window_);
        shown_ = true;
        GrabInput(grab_);
    }
    // A surface SDL has invalidated (the window was resized, or made full screen when
    // shown) refuses the update: then the new one is got and shows all of the screen.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SDL_Surface* surface = framebuffer_ ? framebufferSurface_ : Surface();
        if (!surface)
            return;
        if (presentAll_)
            dirty = std::span<const RECT>(&all, 1);
        presentAll_ = false;
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
            return;
        std::vector<SDL_Rect> rects;
        rects.reserve(dirty.size());
        for (const RECT& r : dirty) {
            if (auto copied = CopyToSurface(surface, screen, r))
                rects.push_back(*copied);
        }
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        if (framebuffer_) {
            for (const SDL_Rect& r : rects) framebuffer_->Put(r.x, r.y, r.w, r.h);
            framebuffer_->Flush();
            return;
        }
        if (rects.empty() || SDL_UpdateWindowSurfaceRects(window_, rects.data(),
                                                          static_cast<int>(rects.size())) == 0) {
            return;
        }
        LetGoOfSurface();
    }
}

// After an expose or a resize, all of it.
void SdlDriver::RepaintAll() {
    if (!screen_ || !shown_)
        return;
    presentAll_ = true;
    RECT all = WholeOf(*screen_);
    Present(*screen_, std::span<const RECT>(&all, 1));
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
        int got;
        if (!wake) {
            got = SDL_WaitEvent(&event);
            // An error of SDL's (it returns at once) must not turn into a busy loop.
            if (!got)
                SDL_Delay(10);
        } else {
            uint64_t now = clock_.Millis();
            if (*wake <= now) {
                got = SDL_PollEvent(&event);
            } else {
                uint64_t left = std::min<uint64_t>(*wake - now, 1u << 30);
                got = SDL_WaitEventTimeout(&event, static_cast<int>(left));
            }
            if (!got && deadline && clock_.Millis() >= *deadline)
                return std::nullopt;
        }
        if (!got)
            continue;
        if (auto input = Translate(event))
            return input;
    }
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
            return Mouse(InputKind::MouseMove, event.motion.x, event.motion.y, std::nullopt);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            auto button = ButtonOf(event.button.button);
            if (!button)
                return std::nullopt;
            return Mouse(
                event.type == SDL_MOUSEBUTTONDOWN ? InputKind::ButtonDown : InputKind::ButtonUp,
                event.button.x, event.button.y, button);
        }
        case SDL_WINDOWEVENT:
            NoteTextFocus(event.window);
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                return InputEvent{.kind = InputKind::CloseRequest};
            // SDL drops its grabs when its window loses or gains the focus.
            if (lock_ && event.window.event != SDL_WINDOWEVENT_MOVED)
                lock_->Suspect();
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                RepaintAll();
            }
            return std::nullopt;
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
// windows: it has the keyboard focus (SDL's state is already that of the last event it
// queued), or the lock holds the keyboard for it wherever the focus is.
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

// Motion to where the pointer already is (SDL's first report of it, or the echo of a
// warp of our own) is no movement.
std::optional<InputEvent> SdlDriver::Mouse(InputKind kind, int x, int y,
                                           std::optional<MouseButton> button) {
    POINT at{Coordinate(x), Coordinate(y)};
    if (kind == InputKind::MouseMove && at.x == pointer_.x && at.y == pointer_.y)
        return std::nullopt;
    pointer_ = at;
    return InputEvent{.kind = kind, .button = button.value_or(MouseButton::Left), .position = at};
}

// What the lock must know of, and the window system destroying our window: then nothing
// can be shown or typed any more, and the task ends as if terminated.
void SdlDriver::NoteWindowSystemEvent(const SDL_SysWMmsg& message) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message.subsystem != SDL_SYSWM_X11)
        return;
    if (message.msg.x11.event.type == DestroyNotify &&
        message.msg.x11.event.xdestroywindow.window == nativeWindow_ && nativeWindow_ != 0) {
        windowLost_ = true;
        lock_.reset();
        Driver::RequestTerminate();
    }
    if (lock_)
        lock_->Note(&message.msg.x11.event);
#endif
}

void SdlDriver::RequestTerminate() {
    Driver::RequestTerminate();
    // Wakes a Wait that sleeps in SDL; SDL_PushEvent is safe from any thread.
    SDL_Event wake{};
    wake.type = wakeEvent_;
    SDL_PushEvent(&wake);
}

// Through the global position, which works whether or not the window is mapped yet.
void SdlDriver::WarpCursor(POINT to) {
    if (!window_ || windowLost_)
        return;
    pointer_ = to;
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_WarpMouseGlobal(x + to.x, y + to.y);
}

void SdlDriver::GrabInput(bool grab) {
    grab_ = grab;
    if (!window_ || windowLost_ || !shown_)
        return;
    // On X11 the lock takes the grabs and keeps them; elsewhere SDL's grab is what there is.
    if (nativeDisplay_) {
        if (!grab)
            lock_.reset();
        else if (!lock_)
            lock_.emplace(nativeDisplay_, nativeWindow_, covers_ ? &*covers_ : nullptr,
                          clock_.Millis());
        FollowKeysWithTextInput();
        return;
    }
    SDL_SetWindowMouseGrab(window_, grab ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowKeyboardGrab(window_, grab ? SDL_TRUE : SDL_FALSE);
}

}  // namespace

DriverResult CreateSdlDriver(const Settings& settings, kernel::Clock& clock) {
    SetHints();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Failure failure{std::string("SDL cannot open the display: ") + SDL_GetError()};
        SDL_Quit();
        return failure;
    }
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
        IgnoreX11Errors();
    return std::make_unique<SdlDriver>(settings.screen, clock);
}

}  // namespace w16::display

#if defined(__SANITIZE_ADDRESS__)
// SDL opens the system's D-Bus library for input methods, which keeps allocations until the
// process ends; the leak checker is not to count them as the program's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif
