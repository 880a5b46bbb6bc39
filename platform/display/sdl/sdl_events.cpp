// The SDL driver's events as the platform's input: keys and their text, the pointer in
// screen coordinates, and what the window system does to the driver's windows.
#include "display/sdl/sdl_driver_class.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "display/keys.h"
#include "display/sdl/sdl_keys.h"
#include "display/x11/x11.h"

namespace w16::display {
namespace {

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

}  // namespace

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

// A window gaining or losing the keyboard focus turns text input on or off.
void SdlDriver::NoteTextFocus(const SDL_WindowEvent& event) {
    if (event.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.event == SDL_WINDOWEVENT_FOCUS_LOST)
        FollowKeysWithTextInput();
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

// Through the global position, which works whether or not a window is mapped yet.
void SdlDriver::WarpCursor(POINT to) {
    if (windowLost_)
        return;
    pointer_ = to;
    SDL_WarpMouseGlobal(monitor_.x + to.x * monitor_.scale, monitor_.y + to.y * monitor_.scale);
}

}  // namespace w16::display
