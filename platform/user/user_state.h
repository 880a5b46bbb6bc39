// USER's state: windows, classes, the message queue, timers, hooks, input, cursor and icons.
//
// One User lives in the System; the API functions reach it with TheUser(). Each file of
// USER works on its own part (window.cpp on the windows, timer.cpp on the timers, ...);
// nothing outside USER touches any of it. At construction User registers the system
// classes and makes the desktop window; at destruction it frees whatever the task left,
// without sending a message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/handle_table.h"
#include "kernel/settings.h"
#include "system.h"
#include "user/activation.h"
#include "user/caret.h"
#include "user/class.h"
#include "user/cursor.h"
#include "user/hook.h"
#include "user/icon.h"
#include "user/input.h"
#include "user/message.h"
#include "user/paint.h"
#include "user/timer.h"
#include "user/window.h"

namespace w16::display {
class Display;
}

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

    unsigned tickMs;
    bool debug;
    AtomTable atoms;
    ClassTable classes;
    HandleTable<Window> windows{HandleKind::Window};
    HWND desktop = 0;
    SIZE screen{};
    std::vector<uint32_t> desktopPicture;  // the screen as it started, row after row
    std::vector<WNDPROC> procTokens;       // GWL_WNDPROC values handed out
    std::vector<WindowDc> dcs;
    MessageQueue queue;
    TimerTable timers;
    HookTable hooks;
    InputState input;
    ActivationState activation;
    CursorState cursor;
    CaretState caret;
    IconTable icons;
    HCURSOR arrow = 0;
    // Told of every window freed, in this order.
    std::vector<WindowFreedHandler> windowFreed{KillTimersOf, CloseDcsOf, DropCaretOf,
                                                DropQueuedInputOf, ForgetInputOf};
};

inline User& TheUser() {
    return System::Current().user();
}

}  // namespace w16::user
