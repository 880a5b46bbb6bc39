// The Wayland driver's seats as the platform's input: the keyboard through its keymap, the
// pointer in screen coordinates, its buttons, the cursor, and a caption's move.
#include <linux/input-event-codes.h>
#include <unistd.h>
#include <wayland-client.h>

#include <memory>
#include <optional>
#include <utility>

#include "display/wayland/wayland_driver_class.h"
#include "xdg-shell-client-protocol.h"

namespace w16::display {
namespace {

// The data of every listener here is the Seat that AddSeat made. seats_ holds it by unique_ptr, so
// its address stays valid until the seat is erased.
Seat& SeatOf(void* data) {
    return *static_cast<Seat*>(data);
}

// The keymap's descriptor belongs to the client once received, so the branch that does not hand it
// on must close it. The keys already held when the keyboard enters are ignored: they make no key
// events.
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
            // Not each key yields an event, hence the optional. The time given is the driver's own
            // clock, not the compositor's timestamp, which has an unspecified base.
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
            // Stored before PointerAt runs, because PointerAt may hide the cursor and the
            // compositor accepts that only with the serial of the latest enter.
            seat.enterSerial = serial;
            seat.driver->PointerAt(seat, surface, x, y, false);
        },
    .leave = [](void* data, wl_pointer*, uint32_t,
                wl_surface*) { SeatOf(data).pointerOn = nullptr; },
    .motion =
        [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
            // A motion event does not name its surface; it is the one last entered, which
            // pointerOn remembers.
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

}  // namespace

// The devices go before the seat they came from. The Seat object itself is freed by whoever erases
// it from seats_.
void DestroySeat(Seat& seat) {
    if (seat.keyboard)
        wl_keyboard_destroy(seat.keyboard);
    if (seat.pointer)
        wl_pointer_destroy(seat.pointer);
    wl_seat_destroy(seat.seat);
}

void WaylandDriver::AddSeat(uint32_t name, uint32_t version) {
    auto seat = std::make_unique<Seat>();
    seat->driver = this;
    seat->name = name;
    // Global lets in seats from version 4, so the version bound here is 4 or 5. The pointer's
    // frame and axis source events start at 5.
    seat->seat = Bind<wl_seat>(name, wl_seat_interface, version, 5);
    wl_seat_add_listener(seat->seat, &kSeatListener, seat.get());
    seats_.push_back(std::move(seat));
}

// Each event carries the full set of capabilities, not a change, so it is compared with what the
// seat already holds. A repeated set does nothing; a set without the keyboard bit drops the
// keyboard.
void WaylandDriver::SeatCapabilities(Seat& seat, uint32_t capabilities) {
    bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    if (keyboard && !seat.keyboard) {
        seat.keyboard = wl_seat_get_keyboard(seat.seat);
        wl_keyboard_add_listener(seat.keyboard, &kKeyboardListener, &seat);
    } else if (!keyboard && seat.keyboard) {
        wl_keyboard_destroy(seat.keyboard);
        seat.keyboard = nullptr;
        // A destroyed keyboard sends no leave event, so its key state is let go here, as the leave
        // handler would do. The same holds for pointerOn below.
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

// The pointer's arrival on a surface is no movement of the user's; a motion to where it
// already is, neither. On a black output it stays where it was on the screen.
void WaylandDriver::PointerAt(Seat& seat, wl_surface* surface, wl_fixed_t x, wl_fixed_t y,
                              bool moved) {
    // Set before the early return, so that later motions and MoveByWindowSystem know the surface
    // even when the position is not used.
    seat.pointerOn = surface;
    // A client's cursor does not carry over from one arrival to the next, so a hidden one must be
    // hidden again at each enter.
    if (!moved && seat.pointer && !cursorShown_)
        wl_pointer_set_cursor(seat.pointer, seat.enterSerial, nullptr, 0, 0);
    uint32_t window = 0;
    Surface* shown = SurfaceOf(surface, &window);
    std::optional<POINT> at =
        shown ? shown->ToScreen(wl_fixed_to_double(x), wl_fixed_to_double(y)) : std::nullopt;
    // Small movements within one screen pixel end here too, so the program is not sent the same
    // position twice in a row.
    if (!at || (at->x == pointer_.x && at->y == pointer_.y))
        return;
    pointer_ = *at;
    // An arrival still updates pointer_, so a click that follows without a motion carries the
    // right position.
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
    // Only a press may start a move, so a release must not overwrite the serial. Buttons other
    // than these three have already returned and leave it alone too.
    if (down)
        seat.pressSerial = serial;
    Queue(InputEvent{.kind = down ? InputKind::ButtonDown : InputKind::ButtonUp,
                     .button = which,
                     .position = pointer_});
}

// The keyboard coming to a window's toplevel is the window system activating it.
void WaylandDriver::KeyboardEnter(wl_surface* surface) {
    uint32_t window = 0;
    // Window 0 stands for the saver's screen, which is no window to activate.
    if (SurfaceOf(surface, &window) && window)
        Queue(InputEvent{.kind = InputKind::WindowActivated, .window = window});
}

// The compositor moves the toplevel from the press on its caption; the release ends its
// move there and never comes here, so it is given to USER at once.
bool WaylandDriver::MoveByWindowSystem(uint32_t id) {
    auto shown = toplevels_.find(id);
    if (saver_ || shown == toplevels_.end() || lost_)
        return false;
    // The move needs the seat that pressed along with its serial. With several seats, the first
    // whose pointer is on this toplevel is taken; if there is none, the caller gets false and
    // nothing is queued.
    for (auto& seat : seats_) {
        if (seat->pointer && seat->pointerOn == shown->second->wl()) {
            xdg_toplevel_move(shown->second->toplevel(), seat->seat, seat->pressSerial);
            // Sends the request now instead of at the next sleep, while the button is still likely
            // to be down.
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
    // Kept even when no pointer is on a surface: PointerAt reads it at the next arrival and hides
    // the cursor then.
    cursorShown_ = visible;
    if (visible)
        return;
    for (auto& seat : seats_) {
        if (seat->pointer && seat->pointerOn)
            wl_pointer_set_cursor(seat->pointer, seat->enterSerial, nullptr, 0, 0);
    }
}

}  // namespace w16::display
