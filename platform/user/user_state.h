// USER's state: windows, classes, the message queue, timers, hooks, input, cursor and icons.
//
// One User lives in the System; while it lives it is current, and the API functions reach
// it with TheUser(). Each file of USER works on its own part (window.cpp on the windows,
// timer.cpp on the timers, ...); nothing outside USER touches any of it. At construction
// User registers the system classes and makes the desktop window; at destruction it frees
// whatever the task left, without sending a message.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "kernel/current.h"
#include "wintypes.h"

namespace w16 {
struct Settings;
template <class T>
class HandleTable;
}  // namespace w16

namespace w16::display {
class Display;
}

// USER's parts, each declared in the header of the file that works on it; a file includes
// the parts it uses.
namespace w16::user {
class ActivationState;
class AtomTable;
struct CaretState;
class ClassTable;
struct CursorState;
struct HookTable;
class IconTable;
struct InputState;
struct MessageQueue;
class NativeWindowState;
struct TimerTable;
struct Window;
struct WindowDc;

// What a part of USER that keeps something for each window (timers, device contexts, the
// caret, queued input, activation and focus) does when a window is freed, after its
// WM_NCDESTROY: it drops that, without a message. User lists the handlers.
using WindowFreedHandler = void (*)(HWND hwnd);

}  // namespace w16::user

namespace w16::user {

class User {
  public:
    // The screen's size, its picture and the pointer's place come from `display`.
    User(const Settings& settings, display::Display& display);
    ~User();
    User(const User&) = delete;
    User& operator=(const User&) = delete;

    // Lines for what is still alive: windows, timers, hooks. Icons are left out: every
    // one is shared, not the program's to free (icon.h).
    void ReportLive(std::vector<std::string>& lines) const;

    unsigned tickMs() const { return tickMs_; }
    bool debug() const { return debug_; }
    HWND desktop() const { return desktop_; }
    SIZE screen() const { return screen_; }
    // The Windows directory, one of the places help files are looked for.
    const std::string& windowsDir() const { return windowsDir_; }
    // The display, for presenting the screen and telling the driver of the cursor.
    display::Display& display() { return display_; }
    // Told of every window freed, in this order: the window code names none of them.
    std::span<const WindowFreedHandler> windowFreed() const { return windowFreed_; }

    AtomTable& atoms() { return *atoms_; }
    ClassTable& classes() { return *classes_; }
    HandleTable<Window>& windows() { return *windows_; }
    std::vector<WNDPROC>& procTokens() { return procTokens_; }  // GWL_WNDPROC values handed out
    std::vector<WindowDc>& dcs() { return *dcs_; }
    MessageQueue& queue() { return *queue_; }
    TimerTable& timers() { return *timers_; }
    HookTable& hooks() { return *hooks_; }
    InputState& input() { return *input_; }
    ActivationState& activation() { return *activation_; }
    CursorState& cursor() { return *cursor_; }
    CaretState& caret() { return *caret_; }
    IconTable& icons() { return *icons_; }
    NativeWindowState& nativeWindows() { return *nativeWindows_; }

  private:
    static std::span<const WindowFreedHandler> WindowFreedHandlers();

    Current<User> current_{this, "USER"};
    unsigned tickMs_;
    bool debug_;
    std::string windowsDir_;
    display::Display& display_;
    std::span<const WindowFreedHandler> windowFreed_;
    SIZE screen_{};
    // Each part behind a pointer, so that this header names no part's header: a change to
    // one part rebuilds only the files that use it.
    std::unique_ptr<AtomTable> atoms_;
    std::unique_ptr<ClassTable> classes_;
    std::unique_ptr<HandleTable<Window>> windows_;
    HWND desktop_ = 0;
    std::vector<WNDPROC> procTokens_;
    std::unique_ptr<std::vector<WindowDc>> dcs_;
    std::unique_ptr<MessageQueue> queue_;
    std::unique_ptr<TimerTable> timers_;
    std::unique_ptr<HookTable> hooks_;
    std::unique_ptr<InputState> input_;
    std::unique_ptr<ActivationState> activation_;
    std::unique_ptr<CursorState> cursor_;
    std::unique_ptr<CaretState> caret_;
    std::unique_ptr<IconTable> icons_;
    std::unique_ptr<NativeWindowState> nativeWindows_;
};

inline User& TheUser() {
    return Current<User>::Get();
}

}  // namespace w16::user
