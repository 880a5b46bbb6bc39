// The SDL driver's class, its members defined by job in files that depend on each other in
// this order only: its life, from start to end, holding the vtable (sdl_driver.cpp); the wait
// (sdl_wait.cpp); events and their translation (sdl_events.cpp); where its windows stand,
// saver mode and presentation (sdl_windows.cpp). Only these files include it; the factory's
// header, sdl_driver.h, is the driver table's door.
#pragma once

#include <SDL.h>
#include <sys/eventfd.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "display/driver.h"
#include "display/screen.h"
#include "display/sdl/native_window.h"
#include "display/sdl/monitor_scale.h"
#include "display/x11/x11_covers.h"
#include "display/x11/x11_framebuffer.h"
#include "display/x11/x11_lock.h"
#include "kernel/clock.h"

namespace w16::display {

class SdlDriver final : public Driver {
  public:
    // The window's class and instance name on X11, whatever the executable is called, so
    // that the desktop groups its windows and finds its icon and launcher under that name.
    static constexpr const char* kWindowClass = "grallix";

    SdlDriver(int scale, DesktopScale desktopScale, bool everyMonitorWalks, kernel::Clock& clock)
        : scale_(scale),
          desktopScale_(std::move(desktopScale)),
          everyMonitorWalks_(everyMonitorWalks),
          clock_(clock),
          wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        wakeEvent_ = SDL_RegisterEvents(1);
    }
    ~SdlDriver() override;

    Result<SIZE> Open(const ScreenRequest& request) override;
    bool ReadsDesktopLater() const override { return xDisplay_ != nullptr; }
    bool ReadDesktop(std::span<uint32_t> into) override;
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
    bool everyMonitorWalks_;     // the other monitors' covers get walks of their own
    kernel::Clock& clock_;
    Screen* screen_ = nullptr;  // the screen shown, once the Display gives it
    Monitor monitor_;
    SIZE size_{0, 0};
    bool managed_ = false;  // a window manager runs
    std::optional<Picture> icon_;
    Uint32 wakeEvent_ = 0;
    int wakeFd_;  // wakes a Wait that sleeps on the X11 connection (RequestTerminate)
    // While SDL finishes what X events began (settle, below): until when it is pumped on
    // every wake; 0: it is pumped only when the connection has events.
    uint64_t settleUntil_ = 0;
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

}  // namespace w16::display
