// The tests' Wayland compositor: the globals, the surfaces and what they show, the lock.
#include "support/wayland_compositor.h"

#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-server.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>
#include <tuple>

#include "ext-session-lock-v1-server-protocol.h"
#include "fractional-scale-v1-server-protocol.h"
#include "support/test_system.h"
#include "viewporter-server-protocol.h"
#include "xdg-decoration-unstable-v1-server-protocol.h"
#include "xdg-shell-server-protocol.h"

namespace w16test {
namespace {

using Role = WaylandCompositor::Role;
using LockState = WaylandCompositor::LockState;

// Runs a Wayland server on a thread of its own, so that a test can steer a client and look at what
// it showed. Requests arrive through the handler tables below and are kept in one SurfaceRec per
// wl_surface; a commit copies the pixels there. The test's side steers and inspects this state by
// handing closures to Run, which wakes the event loop and waits until they have run on its thread,
// so libwayland's single-threaded objects need no lock. The constructor sets everything up before
// the thread starts, and the destructor takes it down after the thread has been joined.
void DestroyResource(wl_client*, wl_resource* resource) {
    wl_resource_destroy(resource);
}

}  // namespace

// Belongs to the loop's thread while that runs: handlers use it directly, the test's thread goes
// through Run. Resources and globals carry its address as user data, so it must outlive the
// display.
struct WaylandCompositor::State {
    // Made for each wl_surface and kept in `surfaces` after the client destroys it. The xdg,
    // viewport, decoration, fractional-scale and lock-surface resources hold a pointer to it as
    // their user data, and they may go later than the surface itself.
    struct SurfaceRec {
        State* state;
        wl_resource* resource;
        SurfaceState shown;
        // Set by attach and consumed by the next commit; while it is null, a commit keeps the last
        // picture.
        wl_resource* pendingBuffer = nullptr;
        // Unlike the buffer this stays after a commit, so the client sets it once for all later
        // ones.
        int pendingScale = 1;
        wl_resource* xdgSurface = nullptr;
        wl_resource* toplevel = nullptr;
        wl_resource* fractional = nullptr;  // its wp_fractional_scale_v1
        // Set by the first commit that finds a toplevel and not reset, which limits the toplevel
        // to one configure.
        bool configured = false;
        // Frame callbacks asked for and not yet answered; the next commit answers and destroys
        // them.
        std::vector<wl_resource*> frames;
    };
    // Held by pointer in `outputs`, as the wl_output global and its resources keep the address
    // while the vector may grow.
    struct OutputRec {
        State* state;
        int index;
        OutputShape shape;
        wl_global* global = nullptr;
    };

    Options options;
    TempDir runtime;
    std::string socket;
    wl_display* display = nullptr;
    wl_event_loop* loop = nullptr;
    // An eventfd that Run writes to wake the loop; -1 until it is made, which tells the destructor
    // whether there is one to close.
    int wakeFd = -1;
    wl_event_source* wake = nullptr;
    std::thread thread;
    // Needs no atomic: the closure that sets it runs on the same thread that tests it.
    bool quit = false;
    // Guards only `work`, the one member both threads touch while the loop runs.
    std::mutex mutex;
    std::vector<std::function<void()>> work;

    // A position here is the output's index, which is what a surface's `shown.output` holds, so
    // entries must not be removed or reordered.
    std::vector<std::unique_ptr<OutputRec>> outputs;
    std::vector<std::unique_ptr<SurfaceRec>> surfaces;
    // These mix the resources of all clients. An event that names a surface may go only to
    // resources of the client owning that surface, hence the client comparisons wherever input is
    // sent.
    std::vector<wl_resource*> keyboards, pointers, outputResources;
    std::vector<wl_client*> clients;
    wl_listener clientCreated{};
    std::string keymap;
    xkb_context* xkb = nullptr;
    xkb_keymap* xkbKeymap = nullptr;
    xkb_state* xkbState = nullptr;
    uint32_t serial = 1;
    // Cleared by SurfaceGone, so that no later event names a surface that has been destroyed.
    SurfaceRec* keyboardFocus = nullptr;
    SurfaceRec* pointerFocus = nullptr;

    // Holding is looked at first, when the request arrives; refusing is looked at when the lock is
    // answered, which for a held one is in AnswerLocks.
    bool holdLocks = false, refuseLocks = false;
    std::vector<wl_resource*> heldLocks;
    // The lock that was granted; null again once its resource is gone, though `lockState` then
    // stays as it was.
    wl_resource* lock = nullptr;
    LockState lockState = LockState::None;

    // Increments before returning, so the first serial handed out is 2.
    uint32_t Serial() { return ++serial; }
    SurfaceRec* Rec(wl_resource* surface) {
        return static_cast<SurfaceRec*>(wl_resource_get_user_data(surface));
    }
    int OutputIndex(wl_resource* output) {
        return static_cast<OutputRec*>(wl_resource_get_user_data(output))->index;
    }
    // Null for an id not given out and for a surface already destroyed, so a result can be sent
    // events at once. Ids start at 1, so 0 finds nothing.
    SurfaceRec* Find(int id) {
        for (auto& s : surfaces) {
            if (s->shown.id == id && s->shown.alive && s->resource)
                return s.get();
        }
        return nullptr;
    }
    // Sends the whole modifier state and layout, not a change, to the focused client's keyboards;
    // does nothing without a focus.
    void SendModifiers() {
        auto mask = [&](xkb_state_component c) { return xkb_state_serialize_mods(xkbState, c); };
        for (wl_resource* k : keyboards) {
            if (keyboardFocus &&
                wl_resource_get_client(k) == wl_resource_get_client(keyboardFocus->resource)) {
                wl_keyboard_send_modifiers(
                    k, Serial(), mask(XKB_STATE_MODS_DEPRESSED), mask(XKB_STATE_MODS_LATCHED),
                    mask(XKB_STATE_MODS_LOCKED),
                    xkb_state_serialize_layout(xkbState, XKB_STATE_LAYOUT_EFFECTIVE));
            }
        }
    }
    // Sends leave for the old surface before enter for the new one, on each keyboard of the client
    // concerned. A null `to` only takes the focus away.
    void FocusKeyboard(SurfaceRec* to) {
        if (to == keyboardFocus)
            return;
        // Left empty: the entered surface is told of no keys already held down.
        wl_array keys;
        wl_array_init(&keys);
        for (wl_resource* k : keyboards) {
            wl_client* client = wl_resource_get_client(k);
            if (keyboardFocus && keyboardFocus->resource &&
                client == wl_resource_get_client(keyboardFocus->resource))
                wl_keyboard_send_leave(k, Serial(), keyboardFocus->resource);
            if (to && client == wl_resource_get_client(to->resource))
                wl_keyboard_send_enter(k, Serial(), to->resource, &keys);
        }
        wl_array_release(&keys);
        // Must come before SendModifiers, which picks its receivers by this focus. The protocol
        // wants the modifiers after an enter, so a modifier held across a change of focus is known
        // to the new client.
        keyboardFocus = to;
        SendModifiers();
    }
    // The done event ends the group, and a client applies what came before it as one change. The
    // mode's refresh is in millihertz, so 60000 is 60 Hz.
    void SendOutput(wl_resource* resource, const OutputShape& shape) {
        wl_output_send_geometry(resource, 0, 0, 300, 200, WL_OUTPUT_SUBPIXEL_UNKNOWN, "test",
                                "output", WL_OUTPUT_TRANSFORM_NORMAL);
        wl_output_send_mode(resource, WL_OUTPUT_MODE_CURRENT, shape.width, shape.height, 60000);
        wl_output_send_scale(resource, shape.scale);
        wl_output_send_done(resource);
    }
    // An output's size in logical pixels: its device pixels over its fractional scale where
    // it has one, else over its integer scale.
    static std::pair<int, int> Logical(const OutputShape& o) {
        // The fractional scale counts in 120ths: 180 is 1.5, so 1920x1080 gives 1280x720.
        // Multiplying first matters, as 180 / 120 in integers would be 1.
        if (o.fractional > 0)
            return {o.width * 120 / o.fractional, o.height * 120 / o.fractional};
        // With an integer scale of 2, 1920x1080 gives 960x540.
        return {o.width / o.scale, o.height / o.scale};
    }
    // Tells the surface the fractional scale of the output it shows on, where it asked.
    void SendPreferredScale(SurfaceRec& rec, int output) {
        // `output` must be a valid index. An output without a fractional scale sends nothing, and
        // the client is left with the integer one.
        int fractional = outputs[output]->shape.fractional;
        if (rec.fractional && fractional > 0)
            wp_fractional_scale_v1_send_preferred_scale(rec.fractional, fractional);
    }
    void Commit(SurfaceRec& rec);
    void AddOutput(const OutputShape& shape);
};

using SurfaceRec = WaylandCompositor::State::SurfaceRec;

// The surface's buffer, as it was committed: its pixels are read at once and the buffer
// given back, so the client may reuse it.
void WaylandCompositor::State::Commit(SurfaceRec& rec) {
    // Applies whether or not a buffer came with this commit.
    rec.shown.bufferScale = rec.pendingScale;
    if (rec.pendingBuffer) {
        // Null for a buffer that is not shared memory; such a buffer leaves the picture alone and
        // is only given back.
        if (wl_shm_buffer* shm = wl_shm_buffer_get(rec.pendingBuffer)) {
            int width = wl_shm_buffer_get_width(shm), height = wl_shm_buffer_get_height(shm);
            int stride = wl_shm_buffer_get_stride(shm);
            w16::display::Picture& p = rec.shown.picture;
            // The picture has the buffer's own size in device pixels; the buffer scale and
            // viewport are recorded beside it, not applied.
            p.width = width;
            p.height = height;
            p.pixels.resize(static_cast<std::size_t>(width) * height);
            // The pool is memory shared with the client, which could shrink its file during the
            // copy. Between begin and end libwayland catches the resulting bus error instead of
            // letting it end the test.
            wl_shm_buffer_begin_access(shm);
            auto* data = static_cast<const uint8_t*>(wl_shm_buffer_get_data(shm));
            for (int y = 0; y < height; ++y) {
                // Copies row by row because the stride may exceed the width: rows of 100 pixels
                // take 400 bytes here even if the client puts them 512 bytes apart.
                std::memcpy(p.pixels.data() + static_cast<std::size_t>(y) * width,
                            data + static_cast<std::size_t>(y) * stride, width * 4u);
            }
            wl_shm_buffer_end_access(shm);
            // Clears the top byte, which is alpha or undefined depending on the format, so that
            // pictures compare as 0x00RRGGBB.
            for (uint32_t& px : p.pixels) px &= 0xFFFFFF;
        }
        // A lock surface's buffer that arrives in any state other than Locked clears the flag, and
        // nothing here sets it again. This is how a test sees that a locker drew before it was
        // told the session was locked.
        if (rec.shown.role == Role::Lock && lockState != LockState::Locked)
            rec.shown.lockedBeforeFirstBuffer = false;
        wl_buffer_send_release(rec.pendingBuffer);
        // Without this the next commit, if it attaches nothing, would read and release the same
        // buffer again.
        rec.pendingBuffer = nullptr;
    }
    // Answered at once rather than at a refresh, so a client that draws on frame callbacks is not
    // slowed down. A callback fires once, so its resource is destroyed after the done event.
    for (wl_resource* frame : rec.frames) {
        wl_callback_send_done(frame, 0);
        wl_resource_destroy(frame);
    }
    // The pointers are stale now; the next commit or SurfaceGone would destroy them a second time.
    rec.frames.clear();
    // A toplevel's first commit asks for its first configure.
    if (rec.toplevel && !rec.configured) {
        rec.configured = true;
        wl_array states;
        wl_array_init(&states);
        // Zero by zero leaves the size to the client, which is what a toplevel that is not
        // fullscreen gets.
        int width = 0, height = 0;
        // Goes ahead of the configure so the client knows its scale before it draws its first
        // buffer. A negative output, meaning none chosen, counts as output 0.
        SendPreferredScale(rec, std::max(rec.shown.output, 0));
        if (rec.shown.fullscreen && rec.shown.output >= 0) {
            // Fullscreen on a 2560x1440 output with fractional scale 160 is configured as
            // 1920x1080, as 2560 * 120 / 160 is 1920.
            std::tie(width, height) = Logical(outputs[rec.shown.output]->shape);
            *static_cast<uint32_t*>(wl_array_add(&states, sizeof(uint32_t))) =
                XDG_TOPLEVEL_STATE_FULLSCREEN;
        }
        // The order is the protocol's: the toplevel's configure carries size and states, and the
        // xdg_surface's configure with its serial then closes the group for the client to apply.
        xdg_toplevel_send_configure(rec.toplevel, width, height, &states);
        wl_array_release(&states);
        xdg_surface_send_configure(rec.xdgSurface, Serial());
    }
}

namespace {

using State = WaylandCompositor::State;

// Regions are accepted and forgotten, since opaque and input regions have no effect on this
// compositor.
const struct wl_region_interface kRegion {
    .destroy = DestroyResource,
    .add = [](wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {},
    .subtract = [](wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {},
};

// Attach, frame and scale are only noted and take effect in Commit. Damage is ignored, as a commit
// copies the whole buffer anyway.
const struct wl_surface_interface kSurface {
    .destroy = DestroyResource,
    .attach =
        [](wl_client*, wl_resource* surface, wl_resource* buffer, int32_t, int32_t) {
            // Attaching again before a commit replaces the buffer, so only the last one is read.
            // The offset is not recorded.
            static_cast<SurfaceRec*>(wl_resource_get_user_data(surface))->pendingBuffer = buffer;
        },
    .damage = [](wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {},
    .frame =
        [](wl_client* client, wl_resource* surface, uint32_t id) {
            auto* rec = static_cast<SurfaceRec*>(wl_resource_get_user_data(surface));
            // Needs no handler table: a wl_callback has no requests, only its done event.
            rec->frames.push_back(wl_resource_create(client, &wl_callback_interface, 1, id));
        },
    .set_opaque_region = [](wl_client*, wl_resource*, wl_resource*) {},
    .set_input_region = [](wl_client*, wl_resource*, wl_resource*) {},
    .commit =
        [](wl_client*, wl_resource* surface) {
            auto* rec = static_cast<SurfaceRec*>(wl_resource_get_user_data(surface));
            rec->state->Commit(*rec);
        },
    .set_buffer_transform = [](wl_client*, wl_resource*, int32_t) {},
    .set_buffer_scale =
        [](wl_client*, wl_resource* surface, int32_t scale) {
            static_cast<SurfaceRec*>(wl_resource_get_user_data(surface))->pendingScale = scale;
        },
    .damage_buffer = [](wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {},
    .offset = nullptr,
};

// Runs when the client destroys the surface and also when its connection ends. It detaches the
// record from the live objects but keeps it, so a test can still read the last picture, title and
// role with `alive` false.
void SurfaceGone(wl_resource* surface) {
    auto* rec = static_cast<SurfaceRec*>(wl_resource_get_user_data(surface));
    State& state = *rec->state;
    rec->shown.alive = false;
    rec->resource = nullptr;
    // These were asked for after the last commit and would otherwise wait for one that cannot
    // come.
    for (wl_resource* frame : rec->frames) wl_resource_destroy(frame);
    rec->frames.clear();
    if (state.keyboardFocus == rec)
        state.keyboardFocus = nullptr;
    if (state.pointerFocus == rec)
        state.pointerFocus = nullptr;
}

const struct wl_compositor_interface kCompositor {
    .create_surface =
        [](wl_client* client, wl_resource* compositor, uint32_t id) {
            State& state = *static_cast<State*>(wl_resource_get_user_data(compositor));
            auto rec = std::make_unique<SurfaceRec>();
            rec->state = &state;
            // Numbers surfaces from 1 in order of creation. Records are not removed, so an id is
            // not reused, and 0 is free to mean no surface.
            rec->shown.id = static_cast<int>(state.surfaces.size()) + 1;
            rec->resource = wl_resource_create(client, &wl_surface_interface,
                                               wl_resource_get_version(compositor), id);
            // The raw pointer stays valid after the move below, since only ownership passes to the
            // vector and the record stays where it is on the heap.
            wl_resource_set_implementation(rec->resource, &kSurface, rec.get(), SurfaceGone);
            state.surfaces.push_back(std::move(rec));
        },
    .create_region = [](wl_client* client, wl_resource* compositor, uint32_t id) {
        wl_resource* region = wl_resource_create(client, &wl_region_interface, 1, id);
        wl_resource_set_implementation(region, &kRegion, nullptr, nullptr);
    },
};

const struct wl_keyboard_interface kKeyboard { .release = DestroyResource };
// The cursor picture is not recorded. The surface used for it still appears among the surfaces, as
// any wl_surface does.
const struct wl_pointer_interface kPointer {
    .set_cursor = [](wl_client*, wl_resource*, uint32_t, wl_resource*, int32_t, int32_t) {},
    .release = DestroyResource,
};

template <typename T>
void Forget(std::vector<T*>& list, T* item) {
    // Called from the resources' destroy handlers, so the loops that send events do not meet a
    // destroyed one.
    std::erase(list, item);
}

const struct wl_seat_interface kSeat {
    .get_pointer =
        [](wl_client* client, wl_resource* seat, uint32_t id) {
            State& state = *static_cast<State*>(wl_resource_get_user_data(seat));
            wl_resource* pointer = wl_resource_create(client, &wl_pointer_interface,
                                                      wl_resource_get_version(seat), id);
            // The state is the user data so that the destroy handler can reach the list to leave.
            wl_resource_set_implementation(pointer, &kPointer, &state, [](wl_resource* r) {
                Forget(static_cast<State*>(wl_resource_get_user_data(r))->pointers, r);
            });
            state.pointers.push_back(pointer);
        },
    .get_keyboard =
        [](wl_client* client, wl_resource* seat, uint32_t id) {
            State& state = *static_cast<State*>(wl_resource_get_user_data(seat));
            wl_resource* keyboard = wl_resource_create(client, &wl_keyboard_interface,
                                                       wl_resource_get_version(seat), id);
            wl_resource_set_implementation(keyboard, &kKeyboard, &state, [](wl_resource* r) {
                Forget(static_cast<State*>(wl_resource_get_user_data(r))->keyboards, r);
            });
            // Joins the list without an enter event: a keyboard made after its client's surface
            // got the focus learns of that only at the next change of focus.
            state.keyboards.push_back(keyboard);
            // The keymap goes as a sealed file of its text and the terminating NUL.
            int fd = memfd_create("keymap", MFD_CLOEXEC);
            // The NUL counts in the size, as the client maps the file and reads the keymap as a C
            // string.
            std::size_t size = state.keymap.size() + 1;
            // Sent only after the whole text was written; a failed or short write sends no keymap
            // rather than part of one.
            if (fd >= 0 && write(fd, state.keymap.c_str(), size) == static_cast<ssize_t>(size)) {
                wl_keyboard_send_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                        static_cast<uint32_t>(size));
            }
            // The send has queued its own duplicate of the descriptor, so this one can be closed
            // before the event is flushed.
            if (fd >= 0)
                close(fd);
            // The event exists from version 4 on, so an older client must not get it. It asks for
            // 25 repeats a second after 600 ms; the repeating is the client's work.
            if (wl_resource_get_version(seat) >= 4)
                wl_keyboard_send_repeat_info(keyboard, 25, 600);
        },
    .get_touch = [](wl_client*, wl_resource*, uint32_t) {}, .release = DestroyResource,
};

// Title, app id, parent, moves and fullscreen are recorded for the test to read. Requests to
// resize, limit, maximise or minimise are accepted without effect or reply.
const struct xdg_toplevel_interface kToplevel {
    .destroy = DestroyResource,
    .set_parent =
        [](wl_client*, wl_resource* toplevel, wl_resource* parent) {
            auto* rec = static_cast<SurfaceRec*>(wl_resource_get_user_data(toplevel));
            auto* of =
                parent ? static_cast<SurfaceRec*>(wl_resource_get_user_data(parent)) : nullptr;
            // Stores the parent's id rather than a pointer, with 0 for none, so the copy handed to
            // a test stands by itself.
            rec->shown.parent = of ? of->shown.id : 0;
        },
    .set_title =
        [](wl_client*, wl_resource* toplevel, const char* title) {
            static_cast<SurfaceRec*>(wl_resource_get_user_data(toplevel))->shown.title = title;
        },
    .set_app_id =
        [](wl_client*, wl_resource* toplevel, const char* id) {
            static_cast<SurfaceRec*>(wl_resource_get_user_data(toplevel))->shown.appId = id;
        },
    .show_window_menu = [](wl_client*, wl_resource*, wl_resource*, uint32_t, int32_t, int32_t) {},
    .move =
        [](wl_client*, wl_resource* toplevel, wl_resource*, uint32_t) {
            // Only counts the request; the surface has no position that could change.
            ++static_cast<SurfaceRec*>(wl_resource_get_user_data(toplevel))->shown.moves;
        },
    .resize = [](wl_client*, wl_resource*, wl_resource*, uint32_t, uint32_t) {},
    .set_max_size = [](wl_client*, wl_resource*, int32_t, int32_t) {},
    .set_min_size = [](wl_client*, wl_resource*, int32_t, int32_t) {},
    .set_maximized = [](wl_client*, wl_resource*) {},
    .unset_maximized = [](wl_client*, wl_resource*) {},
    .set_fullscreen =
        [](wl_client*, wl_resource* toplevel, wl_resource* output) {
            auto* rec = static_cast<SurfaceRec*>(wl_resource_get_user_data(toplevel));
            // Shapes the toplevel's one configure, so it must come before the first commit to
            // decide the size; later it is only recorded.
            rec->shown.fullscreen = true;
            // A client that leaves the choice of output to the compositor gets output 0.
            rec->shown.output = output ? rec->state->OutputIndex(output) : 0;
        },
    .unset_fullscreen = [](wl_client*, wl_resource*) {},
    .set_minimized = [](wl_client*, wl_resource*) {},
};

const struct xdg_surface_interface kXdgSurface {
    .destroy = DestroyResource,
    .get_toplevel =
        [](wl_client* client, wl_resource* xdgSurface, uint32_t id) {
            auto* rec = static_cast<SurfaceRec*>(wl_resource_get_user_data(xdgSurface));
            rec->toplevel = wl_resource_create(client, &xdg_toplevel_interface,
                                               wl_resource_get_version(xdgSurface), id);
            wl_resource_set_implementation(rec->toplevel, &kToplevel, rec, [](wl_resource* r) {
                auto* rec = static_cast<SurfaceRec*>(wl_resource_get_user_data(r));
                // Lets Commit see that the toplevel is gone, so it does not send a configure to
                // it.
                rec->toplevel = nullptr;
            });
            // Stays after the toplevel is destroyed; Focus therefore also checks that the surface
            // is alive.
            rec->shown.role = Role::Toplevel;
        },
    .get_popup = [](wl_client*, wl_resource*, uint32_t, wl_resource*, wl_resource*) {},
    .set_window_geometry = [](wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {},
    .ack_configure = [](wl_client*, wl_resource*, uint32_t) {},
};

// The compositor sends no pings, so the pong handler has nothing to do. Positioners serve popups,
// which are not offered here.
const struct xdg_wm_base_interface kWmBase {
    .destroy = DestroyResource, .create_positioner = [](wl_client*, wl_resource*, uint32_t) {},
    .get_xdg_surface =
        [](wl_client* client, wl_resource* base, uint32_t id, wl_resource* surface) {
            auto* rec = static_cast<SurfaceRec*>(wl_resource_get_user_data(surface));
            rec->xdgSurface = wl_resource_create(client, &xdg_surface_interface,
                                                 wl_resource_get_version(base), id);
            wl_resource_set_implementation(rec->xdgSurface, &kXdgSurface, rec, [](wl_resource* r) {
                static_cast<SurfaceRec*>(wl_resource_get_user_data(r))->xdgSurface = nullptr;
            });
        },
    .pong = [](wl_client*, wl_resource*, uint32_t) {},
};

const struct zxdg_toplevel_decoration_v1_interface kDecoration {
    .destroy = DestroyResource,
    .set_mode =
        [](wl_client*, wl_resource* decoration, uint32_t mode) {
            auto* rec = static_cast<SurfaceRec*>(wl_resource_get_user_data(decoration));
            // Any other mode makes this false, so it tells what the client asked for last.
            rec->shown.clientSideDecoration = mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE;
            // Grants whichever mode was asked for, so a client that waits for the answer goes on.
            zxdg_toplevel_decoration_v1_send_configure(decoration, mode);
        },
    .unset_mode = [](wl_client*, wl_resource*) {},
};

const struct zxdg_decoration_manager_v1_interface kDecorationManager {
    .destroy = DestroyResource,
    .get_toplevel_decoration = [](wl_client* client, wl_resource*, uint32_t id,
                                  wl_resource* toplevel) {
        wl_resource* decoration =
            wl_resource_create(client, &zxdg_toplevel_decoration_v1_interface, 1, id);
        // Passes on the toplevel's user data, its SurfaceRec, so a mode set on the decoration
        // lands in the surface's record.
        wl_resource_set_implementation(decoration, &kDecoration,
                                       wl_resource_get_user_data(toplevel), nullptr);
    },
};

const struct ext_session_lock_surface_v1_interface kLockSurface {
    .destroy = DestroyResource, .ack_configure = [](wl_client*, wl_resource*, uint32_t) {},
};

const struct ext_session_lock_v1_interface kLock {
    .destroy = DestroyResource,
    .get_lock_surface =
        [](wl_client* client, wl_resource* lock, uint32_t id, wl_resource* surface,
           wl_resource* output) {
            auto* rec = static_cast<SurfaceRec*>(wl_resource_get_user_data(surface));
            State& state = *rec->state;
            rec->shown.role = Role::Lock;
            rec->shown.output = state.OutputIndex(output);
            wl_resource* lockSurface =
                wl_resource_create(client, &ext_session_lock_surface_v1_interface, 1, id);
            wl_resource_set_implementation(lockSurface, &kLockSurface, rec, nullptr);
            // Configured at once, where a toplevel waits for its first commit. The size is in
            // logical pixels: 3840x2160 at scale 2 is sent as 1920x1080.
            auto [width, height] = State::Logical(state.outputs[rec->shown.output]->shape);
            // Before the configure, so that the client knows the scale when it draws for that
            // size.
            state.SendPreferredScale(*rec, rec->shown.output);
            ext_session_lock_surface_v1_send_configure(lockSurface, state.Serial(), width, height);
        },
    .unlock_and_destroy = [](wl_client*, wl_resource* lock) {
        State& state = *static_cast<State*>(wl_resource_get_user_data(lock));
        // Reached only by the client's explicit unlock, which sets it apart from a lock whose
        // client merely went away.
        state.lockState = LockState::Unlocked;
        // Cleared first, so the resource's destroy handler finds nothing left to do for it.
        state.lock = nullptr;
        wl_resource_destroy(lock);
    },
};

// Settles one lock request by the current `refuseLocks`. A refused lock is not kept in `lock`, and
// its resource remains until the client destroys it.
void AnswerLock(State& state, wl_resource* lock) {
    if (state.refuseLocks) {
        state.lockState = LockState::Refused;
        ext_session_lock_v1_send_finished(lock);
        return;
    }
    state.lock = lock;
    state.lockState = LockState::Locked;
    ext_session_lock_v1_send_locked(lock);
}

const struct ext_session_lock_manager_v1_interface kLockManager {
    .destroy = DestroyResource, .lock = [](wl_client* client, wl_resource* manager, uint32_t id) {
        State& state = *static_cast<State*>(wl_resource_get_user_data(manager));
        wl_resource* lock = wl_resource_create(client, &ext_session_lock_v1_interface, 1, id);
        // A locker that dies leaves the session locked: the lock's going changes nothing.
        wl_resource_set_implementation(lock, &kLock, &state, [](wl_resource* r) {
            State& state = *static_cast<State*>(wl_resource_get_user_data(r));
            // A client may give up while its request is held; AnswerLocks would otherwise answer a
            // destroyed resource.
            std::erase(state.heldLocks, r);
            if (state.lock == r)
                state.lock = nullptr;
        });
        // A held lock gets neither locked nor finished, and `lockState` stays as it was until
        // AnswerLocks.
        if (state.holdLocks)
            state.heldLocks.push_back(lock);
        else
            AnswerLock(state, lock);
    },
};

const struct wp_viewport_interface kViewport {
    .destroy = DestroyResource,
    .set_source = [](wl_client*, wl_resource*, wl_fixed_t, wl_fixed_t, wl_fixed_t, wl_fixed_t) {},
    .set_destination = [](wl_client*, wl_resource* viewport, int32_t width, int32_t height) {
        auto* rec = static_cast<SurfaceRec*>(wl_resource_get_user_data(viewport));
        // A client unsets the destination with -1 by -1, which is recorded as 0 by 0, the same as
        // no viewport size.
        rec->shown.viewportWidth = std::max(width, 0);
        rec->shown.viewportHeight = std::max(height, 0);
    },
};

const struct wp_viewporter_interface kViewporter {
    .destroy = DestroyResource,
    .get_viewport = [](wl_client* client, wl_resource*, uint32_t id, wl_resource* surface) {
        wl_resource* viewport = wl_resource_create(client, &wp_viewport_interface, 1, id);
        wl_resource_set_implementation(viewport, &kViewport, wl_resource_get_user_data(surface),
                                       nullptr);
    },
};

const struct wp_fractional_scale_v1_interface kFractionalScale { .destroy = DestroyResource, };

const struct wp_fractional_scale_manager_v1_interface kFractionalScaleManager {
    .destroy = DestroyResource,
    .get_fractional_scale = [](wl_client* client, wl_resource*, uint32_t id, wl_resource* surface) {
        auto* rec = static_cast<SurfaceRec*>(wl_resource_get_user_data(surface));
        // Only notes that the client wants the scale. It is sent with the first configure, so the
        // object must exist before that.
        rec->fractional = wl_resource_create(client, &wp_fractional_scale_v1_interface, 1, id);
        wl_resource_set_implementation(rec->fractional, &kFractionalScale, rec, [](wl_resource* r) {
            static_cast<SurfaceRec*>(wl_resource_get_user_data(r))->fractional = nullptr;
        });
    },
};

// For globals that have nothing to say when bound. The seat and the outputs bind by hand because
// they send events at once. The interface must fit the handler table, as libwayland takes the
// table as an untyped pointer.
template <typename Interface>
void BindGlobal(wl_client* client, void* data, uint32_t version, uint32_t id,
                const wl_interface& interface, const Interface& implementation) {
    wl_resource* resource = wl_resource_create(client, &interface, version, id);
    wl_resource_set_implementation(resource, &implementation, data, nullptr);
}

}  // namespace

void WaylandCompositor::State::AddOutput(const OutputShape& shape) {
    outputs.push_back(
        std::make_unique<OutputRec>(OutputRec{this, static_cast<int>(outputs.size()), shape}));
    outputs.back()->global = wl_global_create(
        display, &wl_output_interface, 3, outputs.back().get(),
        [](wl_client* client, void* data, uint32_t version, uint32_t id) {
            auto* output = static_cast<OutputRec*>(data);
            wl_resource* resource = wl_resource_create(client, &wl_output_interface, version, id);
            wl_resource_set_implementation(resource, nullptr, output, [](wl_resource* r) {
                auto* output = static_cast<OutputRec*>(wl_resource_get_user_data(r));
                Forget(output->state->outputResources, r);
            });
            output->state->outputResources.push_back(resource);
            // Every bind gets the full description, as a client cannot ask for it.
            output->state->SendOutput(resource, output->shape);
        });
}

// The order matters: the directory and the socket come first, then the globals, and the thread
// last, so no client is served before all of them exist. A failure to make the socket leaves no
// thread, so `running` is false and Run does nothing.
WaylandCompositor::WaylandCompositor(Options options) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.options = std::move(options);
    s.display = wl_display_create();
    s.loop = wl_display_get_event_loop(s.display);
    // Open to the owner alone, as the XDG specification asks of a runtime directory.
    chmod(s.runtime.path().c_str(), 0700);
    // Must come before the socket is added, since libwayland puts it in this directory. It changes
    // the whole test process, so a client started from it looks here too.
    setenv("XDG_RUNTIME_DIR", s.runtime.path().c_str(), 1);
    const char* socket = wl_display_add_socket_auto(s.display);
    if (!socket)
        return;
    s.socket = socket;
    wl_display_init_shm(s.display);

    s.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_rule_names names{"evdev", "pc105", s.options.layout.c_str(), "", ""};
    // The layout comes from the options. If it does not compile, there is neither a keymap text
    // nor a key state, and Key then tracks no modifiers.
    s.xkbKeymap = xkb_keymap_new_from_names(s.xkb, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (s.xkbKeymap) {
        char* text = xkb_keymap_get_as_string(s.xkbKeymap, XKB_KEYMAP_FORMAT_TEXT_V1);
        // Copies the text, so the C string that xkbcommon allocated can be freed.
        s.keymap = text;
        free(text);
        s.xkbState = xkb_state_new(s.xkbKeymap);
    }

    // Version 4 is deliberate for the table above: wl_surface.offset came with version 5, and its
    // handler is null, so raising the number needs a handler first.
    wl_global_create(s.display, &wl_compositor_interface, 4, &s,
                     [](wl_client* c, void* d, uint32_t v, uint32_t id) {
                         BindGlobal(c, d, v, id, wl_compositor_interface, kCompositor);
                     });
    wl_global_create(s.display, &xdg_wm_base_interface, 2, &s,
                     [](wl_client* c, void* d, uint32_t v, uint32_t id) {
                         BindGlobal(c, d, v, id, xdg_wm_base_interface, kWmBase);
                     });
    wl_global_create(s.display, &zxdg_decoration_manager_v1_interface, 1, &s,
                     [](wl_client* c, void* d, uint32_t v, uint32_t id) {
                         BindGlobal(c, d, v, id, zxdg_decoration_manager_v1_interface,
                                    kDecorationManager);
                     });
    wl_global_create(s.display, &wl_seat_interface, 5, &s,
                     [](wl_client* c, void* d, uint32_t v, uint32_t id) {
                         wl_resource* seat = wl_resource_create(c, &wl_seat_interface, v, id);
                         wl_resource_set_implementation(seat, &kSeat, d, nullptr);
                         // Touch is not announced, so clients have no cause to call get_touch,
                         // whose handler makes no object.
                         wl_seat_send_capabilities(
                             seat, WL_SEAT_CAPABILITY_KEYBOARD | WL_SEAT_CAPABILITY_POINTER);
                     });
    wl_global_create(s.display, &wp_viewporter_interface, 1, &s,
                     [](wl_client* c, void* d, uint32_t v, uint32_t id) {
                         BindGlobal(c, d, v, id, wp_viewporter_interface, kViewporter);
                     });
    wl_global_create(s.display, &wp_fractional_scale_manager_v1_interface, 1, &s,
                     [](wl_client* c, void* d, uint32_t v, uint32_t id) {
                         BindGlobal(c, d, v, id, wp_fractional_scale_manager_v1_interface,
                                    kFractionalScaleManager);
                     });
    // Without the option the global is absent, as on a compositor that does not know the protocol.
    if (s.options.offerLock) {
        wl_global_create(s.display, &ext_session_lock_manager_v1_interface, 1, &s,
                         [](wl_client* c, void* d, uint32_t v, uint32_t id) {
                             BindGlobal(c, d, v, id, ext_session_lock_manager_v1_interface,
                                        kLockManager);
                         });
    }
    for (const OutputShape& output : s.options.outputs) s.AddOutput(output);

    s.clientCreated.notify = [](wl_listener* listener, void* data) {
        State* state = wl_container_of(listener, state, clientCreated);
        auto* client = static_cast<wl_client*>(data);
        state->clients.push_back(client);
        // One per client, allocated by itself because libwayland links the listener into a list by
        // its address. It deletes itself when the client goes.
        struct Gone {
            wl_listener listener;
            State* state;
        };
        auto* gone = new Gone{{}, state};
        gone->listener.notify = [](wl_listener* l, void* data) {
            Gone* gone = wl_container_of(l, gone, listener);
            // Keeps `clients` to live connections, which DropClients relies on.
            std::erase(gone->state->clients, static_cast<wl_client*>(data));
            // Unlinks the listener before its memory is freed on the next line.
            wl_list_remove(&l->link);
            delete gone;
        };
        wl_client_add_destroy_listener(client, &gone->listener);
    };
    wl_display_add_client_created_listener(s.display, &s.clientCreated);

    s.wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    s.wake = wl_event_loop_add_fd(
        s.loop, s.wakeFd, WL_EVENT_READABLE,
        [](int fd, uint32_t, void* data) {
            // One read takes the whole count and resets it, so several writes may end in one wake;
            // the work list, not the count, says what is to be done.
            uint64_t count;
            (void)!read(fd, &count, sizeof count);
            State& state = *static_cast<State*>(data);
            std::vector<std::function<void()>> work;
            {
                std::lock_guard guard(state.mutex);
                // Takes the list under the lock but runs it after the lock is released. Work
                // queued meanwhile lands in the emptied list and has its own wake.
                work.swap(state.work);
            }
            for (auto& w : work) w();
            return 0;
        },
        &s);
    s.thread = std::thread([&s] {
        while (!s.quit) {
            // Sends out what the last round queued before the loop blocks; otherwise a client
            // would wait for events still sitting in the buffer.
            wl_display_flush_clients(s.display);
            // Blocks without a timeout, so only a client or a write to the wake descriptor gets it
            // to look at `quit` again.
            wl_event_loop_dispatch(s.loop, -1);
        }
        wl_display_flush_clients(s.display);
    });
}

WaylandCompositor::~WaylandCompositor() {
    State& s = *state_;
    if (s.thread.joinable()) {
        // Going through Run does two things: it sets the flag on the loop's thread and wakes the
        // dispatch that would otherwise block for good.
        Run([](State& state) { state.quit = true; });
        s.thread.join();
    }
    // After the join nothing else uses the loop. The source goes while its loop and its descriptor
    // still exist.
    if (s.wake)
        wl_event_source_remove(s.wake);
    if (s.display) {
        // Clients go first, and the destroy handlers of their resources run now, using the State
        // that is still whole.
        wl_display_destroy_clients(s.display);
        wl_display_destroy(s.display);
    }
    if (s.wakeFd >= 0)
        close(s.wakeFd);
    // These accept null, which is what they get when the constructor returned early or the keymap
    // did not compile.
    xkb_state_unref(s.xkbState);
    xkb_keymap_unref(s.xkbKeymap);
    xkb_context_unref(s.xkb);
}

// Runs `work` on the loop's thread and returns when it is done, so a caller may capture its locals
// by reference and read the results afterwards. It must not be called from the loop's thread,
// which would wait for itself. Without a thread the work is dropped.
void WaylandCompositor::Run(const std::function<void(State&)>& work) const {
    State& s = *state_;
    if (!s.thread.joinable())
        return;
    std::promise<void> done;
    {
        std::lock_guard guard(s.mutex);
        // Capturing by reference is enough because this call does not return before the closure
        // has finished.
        s.work.push_back([&] {
            work(s);
            done.set_value();
        });
    }
    uint64_t one = 1;
    (void)!write(s.wakeFd, &one, sizeof one);
    done.get_future().wait();
}

bool WaylandCompositor::running() const {
    return state_->thread.joinable();
}
const std::string& WaylandCompositor::runtimeDir() const {
    return state_->runtime.path();
}
const std::string& WaylandCompositor::socket() const {
    return state_->socket;
}

void WaylandCompositor::HoldLocks(bool hold) {
    Run([&](State& s) { s.holdLocks = hold; });
}
void WaylandCompositor::RefuseLocks(bool refuse) {
    Run([&](State& s) { s.refuseLocks = refuse; });
}
void WaylandCompositor::AnswerLocks() {
    Run([](State& s) {
        // Empties the list before answering, so each held lock is answered once, by the
        // `refuseLocks` in force now rather than when it was asked for.
        for (wl_resource* lock : std::exchange(s.heldLocks, {})) AnswerLock(s, lock);
    });
}
std::size_t WaylandCompositor::LocksWaiting() const {
    std::size_t waiting = 0;
    Run([&](State& s) { waiting = s.heldLocks.size(); });
    return waiting;
}

WaylandCompositor::LockState WaylandCompositor::lockState() const {
    LockState state;
    Run([&](State& s) { state = s.lockState; });
    return state;
}

void WaylandCompositor::AddOutput(OutputShape output) {
    // Connected clients are told of the new global, as when a monitor is plugged in; it takes the
    // next index.
    Run([&](State& s) { s.AddOutput(output); });
}

void WaylandCompositor::DropClients() {
    Run([](State& s) {
        // Walks a copy, because destroying a client runs its listener, which erases it from
        // `s.clients`. The clients see their connection end while the compositor runs on.
        for (wl_client* client : std::vector(s.clients)) wl_client_destroy(client);
    });
}

void WaylandCompositor::Focus(int id) {
    Run([&](State& s) {
        // An id that finds no live surface falls through to the newest live toplevel below. With
        // toplevels 1 and 2 and lock surface 3, Focus(1) gives 1, Focus(9) gives 2 and Focus(0)
        // gives 3.
        SurfaceRec* to = id ? s.Find(id) : nullptr;
        for (auto it = s.surfaces.rbegin(); !to && it != s.surfaces.rend(); ++it) {
            SurfaceRec* rec = it->get();
            if (rec->shown.alive && rec->resource && rec->shown.role == Role::Toplevel)
                to = rec;
        }
        // Applies only to id 0: the oldest live lock surface wins over any toplevel, as a locked
        // session gives its keys to the locker.
        for (auto& rec : s.surfaces) {
            if (!id && rec->shown.alive && rec->resource && rec->shown.role == Role::Lock) {
                to = rec.get();
                break;
            }
        }
        s.FocusKeyboard(to);
    });
}

void WaylandCompositor::Key(uint32_t evdevKey, bool down) {
    Run([&](State& s) {
        for (wl_resource* k : s.keyboards) {
            if (s.keyboardFocus && s.keyboardFocus->resource &&
                wl_resource_get_client(k) == wl_resource_get_client(s.keyboardFocus->resource)) {
                wl_keyboard_send_key(
                    k, s.Serial(), 0, evdevKey,
                    down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
            }
        }
        // Tracked even when no surface has the focus, so a modifier pressed then is reported to
        // the next one focused.
        if (s.xkbState) {
            // XKB keycodes are evdev codes plus 8, so KEY_A, 30, is looked up as 38; the key event
            // above carries the plain evdev code.
            xkb_state_update_key(s.xkbState, evdevKey + 8, down ? XKB_KEY_DOWN : XKB_KEY_UP);
            s.SendModifiers();
        }
    });
}

void WaylandCompositor::Press(uint32_t evdevKey) {
    Key(evdevKey, true);
    Key(evdevKey, false);
}

void WaylandCompositor::Point(int id, double x, double y) {
    Run([&](State& s) {
        // An id without a live surface gives null, which makes the pointer leave the old surface
        // and enter none.
        SurfaceRec* to = s.Find(id);
        for (wl_resource* p : s.pointers) {
            wl_client* client = wl_resource_get_client(p);
            // A change of surface sends leave and then enter, which already carries the position;
            // motion is sent only within the same surface.
            if (s.pointerFocus != to) {
                if (s.pointerFocus && s.pointerFocus->resource &&
                    client == wl_resource_get_client(s.pointerFocus->resource))
                    wl_pointer_send_leave(p, s.Serial(), s.pointerFocus->resource);
                if (to && client == wl_resource_get_client(to->resource))
                    wl_pointer_send_enter(p, s.Serial(), to->resource, wl_fixed_from_double(x),
                                          wl_fixed_from_double(y));
            } else if (to && client == wl_resource_get_client(to->resource)) {
                wl_pointer_send_motion(p, 0, wl_fixed_from_double(x), wl_fixed_from_double(y));
            }
            // From version 5 on a client may hold events back until a frame closes the group;
            // older ones do not know the event.
            if (wl_resource_get_version(p) >= 5)
                wl_pointer_send_frame(p);
        }
        // Set only after the loop, since each pointer is compared with the old focus.
        s.pointerFocus = to;
    });
}

void WaylandCompositor::Button(uint32_t button, bool down) {
    Run([&](State& s) {
        for (wl_resource* p : s.pointers) {
            // Goes to the surface last entered by Point; without one the button is dropped.
            if (s.pointerFocus && s.pointerFocus->resource &&
                wl_resource_get_client(p) == wl_resource_get_client(s.pointerFocus->resource)) {
                wl_pointer_send_button(
                    p, s.Serial(), 0, button,
                    down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
                if (wl_resource_get_version(p) >= 5)
                    wl_pointer_send_frame(p);
            }
        }
    });
}

std::vector<WaylandCompositor::SurfaceState> WaylandCompositor::Surfaces() const {
    std::vector<SurfaceState> all;
    Run([&](State& s) {
        // Copies each record with its picture, destroyed surfaces included, so the result does not
        // change as the client goes on.
        for (auto& rec : s.surfaces) all.push_back(rec->shown);
    });
    return all;
}

std::optional<WaylandCompositor::SurfaceState> WaylandCompositor::Surface(int id) const {
    // A destroyed surface is still found, with `alive` false; the result is empty only for an id
    // that was not given out. Each call copies all the surfaces' pictures to return one.
    for (SurfaceState& surface : Surfaces()) {
        if (surface.id == id)
            return surface;
    }
    return std::nullopt;
}

}  // namespace w16test
