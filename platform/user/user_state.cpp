// Making and tearing down USER's state.
#include "user/user_state.h"

#include <cstdio>

#include "display/display.h"
#include "gdi/window_dc.h"
#include "kernel/handle_table.h"
#include "kernel/settings.h"
#include "user/activation.h"
#include "user/caret.h"
#include "user/class.h"
#include "user/cursor.h"
#include "user/dc.h"
#include "user/hook.h"
#include "user/icon.h"
#include "user/input.h"
#include "user/message.h"
#include "user/timer.h"
#include "user/toplevel.h"
#include "user/window.h"
#include "windows.h"

namespace w16::user {
namespace {

// The desktop window: the whole screen, behind every top-level window. It paints itself
// from the picture the screen started as (paint.cpp), so its procedure is the default.
HWND MakeDesktop(User& user) {
    auto desktop = std::make_unique<Window>();
    desktop->cls = user.classes().FindOwn("#32769", 0);
    desktop->cls->windows = 1;
    desktop->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    desktop->proc = DefWindowProc;
    desktop->rect = RECT{0, 0, user.screen().cx, user.screen().cy};
    desktop->client = desktop->rect;
    HWND hwnd = user.windows().Add(std::move(desktop));
    user.windows().Find(hwnd)->hwnd = hwnd;  // the first window of a new table
    return hwnd;
}

}  // namespace

User::User(const Settings& settings, display::Display& display)
    : tickMs_(settings.tickMs),
      debug_(settings.debug),
      windowsDir_(settings.windowsDir),
      display_(display),
      windowFreed_(WindowFreedHandlers()),
      atoms_(std::make_unique<AtomTable>()),
      classes_(std::make_unique<ClassTable>()),
      windows_(std::make_unique<HandleTable<Window>>(HandleKind::Window)),
      dcs_(std::make_unique<std::vector<WindowDc>>()),
      queue_(std::make_unique<MessageQueue>()),
      timers_(std::make_unique<TimerTable>()),
      hooks_(std::make_unique<HookTable>()),
      input_(std::make_unique<InputState>()),
      activation_(std::make_unique<ActivationState>()),
      cursor_(std::make_unique<CursorState>()),
      caret_(std::make_unique<CaretState>()),
      icons_(std::make_unique<IconTable>()),
      nativeWindows_(std::make_unique<NativeWindowState>()) {
    const display::Screen& shown = display.screen();
    screen_ = SIZE{static_cast<int16_t>(shown.width()), static_cast<int16_t>(shown.height())};
    cursor_->position = display.driver() ? display.driver()->Pointer()
                                         : POINT{static_cast<int16_t>(screen_.cx / 2),
                                                 static_cast<int16_t>(screen_.cy / 2)};
    RegisterSystemClasses(*this);
    desktop_ = MakeDesktop(*this);
}

// Whatever the task left is freed without a message; only the device contexts need GDI,
// which is still there.
User::~User() {
    for (const WindowDc& dc : *dcs_) gdi::DestroyWindowDC(dc.hdc);
}

std::span<const WindowFreedHandler> User::WindowFreedHandlers() {
    static constexpr WindowFreedHandler kHandlers[] = {KillTimersOf,  CloseDcsOf,
                                                       DropCaretOf,   DropQueuedInputOf,
                                                       ForgetInputOf, ForgetNativeWindow};
    return kHandlers;
}

void User::ReportLive(std::vector<std::string>& lines) const {
    windows_->ForEach([&](WORD hwnd, const Window& w) {
        if (hwnd == desktop_)
            return;
        char head[48];
        std::snprintf(head, sizeof head, "window 0x%04X ", hwnd);
        std::string name = w.cls ? w.cls->name : std::string();
        // A child's text is left out: it may be what was typed into a password field.
        if (IsChildWindow(w)) {
            lines.push_back(head + name + " id " + std::to_string(w.id));
        } else {
            lines.push_back(head + name + " \"" + w.text + "\"");
        }
    });
    ReportTimers(lines);
    ReportHooks(lines);
}

}  // namespace w16::user
