// The display driver interface: the only door between the platform and a real or
// in-memory screen.
//
// A driver opens a screen of some size, presents the rectangles of the virtual screen
// that changed, waits for and delivers raw input (virtual-key codes with the characters
// they typed where the driver knows them, mouse positions in screen coordinates, buttons,
// close requests), and shows, hides or moves the cursor.
// Nothing outside platform/display knows which driver runs; nothing outside it includes
// SDL.
#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "wintypes.h"

namespace w16 {
struct Settings;
namespace kernel {
class Clock;
}
}  // namespace w16

namespace w16::display {

class Screen;

// Why an attempt gave nothing: the text a person is told.
struct Failure {
    std::string error;
};

// What an attempt gives: its value, or the Failure that says why there is none.
template <typename T>
class Result {
  public:
    template <std::convertible_to<T> U>
    Result(U&& value) : value_(std::forward<U>(value)) {}
    Result(Failure failure) : error_(std::move(failure.error)) {}

    bool ok() const { return value_.has_value(); }
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    const std::string& error() const { return error_; }

  private:
    std::optional<T> value_;
    std::string error_;
};

// A picture in the screen's pixel format (0x00RRGGBB), row after row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

struct ScreenRequest {
    SIZE size{0, 0};    // the screen wanted where the driver has no monitor; 0 x 0: the settings'
    std::string title;  // the program's title, for a window that shows its whole screen
    // The icon the window system shows for the window, where it shows one; its pixels are
    // 0xAARRGGBB, with alpha, unlike the screen's.
    std::optional<Picture> icon;
};

enum class InputKind {
    KeyDown,          // virtualKey pressed (repeats arrive as further KeyDowns), typing `text`
    KeyUp,            // virtualKey released
    Text,             // `text` typed with no key press of its own (an input method's result)
    MouseMove,        // the mouse is at position
    ButtonDown,       // button pressed at position
    ButtonUp,         // button released at position
    CloseRequest,     // the window system asks `window` (0: the active one) to close
    WindowMoved,      // the window system moved `window`: its frame's top-left is at position
    WindowActivated,  // the window system gave `window` the focus (the user clicked it)
    Terminate,        // the task must end now (SIGTERM)
};

enum class MouseButton { Left, Right, Middle };

// In typed text, a character that Windows-1252 lacks: USER refuses it with a beep.
inline constexpr char kUntypable = 0;

struct InputEvent {
    InputKind kind = InputKind::MouseMove;
    WORD virtualKey = 0;
    MouseButton button = MouseButton::Left;
    POINT position{};
    // The characters typed, in Windows-1252 (kUntypable for one the set lacks). For a
    // KeyDown: what the press typed on the user's layout and input method, empty when it
    // typed nothing printable (the key's control character, Enter's or Ctrl+C's, still
    // comes from the key); nullopt when the driver does not know, and USER's
    // TranslateMessage takes the US layout's character of the key.
    std::optional<std::string> text;
    // The top-level window a CloseRequest, WindowMoved or WindowActivated is about (its
    // TopLevelWindow::id); 0 where the driver shows one screen and no window of its own.
    uint32_t window = 0;
};

// A visible top-level window of the platform (a child of the desktop), as USER tells the
// driver of it. Outside a running saver the SDL driver shows each as a native window of the
// desktop; a top-most pop-up that covers the whole screen is a running saver's, which the
// driver shows full screen and keeps the keyboard and the mouse for. Drivers that show
// one screen (headless, hosted) need not look at them.
struct TopLevelWindow {
    uint32_t id = 0;       // the window's handle, never 0
    RECT rect{};           // where it stands on the screen, frame included
    std::string title;     // its caption, Windows-1252
    uint32_t owner = 0;    // the top-level window that owns it (a dialog's owner), or 0
    bool popup = false;    // WS_POPUP
    bool topmost = false;  // WS_EX_TOPMOST
};

class Driver {
  public:
    virtual ~Driver() = default;

    // Opens the screen: its size in pixels (the monitor's when full screen), or why it
    // could not be opened.
    virtual Result<SIZE> Open(const ScreenRequest& request) = 0;
    // The picture the screen starts with: the desktop under the program, where the driver
    // can get one. Called once, right after Open.
    virtual std::optional<Picture> Desktop() { return std::nullopt; }
    // Whether the driver reads the desktop only when the screen first needs it (through
    // ReadDesktop), as a saver shows it and a dialog never does; then Desktop is not asked.
    virtual bool ReadsDesktopLater() const { return false; }
    // Reads the desktop under the program into `into`, the screen's size row after row;
    // false where it cannot be had. Asked at most once, by a driver that reads it later.
    virtual bool ReadDesktop(std::span<uint32_t> into) { return false; }
    // Memory of the opened screen's size, row after row, that the driver presents from
    // and that already holds the screen's first picture (the desktop, unless the driver
    // reads it later): the screen lives in it from the start, and Desktop is not asked.
    // Null where the driver has none.
    virtual uint32_t* Framebuffer() { return nullptr; }
    // The Display gives the driver its screen once it exists, before the first Present:
    // the screen the driver shows (on an expose, a snapshot) from then on. It outlives the
    // driver, and the driver no longer touches it once it is gone. A driver that presents
    // from memory of its own may move the screen's pixels into it here (Screen::MoveInto).
    virtual void UseScreen(Screen& screen) = 0;
    // Shows the given rectangles of the screen.
    virtual void Present(const Screen& screen, std::span<const RECT> dirty) = 0;
    // Waits until input arrives (returned) or the platform clock reaches `deadline`
    // (Clock::Millis scale; none: no timer is due). Returns nullopt on time-out, and also
    // once the run has ended (see Ended). A deadline at or before now is a poll: it
    // returns input already there and lets no time pass. Call it with the real next
    // deadline when there is nothing to do, so that an idle program sleeps.
    virtual std::optional<InputEvent> Wait(std::optional<uint64_t> deadline) = 0;
    // The run has ended from outside and no input will ever come again: the headless
    // script is used up (status 124), or the task was asked to end (SIGTERM, status
    // 143). The task then ends with EndStatus(); whoever waits checks it after every Wait.
    virtual bool Ended() const { return terminateRequested(); }
    virtual int EndStatus() const {
        return terminateRequested() ? kTerminatedStatus : kScriptEndStatus;
    }

    // Asks the task to end: safe from any thread and from a signal watcher. From then on
    // every Wait returns a Terminate event at once, and Ended() is true.
    virtual void RequestTerminate() { terminate_ = true; }
    bool terminateRequested() const { return terminate_; }

    // Where the pointer is as far as the driver knows; right after Open, where it starts,
    // which is where USER's cursor starts too. Its arrival there is not a movement.
    virtual POINT Pointer() const { return POINT{0, 0}; }
    virtual void ShowCursor(bool visible) = 0;
    // Moves the real pointer; the movement is not reported back as input.
    virtual void WarpCursor(POINT to) = 0;

    // A top-level window was shown, or moved, resized or retitled while visible: USER tells
    // again after every such change, with the whole record.
    virtual void PlaceWindow(const TopLevelWindow& /*window*/) {}
    // A top-level window was hidden or destroyed.
    virtual void RemoveWindow(uint32_t /*id*/) {}
    // The program made a top-level window the active one: the window system is to raise it
    // and give it the focus.
    virtual void ActivateWindow(uint32_t /*id*/) {}
    // The left button, pressed on the caption of a top-level window, begins the user's move
    // of it: true where the window system then moves the window itself (Wayland, which
    // gives a client no placement), and USER runs no move of its own. The button's release
    // still arrives as input.
    virtual bool MoveByWindowSystem(uint32_t /*id*/) { return false; }

    static constexpr int kScriptEndStatus = 124;   // the headless script was used up
    static constexpr int kTerminatedStatus = 143;  // SIGTERM: 128 + the signal's number
    // The window system's connection was lost (the X server or the compositor went away):
    // an end from outside, as SIGTERM's.
    static constexpr int kDisplayLostStatus = kTerminatedStatus;
    // The session lock was refused: another screen locker holds the session.
    static constexpr int kLockRefusedStatus = 2;

  private:
    std::atomic<bool> terminate_ = false;
};

using DriverResult = Result<std::unique_ptr<Driver>>;

// What makes a driver: given the settings and the platform's clock, the one its Wait
// measures deadlines on (and, on virtual time, moves), which outlives the driver.
using DriverFactory = std::function<DriverResult(const Settings&, kernel::Clock&)>;

// The driver for a hosted run (settings.host: the host's X window) unless W16_DRIVER is
// "headless"; otherwise the driver that W16_DRIVER names ("headless", "sdl" or "wayland"),
// or where it is empty, wayland in a Wayland session (WAYLAND_DISPLAY set, even where
// Xwayland gives a DISPLAY too: an X11 grab holds nothing against Wayland's windows), else
// sdl when DISPLAY is set and SDL opens its video. A Failure when none can be had, or when the
// headless input script is malformed.
DriverResult CreateDriver(const Settings& settings, kernel::Clock& clock);

}  // namespace w16::display
