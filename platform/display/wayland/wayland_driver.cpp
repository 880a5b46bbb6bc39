// The Wayland driver's life: the connection and the globals it binds, the outputs, the
// screen it opens on the primary output, and the end.
#include "display/wayland/wayland_driver.h"

#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "display/keys.h"
#include "display/wayland/wayland_driver_class.h"
#include "fractional-scale-v1-client-protocol.h"
#include "kernel/settings.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace w16::display {
namespace {

// The smallest screen the program is drawn for.
constexpr SIZE kMinimumScreen{640, 480};

// The listeners: each turns the compositor's event into the driver's.
void RegistryGlobal(void* data, wl_registry*, uint32_t name, const char* interface,
                    uint32_t version) {
    static_cast<WaylandDriver*>(data)->Global(name, interface, version);
}
// The registry announces the loss of a global by its number alone, so GlobalRemove has to find out
// whose number it was.
void RegistryGlobalRemove(void* data, wl_registry*, uint32_t name) {
    static_cast<WaylandDriver*>(data)->GlobalRemove(name);
}
const wl_registry_listener kRegistryListener{.global = RegistryGlobal,
                                             .global_remove = RegistryGlobalRemove};

// The pong must carry the ping's own serial. A compositor may treat a client that leaves pings
// unanswered as hung, so this is answered as soon as the event is dispatched.
void WmBasePing(void*, xdg_wm_base* base, uint32_t serial) {
    xdg_wm_base_pong(base, serial);
}
const xdg_wm_base_listener kWmBaseListener{.ping = WmBasePing};

// Global binds an output at version 2 at most, and the name and description events came with
// version 4, so their null handlers are never called. The geometry handler has to exist although
// it does nothing: libwayland aborts on an event whose handler is null.
const wl_output_listener kOutputListener{
    .geometry = [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                   const char*, int32_t) {},
    .mode =
        [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
            auto* output = static_cast<Output*>(data);
            // A compositor may list several modes for an output; the one in use is what counts, so
            // the others leave the size as it is.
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

}  // namespace

// Runs inside the first Roundtrip of Open, once per global announced, and again later for whatever
// is plugged in. A global with another name is passed over.
void WaylandDriver::Global(uint32_t name, const char* interface, uint32_t version) {
    std::string_view is(interface);
    // An older wl_compositor is left unbound, so globals_.compositor stays null and Open fails
    // with its message.
    if (is == wl_compositor_interface.name && version >= 4) {
        globals_.compositor = Bind<wl_compositor>(name, wl_compositor_interface, version, 4);
    } else if (is == wl_shm_interface.name) {
        globals_.shm = Bind<wl_shm>(name, wl_shm_interface, version, 1);
    } else if (is == xdg_wm_base_interface.name) {
        globals_.wmBase = Bind<xdg_wm_base>(name, xdg_wm_base_interface, version, 1);
        xdg_wm_base_add_listener(globals_.wmBase, &kWmBaseListener, this);
    } else if (is == ext_session_lock_manager_v1_interface.name) {
        lockManager_ = Bind<ext_session_lock_manager_v1>(
            name, ext_session_lock_manager_v1_interface, version, 1);
    } else if (is == wp_viewporter_interface.name) {
        globals_.viewporter = Bind<wp_viewporter>(name, wp_viewporter_interface, version, 1);
    } else if (is == wp_fractional_scale_manager_v1_interface.name) {
        globals_.fractionalScale = Bind<wp_fractional_scale_manager_v1>(
            name, wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (is == zxdg_decoration_manager_v1_interface.name) {
        globals_.decoration = Bind<zxdg_decoration_manager_v1>(
            name, zxdg_decoration_manager_v1_interface, version, 1);
    } else if (is == wl_output_interface.name && version >= 2) {
        // The listener keeps the address of this Output as its data, so the object lives on the
        // heap: outputs_ may grow and move its pointers while the Output itself stays put. Version
        // 2 is the least accepted because the scale and done events begin there.
        auto output = std::make_unique<Output>();
        output->driver = this;
        output->name = name;
        output->output = Bind<wl_output>(name, wl_output_interface, version, 2);
        wl_output_add_listener(output->output, &kOutputListener, output.get());
        outputs_.push_back(std::move(output));
    } else if (is == wl_seat_interface.name && version >= 4) {
        AddSeat(name, version);
    }
}

// An output or a seat that goes takes what showed on it or came from it along.
void WaylandDriver::GlobalRemove(uint32_t name) {
    // A registry number belongs to one global at a time, so at most one of the two lists loses an
    // entry; the number of another global matches nothing and is ignored.
    std::erase_if(outputs_, [&](const std::unique_ptr<Output>& output) {
        if (output->name != name)
            return false;
        // The surface goes while the output it was made on still exists.
        output->surface.reset();
        wl_output_destroy(output->output);
        return true;
    });
    std::erase_if(seats_, [&](const std::unique_ptr<Seat>& seat) {
        if (seat->name != name)
            return false;
        DestroySeat(*seat);
        return true;
    });
}

// An output described in full while a saver runs (one added meanwhile) is covered too.
void WaylandDriver::OutputDone(Output& output) {
    output.done = true;
    // The compositor sends done again after each later change of mode or scale, so an output that
    // already has a surface is left alone. With a lock manager, covering from here waits until
    // locked_ is set; without one, nothing needs to be waited for.
    if (saver_ && !output.surface && (locked_ || !lockManager_))
        CoverOutput(output);
}

WaylandDriver::~WaylandDriver() {
    // A lock the program did not end stays: the compositor keeps the session locked, which
    // is its promise for a locker that dies. The object is forgotten here without a word to
    // the compositor.
    if (lock_)
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(lock_));
    // What was made from a global goes before that global, since destroying xdg_wm_base with its
    // surfaces still alive is a protocol error. The null checks cover a driver whose Open failed
    // or never ran.
    for (auto& output : outputs_) {
        output->surface.reset();
        wl_output_destroy(output->output);
    }
    // Left to the member's own destructor, these surfaces would go after this body, when the
    // connection is already closed.
    toplevels_.clear();
    for (auto& seat : seats_) DestroySeat(*seat);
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

// The screen: the primary output's logical size divided by W16_SCALE. Without W16_SCALE,
// an output whose logical size is under the program's smallest screen gives the screen its
// device pixels instead, where those are enough.
Result<SIZE> WaylandDriver::Open(const ScreenRequest& request) {
    title_ = Utf8OfAnsi(request.title);
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    // This trip brings the globals, and Global binds them as they arrive. What the new objects
    // have to say, such as an output's mode and scale, is sent in answer to those binds and so
    // needs a second trip.
    Roundtrip();
    Roundtrip();  // the outputs' and seats' first descriptions
    // Checked before the globals, since a lost connection also leaves them null and would be
    // reported as something the compositor does not offer.
    if (lost_)
        return Failure{"the Wayland compositor closed the connection"};
    if (!globals_.compositor || !globals_.shm || !globals_.wmBase)
        return Failure{"the Wayland compositor offers no wl_compositor 4, wl_shm or xdg_wm_base"};
    Output* primary = Primary();
    if (!primary)
        return Failure{"the Wayland compositor announces no output"};
    SIZE logical = primary->Logical();
    pixel_ = scale_ ? scale_ : 1;
    // Reads pixel_ by reference, so the second call below sees the new value. For 1920 x 1080
    // logical pixels and pixel_ 2 it gives 960 x 540; fractions are cut off, and the cap of 32767
    // keeps the result within int16_t.
    auto screenOf = [&] {
        return SIZE{static_cast<int16_t>(std::min(logical.cx / pixel_, 32767.0)),
                    static_cast<int16_t>(std::min(logical.cy / pixel_, 32767.0))};
    };
    size_ = screenOf();
    // A mode of 1280 x 800 at scale 2 is 640 x 400 logical pixels, too low by 80. pixel_ then
    // becomes 0.5 and the screen 1280 x 800. At scale 1 this changes nothing, and the check below
    // refuses the output.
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
    // A position to start from until a pointer enters a surface: 480, 270 on a screen of 960 x
    // 540.
    pointer_ = POINT{static_cast<int16_t>(size_.cx / 2), static_cast<int16_t>(size_.cy / 2)};
    return size_;
}

DriverResult CreateWaylandDriver(const Settings& settings, kernel::Clock& clock) {
    // With nullptr, libwayland takes the name from WAYLAND_DISPLAY and falls back to wayland-0,
    // which is why the message below names the same default.
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        return Failure{std::string("cannot connect to the Wayland compositor '") +
                       (name ? name : "wayland-0") + "': " + std::strerror(errno)};
    }
    // The driver takes over the connection and closes it in its destructor. No global is bound
    // until Open is called.
    return std::make_unique<WaylandDriver>(display, settings.scale, clock);
}

}  // namespace w16::display
