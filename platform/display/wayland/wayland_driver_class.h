// The Wayland driver's class, its members defined by job in files that depend on each other
// in this order only: its life, from the connection, its globals and outputs to the end,
// holding the vtable (wayland_driver.cpp); the seats' input (wayland_input.cpp); the windows,
// saver mode and its session lock, and presentation (wayland_windows.cpp); the wait and the
// connection's traffic (wayland_wait.cpp). Only these files include it; the factory's
// header, wayland_driver.h, is the driver table's door.
#pragma once

#include <sys/eventfd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "display/driver.h"
#include "display/screen.h"
#include "display/wayland/keyboard.h"
#include "display/wayland/surface.h"
#include "ext-session-lock-v1-client-protocol.h"
#include "kernel/clock.h"

namespace w16::display {

class WaylandDriver;

// An output the compositor announces, as far as it has described it.
struct Output {
    WaylandDriver* driver = nullptr;
    uint32_t name = 0;  // the registry's
    wl_output* output = nullptr;
    int width = 0, height = 0;  // the current mode, device pixels
    int scale = 1;
    bool done = false;                 // its first description is complete
    std::unique_ptr<Surface> surface;  // its lock or full-screen surface while a saver runs

    SIZE Logical() const {
        return SIZE{static_cast<int16_t>(std::min(width / scale, 32767)),
                    static_cast<int16_t>(std::min(height / scale, 32767))};
    }
};

// A seat, with the keyboard and the pointer it offers.
struct Seat {
    WaylandDriver* driver = nullptr;
    uint32_t name = 0;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
    Keyboard keys;
    wl_surface* pointerOn = nullptr;  // the surface the pointer is on
    uint32_t enterSerial = 0;
    uint32_t pressSerial = 0;  // of the last button press, which a move starts from
};

// Lets a seat's keyboard and pointer go, and the seat.
void DestroySeat(Seat& seat);

class WaylandDriver final : public Driver {
  public:
    WaylandDriver(wl_display* display, int scale, kernel::Clock& clock)
        : display_(display),
          scale_(scale),
          clock_(clock),
          wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~WaylandDriver() override;

    Result<SIZE> Open(const ScreenRequest& request) override;
    void UseScreen(Screen& screen) override { screen_ = &screen; }
    void Present(const Screen& screen, std::span<const RECT> dirty) override;
    std::optional<InputEvent> Wait(std::optional<uint64_t> deadline) override;
    bool Ended() const override { return lost_ || refused_ || terminateRequested(); }
    int EndStatus() const override {
        return refused_ ? kLockRefusedStatus : lost_ ? kDisplayLostStatus : Driver::EndStatus();
    }
    void RequestTerminate() override;

    POINT Pointer() const override { return pointer_; }
    void ShowCursor(bool visible) override;
    // Wayland lets no client move the pointer: USER's cursor goes alone.
    void WarpCursor(POINT to) override { pointer_ = to; }

    void PlaceWindow(const TopLevelWindow& window) override;
    void RemoveWindow(uint32_t id) override;
    bool MoveByWindowSystem(uint32_t id) override;

    // What the registry and the seats tell.
    void Global(uint32_t name, const char* interface, uint32_t version);
    void GlobalRemove(uint32_t name);
    void OutputDone(Output& output);
    void AddSeat(uint32_t name, uint32_t version);
    void SeatCapabilities(Seat& seat, uint32_t capabilities);
    void Queue(InputEvent event) { pending_.push_back(std::move(event)); }
    void PointerAt(Seat& seat, wl_surface* surface, wl_fixed_t x, wl_fixed_t y, bool moved);
    void Button(Seat& seat, uint32_t serial, uint32_t button, bool down);
    void KeyboardEnter(wl_surface* surface);
    uint64_t Now() const { return clock_.Millis(); }
    void Locked() { locked_ = true; }
    void Finished() { finished_ = true; }

  private:
    Output* Primary();
    // Binds a global the driver uses, at the version offered up to `wanted`.
    template <typename T>
    T* Bind(uint32_t name, const wl_interface& interface, uint32_t offered, uint32_t wanted) {
        return static_cast<T*>(
            wl_registry_bind(registry_, name, &interface, std::min(offered, wanted)));
    }
    // The window (0: the saver's screen) a surface shows, and the surface.
    Surface* SurfaceOf(wl_surface* surface, uint32_t* window);
    void EnterSaverMode(uint32_t id);
    void LeaveSaverMode();
    void CoverOutput(Output& output);
    void ShowAsToplevel(const TopLevelWindow& window);
    void CommitAll();
    // Sends what is queued and sleeps until the connection, the wake-up or `until`.
    void Sleep(std::optional<uint64_t> until);
    void Lose();
    void Roundtrip();

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    int scale_;  // W16_SCALE, or 0: none given
    kernel::Clock& clock_;
    int wakeFd_;
    std::string title_;
    Screen* screen_ = nullptr;
    SIZE size_{0, 0};
    double pixel_ = 1;  // logical pixels a screen pixel on the primary output

    SurfaceGlobals globals_;  // what every surface is made with
    ext_session_lock_manager_v1* lockManager_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
    std::vector<std::unique_ptr<Seat>> seats_;

    std::deque<InputEvent> pending_;
    POINT pointer_{};
    bool cursorShown_ = true;
    bool lost_ = false;
    bool refused_ = false;

    // Every visible top-level window as USER last told, and outside saver mode the toplevel
    // of each.
    std::map<uint32_t, TopLevelWindow> placed_;
    std::map<uint32_t, std::unique_ptr<Surface>> toplevels_;
    uint32_t saver_ = 0;  // the running saver's window; 0 outside saver mode
    ext_session_lock_v1* lock_ = nullptr;
    bool locked_ = false;
    bool finished_ = false;
    bool warned_ = false;  // that the compositor offers no session lock
};

}  // namespace w16::display
