// Timers: window timers, window-less timers with system-chosen ids, and USER's own.
//
// Timers are due on the ticks of the system timer (Settings::tickMs): a period is rounded
// up to whole ticks (at least one), counted from the tick before SetTimer. A timer that
// missed periods fires once and then keeps its phase, never twice for one missed period.
// As on the 16-bit system at most 32 program timers exist at once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "wintypes.h"

namespace w16::user {

struct Timer {
    HWND hwnd = 0;
    UINT id = 0;
    uint64_t period = 0;  // milliseconds, whole ticks
    uint64_t due = 0;     // Clock::Millis
    TIMERPROC proc = nullptr;
    std::function<void()> internal;  // USER's own timers (the caret) run this instead
};

struct TimerTable {
    static constexpr std::size_t kLimit = 32;
    std::vector<Timer> timers;
    UINT nextFreeId = 1;
};

// When the next timer that a wait for messages of `filter` can use is due: USER's own
// (unless left out), and the program's when WM_TIMER is wanted. A timer already due gives
// a time already past, so that the wait only polls; one that the filter leaves out does
// not count.
std::optional<uint64_t> NextTimerDue(HWND filter, bool programTimers, bool internalTimers = true);
// Runs USER's own timers that are due.
void RunInternalTimers();
// Makes the WM_TIMER of the first due program timer that matches the filter.
bool TakeTimerMessage(MSG* msg, HWND filter, bool remove);
// True when the live timer (hwnd, id) has this procedure: DispatchMessage calls only those.
bool IsTimerProc(HWND hwnd, UINT id, TIMERPROC proc);
void KillTimersOf(HWND hwnd);
UINT SetInternalTimer(UINT ms, std::function<void()> run);
void KillInternalTimer(UINT id);
void ReportTimers(std::vector<std::string>& lines);

}  // namespace w16::user
