// The Wayland driver: the connection, its outputs and seats, the session lock, the
// windows, presentation and the wait.
#include "display/wayland/wayland_driver.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "display/keys.h"
#include "display/screen.h"
#include "display/sdl/window_rules.h"
#include "display/wayland/keyboard.h"
#include "display/wayland/surface.h"
#include "ext-session-lock-v1-client-protocol.h"
#include "fractional-scale-v1-client-protocol.h"
#include "kernel/clock.h"
#include "kernel/settings.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace w16::display {
namespace {

// The smallest screen the program is drawn for.
constexpr SIZE kMinimumScreen{640, 480};

class WaylandDriver;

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

// The listeners: each turns the compositor's event into the driver's.
void RegistryGlobal(void* data, wl_registry*, uint32_t name, const char* interface,
                    uint32_t version) {
    static_cast<WaylandDriver*>(data)->Global(name, interface, version);
}
void RegistryGlobalRemove(void* data, wl_registry*, uint32_t name) {
    static_cast<WaylandDriver*>(data)->GlobalRemove(name);
}
const wl_registry_listener kRegistryListener{.global = RegistryGlobal,
                                             .global_remove = RegistryGlobalRemove};

void WmBasePing(void*, xdg_wm_base* base, uint32_t serial) {
    xdg_wm_base_pong(base, serial);
}
const xdg_wm_base_listener kWmBaseListener{.ping = WmBasePing};

const wl_output_listener kOutputListener{
    .geometry = [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                   const char*, int32_t) {},
    .mode =
        [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
            auto* output = static_cast<Output*>(data);
            if (flags & WL_OUTPUT_MODE_CURRENT) {
                output->width = width;
                output->height = height;
            }
        },
    .done =
        [](void* data, wl_output*) {
            static_cast<Output*>(data)->driver->OutputDone(*static_cast<Output*>(data));
        },
    .scale = [](void* data, wl_output*,
                int32_t factor) { static_cast<Output*>(data)->scale = std::clamp(factor, 1, 16); },
    .name = nullptr,
    .description = nullptr,
};

const ext_session_lock_v1_listener kLockListener{
    .locked = [](void* data, ext_session_lock_v1*) { static_cast<WaylandDriver*>(data)->Locked(); },
    .finished = [](void* data,
                   ext_session_lock_v1*) { static_cast<WaylandDriver*>(data)->Finished(); },
};

Seat& SeatOf(void* data) {
    return *static_cast<Seat*>(data);
}

const wl_keyboard_listener kKeyboardListener{
    .keymap =
        [](void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
            if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1)
                SeatOf(data).keys.UseKeymap(fd, size);
            else
                close(fd);
        },
    .enter = [](void* data, wl_keyboard*, uint32_t, wl_surface* surface,
                wl_array*) { SeatOf(data).driver->KeyboardEnter(surface); },
    .leave = [](void* data, wl_keyboard*, uint32_t, wl_surface*) { SeatOf(data).keys.Leave(); },
    .key =
        [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
            Seat& seat = SeatOf(data);
            if (auto event =
                    seat.keys.Key(key, state == WL_KEYBOARD_KEY_STATE_PRESSED, seat.driver->Now()))
                seat.driver->Queue(std::move(*event));
        },
    .modifiers =
        [](void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
           uint32_t locked,
           uint32_t group) { SeatOf(data).keys.Modifiers(depressed, latched, locked, group); },
    .repeat_info = [](void* data, wl_keyboard*, int32_t rate,
                      int32_t delay) { SeatOf(data).keys.RepeatInfo(rate, delay); },
};

const wl_pointer_listener kPointerListener{
    .enter =
        [](void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x,
           wl_fixed_t y) {
            Seat& seat = SeatOf(data);
            seat.enterSerial = serial;
            seat.driver->PointerAt(seat, surface, x, y, false);
        },
    .leave = [](void* data, wl_pointer*, uint32_t,
                wl_surface*) { SeatOf(data).pointerOn = nullptr; },
    .motion =
        [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
            Seat& seat = SeatOf(data);
            seat.driver->PointerAt(seat, seat.pointerOn, x, y, true);
        },
    .button =
        [](void* data, wl_pointer*, uint32_t serial, uint32_t, uint32_t button, uint32_t state) {
            Seat& seat = SeatOf(data);
            seat.driver->Button(seat, serial, button, state == WL_POINTER_BUTTON_STATE_PRESSED);
        },
    .axis = [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, uint32_t, int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, uint32_t, int32_t) {},
};

const wl_seat_listener kSeatListener{
    .capabilities =
        [](void* data, wl_seat*, uint32_t caps) {
            SeatOf(data).driver->SeatCapabilities(SeatOf(data), caps);
        },
    .name = [](void*, wl_seat*, const char*) {},
};

template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface& interface, uint32_t offered,
        uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

void WaylandDriver::Global(uint32_t name, const char* interface, uint32_t version) {
    std::string_view is(interface);
    if (is == wl_compositor_interface.name && version >= 4) {
        globals_.compositor =
            Bind<wl_compositor>(registry_, name, wl_compositor_interface, version, 4);
    } else if (is == wl_shm_interface.name) {
        globals_.shm = Bind<wl_shm>(registry_, name, wl_shm_interface, version, 1);
    } else if (is == xdg_wm_base_interface.name) {
        globals_.wmBase = Bind<xdg_wm_base>(registry_, name, xdg_wm_base_interface, version, 1);
        xdg_wm_base_add_listener(globals_.wmBase, &kWmBaseListener, this);
    } else if (is == ext_session_lock_manager_v1_interface.name) {
        lockManager_ = Bind<ext_session_lock_manager_v1>(
            registry_, name, ext_session_lock_manager_v1_interface, version, 1);
    } else if (is == wp_viewporter_interface.name) {
        globals_.viewporter =
            Bind<wp_viewporter>(registry_, name, wp_viewporter_interface, version, 1);
    } else if (is == wp_fractional_scale_manager_v1_interface.name) {
        globals_.fractionalScale = Bind<wp_fractional_scale_manager_v1>(
            registry_, name, wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (is == zxdg_decoration_manager_v1_interface.name) {
        globals_.decoration = Bind<zxdg_decoration_manager_v1>(
            registry_, name, zxdg_decoration_manager_v1_interface, version, 1);
    } else if (is == wl_output_interface.name && version >= 2) {
        auto output = std::make_unique<Output>();
        output->driver = this;
        output->name = name;
        output->output = Bind<wl_output>(registry_, name, wl_output_interface, version, 2);
        wl_output_add_listener(output->output, &kOutputListener, output.get());
        outputs_.push_back(std::move(output));
    } else if (is == wl_seat_interface.name && version >= 4) {
        auto seat = std::make_unique<Seat>();
        seat->driver = this;
        seat->name = name;
        seat->seat = Bind<wl_seat>(registry_, name, wl_seat_interface, version, 5);
        wl_seat_add_listener(seat->seat, &kSeatListener, seat.get());
        seats_.push_back(std::move(seat));
    }
}

// An output or a seat that goes takes what showed on it or came from it along.
void WaylandDriver::GlobalRemove(uint32_t name) {
    std::erase_if(outputs_, [&](const std::unique_ptr<Output>& output) {
        if (output->name != name)
            return false;
        output->surface.reset();
        wl_output_destroy(output->output);
        return true;
    });
    std::erase_if(seats_, [&](const std::unique_ptr<Seat>& seat) {
        if (seat->name != name)
            return false;
        if (seat->keyboard)
            wl_keyboard_destroy(seat->keyboard);
        if (seat->pointer)
            wl_pointer_destroy(seat->pointer);
        wl_seat_destroy(seat->seat);
        return true;
    });
}

// An output described in full while a saver runs (one added meanwhile) is covered too.
void WaylandDriver::OutputDone(Output& output) {
    output.done = true;
    if (saver_ && !output.surface && (locked_ || !lockManager_))
        CoverOutput(output);
}

void WaylandDriver::SeatCapabilities(Seat& seat, uint32_t capabilities) {
    bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    if (keyboard && !seat.keyboard) {
        seat.keyboard = wl_seat_get_keyboard(seat.seat);
        wl_keyboard_add_listener(seat.keyboard, &kKeyboardListener, &seat);
    } else if (!keyboard && seat.keyboard) {
        wl_keyboard_destroy(seat.keyboard);
        seat.keyboard = nullptr;
        seat.keys.Leave();
    }
    if (pointer && !seat.pointer) {
        seat.pointer = wl_seat_get_pointer(seat.seat);
        wl_pointer_add_listener(seat.pointer, &kPointerListener, &seat);
    } else if (!pointer && seat.pointer) {
        wl_pointer_destroy(seat.pointer);
        seat.pointer = nullptr;
        seat.pointerOn = nullptr;
    }
}

WaylandDriver::~WaylandDriver() {
    // A lock the program did not end stays: the compositor keeps the session locked, which
    // is its promise for a locker that dies. The object is forgotten here without a word to
    // the compositor.
    if (lock_)
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(lock_));
    for (auto& output : outputs_) {
        output->surface.reset();
        wl_output_destroy(output->output);
    }
    toplevels_.clear();
    for (auto& seat : seats_) {
        if (seat->keyboard)
            wl_keyboard_destroy(seat->keyboard);
        if (seat->pointer)
            wl_pointer_destroy(seat->pointer);
        wl_seat_destroy(seat->seat);
    }
    if (globals_.decoration)
        zxdg_decoration_manager_v1_destroy(globals_.decoration);
    if (globals_.fractionalScale)
        wp_fractional_scale_manager_v1_destroy(globals_.fractionalScale);
    if (globals_.viewporter)
        wp_viewporter_destroy(globals_.viewporter);
    if (lockManager_)
        ext_session_lock_manager_v1_destroy(lockManager_);
    if (globals_.wmBase)
        xdg_wm_base_destroy(globals_.wmBase);
    if (globals_.shm)
        wl_shm_destroy(globals_.shm);
    if (globals_.compositor)
        wl_compositor_destroy(globals_.compositor);
    if (registry_)
        wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
    if (wakeFd_ >= 0)
        close(wakeFd_);
}

void WaylandDriver::Roundtrip() {
    if (!lost_ && wl_display_roundtrip(display_) < 0)
        Lose();
}

Output* WaylandDriver::Primary() {
    for (auto& output : outputs_) {
        if (output->done && output->width > 0)
            return output.get();
    }
    return nullptr;
}

// The screen: the primary output's logical size divided by W16_SCALE. Without W16_SCALE,
// an output whose logical size is under the program's smallest screen gives the screen its
// device pixels instead, where those are enough.
Result<SIZE> WaylandDriver::Open(const ScreenRequest& request) {
    title_ = Utf8OfAnsi(request.title);
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    Roundtrip();
    Roundtrip();  // the outputs' and seats' first descriptions
    if (lost_)
        return Failure{"the Wayland compositor closed the connection"};
    if (!globals_.compositor || !globals_.shm || !globals_.wmBase)
        return Failure{"the Wayland compositor offers no wl_compositor 4, wl_shm or xdg_wm_base"};
    Output* primary = Primary();
    if (!primary)
        return Failure{"the Wayland compositor announces no output"};
    SIZE logical = primary->Logical();
    pixel_ = scale_ ? scale_ : 1;
    auto screenOf = [&] {
        return SIZE{static_cast<int16_t>(std::min(logical.cx / pixel_, 32767.0)),
                    static_cast<int16_t>(std::min(logical.cy / pixel_, 32767.0))};
    };
    size_ = screenOf();
    if (!scale_ && (size_.cx < kMinimumScreen.cx || size_.cy < kMinimumScreen.cy)) {
        pixel_ = 1.0 / primary->scale;
        size_ = screenOf();
    }
    if (size_.cx < kMinimumScreen.cx || size_.cy < kMinimumScreen.cy) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "the output is %d x %d logical pixels: at W16_SCALE %g that is a screen of "
                      "%d x %d, smaller than the %d x %d the program needs",
                      logical.cx, logical.cy, pixel_ >= 1 ? pixel_ : 1.0, size_.cx, size_.cy,
                      kMinimumScreen.cx, kMinimumScreen.cy);
        return Failure{line};
    }
    pointer_ = POINT{static_cast<int16_t>(size_.cx / 2), static_cast<int16_t>(size_.cy / 2)};
    return size_;
}

void WaylandDriver::PlaceWindow(const TopLevelWindow& window) {
    if (lost_)
        return;
    auto known = placed_.find(window.id);
    // A new owner or title is a toplevel of another kind: it is made anew.
    if (known != placed_.end() &&
        (known->second.owner != window.owner || known->second.title != window.title)) {
        toplevels_.erase(window.id);
    }
    placed_.insert_or_assign(window.id, window);
    bool covers = IsSaverWindow(window, size_);
    if (!saver_ && covers) {
        EnterSaverMode(window.id);
        return;
    }
    if (saver_ == window.id && !covers)
        LeaveSaverMode();
    if (saver_)
        return;
    auto shown = toplevels_.find(window.id);
    if (shown == toplevels_.end()) {
        ShowAsToplevel(window);
        return;
    }
    const RECT& r = window.rect;
    shown->second->Show(r, SIZE{static_cast<int16_t>((r.right - r.left) * pixel_),
                                static_cast<int16_t>((r.bottom - r.top) * pixel_)});
}

void WaylandDriver::RemoveWindow(uint32_t id) {
    placed_.erase(id);
    toplevels_.erase(id);
    if (id == saver_)
        LeaveSaverMode();
}

// A toplevel for the platform's window, its owner's made first, which it is the child of.
void WaylandDriver::ShowAsToplevel(const TopLevelWindow& window) {
    auto placedOwner = placed_.find(window.owner);
    if (placedOwner != placed_.end() && !toplevels_.contains(window.owner))
        ShowAsToplevel(placedOwner->second);
    Output* primary = Primary();
    auto surface = std::make_unique<Surface>(globals_, window.rect, primary ? primary->scale : 1);
    auto owner = toplevels_.find(window.owner);
    const RECT& r = window.rect;
    ToplevelShape shape{
        .title = Utf8OfAnsi(window.title),
        .parent = owner != toplevels_.end() ? owner->second->toplevel() : nullptr,
        .logicalSize = SIZE{static_cast<int16_t>(std::max(1.0, (r.right - r.left) * pixel_)),
                            static_cast<int16_t>(std::max(1.0, (r.bottom - r.top) * pixel_))}};
    uint32_t id = window.id;
    surface->onClose = [this, id] {
        Queue(InputEvent{.kind = InputKind::CloseRequest, .window = id});
    };
    surface->BecomeToplevel(shape);
    toplevels_.insert_or_assign(window.id, std::move(surface));
}

// The saver's window covers the screen: the toplevels go and every output is covered, in a
// session lock where the compositor offers one. The lock holds before anything of the
// saver shows; a compositor that refuses it (another locker holds the session) ends the run.
void WaylandDriver::EnterSaverMode(uint32_t id) {
    saver_ = id;
    toplevels_.clear();
    if (!lockManager_) {
        if (!warned_) {
            std::fprintf(stderr,
                         "w16: this Wayland compositor offers no session lock "
                         "(ext-session-lock-v1): the saver covers the outputs, but a password "
                         "cannot keep others out\n");
            warned_ = true;
        }
        for (auto& output : outputs_) {
            if (output->done)
                CoverOutput(*output);
        }
        return;
    }
    lock_ = ext_session_lock_manager_v1_lock(lockManager_);
    ext_session_lock_v1_add_listener(lock_, &kLockListener, this);
    while (!locked_ && !finished_ && !lost_) {
        if (wl_display_dispatch(display_) < 0)
            Lose();
    }
    if (finished_) {
        std::fprintf(stderr, "w16: the session is locked by another screen locker already\n");
        ext_session_lock_v1_destroy(lock_);
        lock_ = nullptr;
        refused_ = true;
        return;
    }
    for (auto& output : outputs_) {
        if (output->done)
            CoverOutput(*output);
    }
}

// The primary output shows the screen; the others are black.
void WaylandDriver::CoverOutput(Output& output) {
    bool primary = &output == Primary();
    RECT part = primary ? RECT{0, 0, size_.cx, size_.cy} : RECT{0, 0, 0, 0};
    output.surface = std::make_unique<Surface>(globals_, part, output.scale);
    if (lock_) {
        output.surface->BecomeLockSurface(lock_, output.output);
    } else {
        output.surface->BecomeToplevel(ToplevelShape{
            .title = title_, .fullscreenOn = output.output, .logicalSize = output.Logical()});
    }
    if (primary)
        output.surface->onClose = [this] { Queue(InputEvent{.kind = InputKind::CloseRequest}); };
}

// The saver's window went: where that is the program's own end, the session is unlocked,
// the compositor told before the process can exit. A run ended from outside (SIGTERM, a
// lost compositor) leaves the session locked.
void WaylandDriver::LeaveSaverMode() {
    saver_ = 0;
    for (auto& output : outputs_) output->surface.reset();
    if (!lock_)
        return;
    if (terminateRequested() || lost_)
        return;
    ext_session_lock_v1_unlock_and_destroy(lock_);
    lock_ = nullptr;
    locked_ = false;
    Roundtrip();
}

Surface* WaylandDriver::SurfaceOf(wl_surface* surface, uint32_t* window) {
    *window = 0;
    if (!surface)
        return nullptr;
    for (auto& output : outputs_) {
        if (output->surface && output->surface->wl() == surface)
            return output->surface.get();
    }
    for (auto& [id, shown] : toplevels_) {
        if (shown->wl() == surface) {
            *window = id;
            return shown.get();
        }
    }
    return nullptr;
}

// The pointer's arrival on a surface is no movement of the user's; a motion to where it
// already is, neither. On a black output it stays where it was on the screen.
void WaylandDriver::PointerAt(Seat& seat, wl_surface* surface, wl_fixed_t x, wl_fixed_t y,
                              bool moved) {
    seat.pointerOn = surface;
    if (!moved && seat.pointer && !cursorShown_)
        wl_pointer_set_cursor(seat.pointer, seat.enterSerial, nullptr, 0, 0);
    uint32_t window = 0;
    Surface* shown = SurfaceOf(surface, &window);
    std::optional<POINT> at =
        shown ? shown->ToScreen(wl_fixed_to_double(x), wl_fixed_to_double(y)) : std::nullopt;
    if (!at || (at->x == pointer_.x && at->y == pointer_.y))
        return;
    pointer_ = *at;
    if (moved)
        Queue(InputEvent{.kind = InputKind::MouseMove, .position = pointer_});
}

void WaylandDriver::Button(Seat& seat, uint32_t serial, uint32_t button, bool down) {
    MouseButton which = MouseButton::Left;
    if (button == BTN_RIGHT)
        which = MouseButton::Right;
    else if (button == BTN_MIDDLE)
        which = MouseButton::Middle;
    else if (button != BTN_LEFT)
        return;
    if (down)
        seat.pressSerial = serial;
    Queue(InputEvent{.kind = down ? InputKind::ButtonDown : InputKind::ButtonUp,
                     .button = which,
                     .position = pointer_});
}

// The keyboard coming to a window's toplevel is the window system activating it.
void WaylandDriver::KeyboardEnter(wl_surface* surface) {
    uint32_t window = 0;
    if (SurfaceOf(surface, &window) && window)
        Queue(InputEvent{.kind = InputKind::WindowActivated, .window = window});
}

// The compositor moves the toplevel from the press on its caption; the release ends its
// move there and never comes here, so it is given to USER at once.
bool WaylandDriver::MoveByWindowSystem(uint32_t id) {
    auto shown = toplevels_.find(id);
    if (saver_ || shown == toplevels_.end() || lost_)
        return false;
    for (auto& seat : seats_) {
        if (seat->pointer && seat->pointerOn == shown->second->wl()) {
            xdg_toplevel_move(shown->second->toplevel(), seat->seat, seat->pressSerial);
            wl_display_flush(display_);
            Queue(InputEvent{
                .kind = InputKind::ButtonUp, .button = MouseButton::Left, .position = pointer_});
            return true;
        }
    }
    return false;
}

// Only a hidden cursor can be set without a cursor theme: a shown one is the compositor's,
// as it was when the pointer arrived.
void WaylandDriver::ShowCursor(bool visible) {
    cursorShown_ = visible;
    if (visible)
        return;
    for (auto& seat : seats_) {
        if (seat->pointer && seat->pointerOn)
            wl_pointer_set_cursor(seat->pointer, seat->enterSerial, nullptr, 0, 0);
    }
}

void WaylandDriver::Present(const Screen& screen, std::span<const RECT> dirty) {
    if (lost_ || refused_)
        return;
    for (auto& output : outputs_) {
        if (output->surface)
            output->surface->Changed(dirty);
    }
    for (auto& [id, shown] : toplevels_) shown->Changed(dirty);
    if (!saver_) {
        for (const auto& [id, window] : placed_) {
            if (!toplevels_.contains(id))
                ShowAsToplevel(window);
        }
    }
    CommitAll();
}

void WaylandDriver::CommitAll() {
    const Screen* screen = screen_;
    if (!screen)
        return;
    for (auto& output : outputs_) {
        if (output->surface)
            output->surface->Commit(*screen);
    }
    for (auto& [id, shown] : toplevels_) shown->Commit(*screen);
}

std::optional<InputEvent> WaylandDriver::Wait(std::optional<uint64_t> deadline) {
    for (;;) {
        if (terminateRequested())
            return InputEvent{.kind = InputKind::Terminate};
        if (lost_ || refused_)
            return std::nullopt;
        if (wl_display_dispatch_pending(display_) < 0) {
            Lose();
            continue;
        }
        // A configure or a buffer's release may let a surface show what waits.
        CommitAll();
        if (!pending_.empty()) {
            InputEvent event = std::move(pending_.front());
            pending_.pop_front();
            return event;
        }
        uint64_t now = clock_.Millis();
        std::optional<uint64_t> wake = deadline;
        for (auto& seat : seats_) {
            if (auto repeat = seat->keys.Repeat(now))
                return repeat;
            if (auto due = seat->keys.RepeatDue())
                wake = std::min(wake.value_or(UINT64_MAX), *due);
        }
        if (deadline && now >= *deadline)
            return std::nullopt;
        Sleep(wake);
    }
}

void WaylandDriver::Sleep(std::optional<uint64_t> until) {
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) {
            Lose();
            return;
        }
    }
    bool sent = wl_display_flush(display_) >= 0 || errno == EAGAIN;
    uint64_t now = clock_.Millis();
    int timeout = -1;
    if (until)
        timeout = *until <= now ? 0 : static_cast<int>(std::min<uint64_t>(*until - now, 1u << 30));
    pollfd fds[] = {{wl_display_get_fd(display_), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    int ready = sent ? poll(fds, 2, timeout) : -1;
    if (ready > 0 && (fds[0].revents & POLLIN)) {
        if (wl_display_read_events(display_) < 0)
            Lose();
    } else {
        wl_display_cancel_read(display_);
        if (!sent || (ready > 0 && (fds[0].revents & (POLLERR | POLLHUP))))
            Lose();
    }
    if (ready > 0 && (fds[1].revents & POLLIN)) {
        uint64_t count = 0;
        (void)!read(wakeFd_, &count, sizeof count);
    }
}

// The compositor went away (or broke the connection): the run ends at once, as it does when
// the X server goes.
void WaylandDriver::Lose() {
    if (lost_)
        return;
    lost_ = true;
    std::fprintf(stderr, "w16: the connection to the Wayland compositor was lost\n");
}

void WaylandDriver::RequestTerminate() {
    Driver::RequestTerminate();
    uint64_t one = 1;
    (void)!write(wakeFd_, &one, sizeof one);
}

}  // namespace

DriverResult CreateWaylandDriver(const Settings& settings, kernel::Clock& clock) {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        return Failure{std::string("cannot connect to the Wayland compositor '") +
                       (name ? name : "wayland-0") + "': " + std::strerror(errno)};
    }
    return std::make_unique<WaylandDriver>(display, settings.scale, clock);
}

}  // namespace w16::display
