// Timers on the ticks of the system timer.
//
// A period rounds up to whole ticks (one at least), counted from the tick before SetTimer;
// missed periods are dropped with the phase kept, so a timer never fires twice for one.
// DispatchMessage calls a WM_TIMER's procedure only for a live timer of that window and
// id, so a posted WM_TIMER cannot jump anywhere.
#include "user/timer.h"

#include <algorithm>
#include <cstdio>

#include "kernel/services.h"
#include "user/cursor.h"
#include "user/user_state.h"
#include "user/window.h"
#include "windows.h"

namespace w16::user {
namespace {

// Internal ids count up from here and window-less program ids stay below, so the two ranges do not
// meet.
constexpr UINT kFirstInternalId = 0xF000;

uint64_t Now() {
    return kernel::PlatformClock().Millis();
}
uint64_t Tick() {
    // Never 0, because PeriodOf and FirstDue divide by it.
    return std::max(1u, TheUser().tickMs());
}

// A period rounded up to whole ticks, one at least.
uint64_t PeriodOf(UINT ms) {
    uint64_t tick = Tick();
    // With a tick of 55, 100 ms gives 2 ticks or 110 ms, and 0 ms gives one tick. The 64-bit sum
    // keeps a large timeout from overflowing.
    return std::max<uint64_t>(1, (ms + tick - 1) / tick) * tick;
}

// Counted from the tick before now, as the system timer counts down from there.
uint64_t FirstDue(uint64_t period) {
    uint64_t now = Now();
    // With a tick of 55 and a period of 110, a timer set at 1000 counts from 990 and is due at
    // 1100, so the first wait can be almost a tick short.
    return now - now % Tick() + period;
}

std::vector<Timer>& Timers() {
    return TheUser().timers().timers;
}

Timer* Find(HWND hwnd, UINT id) {
    for (Timer& t : Timers()) {
        // Internal timers also have window 0, so without this test they could be mistaken for
        // window-less program timers.
        if (!t.internal && t.hwnd == hwnd && t.id == id)
            return &t;
    }
    return nullptr;
}

// The next due time after `now` that keeps the timer's phase: missed periods are dropped.
void Reschedule(Timer& t, uint64_t now) {
    if (t.due <= now)
        t.due += t.period * ((now - t.due) / t.period + 1);
}

UINT FreeWindowlessId() {
    TimerTable& table = TheUser().timers();
    for (;;) {
        UINT id = table.nextFreeId;
        // After 0xEFFF the search wraps to 1; 0 is skipped because SetTimer returns it for
        // failure. A free id always turns up, since kLimit is far below the number of ids.
        table.nextFreeId = id >= kFirstInternalId - 1 ? 1 : id + 1;
        if (!Find(0, id))
            return id;
    }
}

std::size_t ProgramTimers() {
    return std::count_if(Timers().begin(), Timers().end(),
                         [](const Timer& t) { return !t.internal; });
}

}  // namespace

std::optional<uint64_t> NextTimerDue(HWND filter, bool programTimers, bool internalTimers) {
    std::optional<uint64_t> next;
    for (const Timer& t : Timers()) {
        // The window filter applies to program timers only; an internal one counts whatever window
        // is waited for.
        bool counts = t.internal ? internalTimers : programTimers && (!filter || t.hwnd == filter);
        if (counts && (!next || t.due < *next))
            next = t.due;
    }
    return next;
}

void RunInternalTimers() {
    uint64_t now = Now();
    // Goes by index and asks for the size each round, because a callback may add or remove timers
    // and so invalidate iterators.
    for (std::size_t i = 0; i < Timers().size(); ++i) {
        Timer& t = Timers()[i];
        if (!t.internal || t.due > now)
            continue;
        // Must come before the call, after which the reference may no longer be valid.
        Reschedule(t, now);
        // A copy, so that a callback which kills its own timer does not destroy the function while
        // it runs.
        std::function<void()> run = t.internal;
        run();
    }
}

bool TakeTimerMessage(MSG* msg, HWND filter, bool remove) {
    uint64_t now = Now();
    Timer* first = nullptr;
    for (Timer& t : Timers()) {
        if (t.internal || t.due > now || (filter && t.hwnd != filter))
            continue;
        // The longest overdue timer wins; on a tie the one earlier in the list does.
        if (!first || t.due < first->due)
            first = &t;
    }
    if (!first)
        return false;
    *msg = MSG{first->hwnd,
               WM_TIMER,
               static_cast<WPARAM>(first->id),
               reinterpret_cast<LPARAM>(first->proc),
               static_cast<DWORD>(now),
               TheUser().cursor().position};
    // A mere peek leaves the due time alone, so the same timer is found again next time.
    if (remove)
        Reschedule(*first, now);
    return true;
}

bool IsTimerProc(HWND hwnd, UINT id, TIMERPROC proc) {
    Timer* t = Find(hwnd, id);
    return t && t->proc == proc;
}

void KillTimersOf(HWND hwnd) {
    // The test for internal timers matters when hwnd is 0, which they share.
    std::erase_if(Timers(), [hwnd](const Timer& t) { return !t.internal && t.hwnd == hwnd; });
}

UINT SetInternalTimer(UINT ms, std::function<void()> run) {
    UINT id = kFirstInternalId;
    // Takes the lowest internal id not in use, so ids of killed timers come round again.
    while (std::any_of(Timers().begin(), Timers().end(),
                       [id](const Timer& t) { return t.internal && t.id == id; }))
        ++id;
    Timer t;
    t.id = id;
    t.period = PeriodOf(ms);
    t.due = FirstDue(t.period);
    t.internal = std::move(run);
    Timers().push_back(std::move(t));
    return id;
}

void KillInternalTimer(UINT id) {
    std::erase_if(Timers(), [id](const Timer& t) { return t.internal && t.id == id; });
}

void ReportTimers(std::vector<std::string>& lines) {
    for (const Timer& t : Timers()) {
        if (t.internal)
            continue;
        char line[80];
        if (t.hwnd) {
            std::snprintf(line, sizeof line, "timer %u of window 0x%04X", t.id, t.hwnd);
        } else {
            std::snprintf(line, sizeof line, "timer %u (no window)", t.id);
        }
        lines.push_back(line);
    }
}

}  // namespace w16::user

using namespace w16;
using namespace w16::user;

// Without a window the id is the system's choice and idTimer is not used.
UINT WINAPI SetTimer(HWND hwnd, UINT idTimer, UINT uTimeout, TIMERPROC tmprc) {
    if (hwnd && !GetWindowObject(hwnd, "SetTimer"))
        return 0;
    uint64_t period = PeriodOf(uTimeout);
    if (hwnd) {
        // An existing timer is restarted in place before the limit is checked, so this works even
        // with 32 timers running.
        if (Timer* t = Find(hwnd, idTimer)) {
            t->period = period;
            t->due = FirstDue(period);
            t->proc = tmprc;
            // Id 0 is accepted for a window, but returning 0 would mean failure, so the caller
            // gets 1 while the timer keeps id 0.
            return idTimer ? idTimer : 1;
        }
    }
    if (ProgramTimers() >= TimerTable::kLimit)
        return 0;
    Timer t;
    t.hwnd = hwnd;
    t.id = hwnd ? idTimer : FreeWindowlessId();
    t.period = period;
    t.due = FirstDue(period);
    t.proc = tmprc;
    Timers().push_back(std::move(t));
    // Window-less callers learn their id only from this result and need it for KillTimer.
    return hwnd ? (idTimer ? idTimer : 1) : Timers().back().id;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT idTimer) {
    auto& timers = Timers();
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) {
        return !t.internal && t.hwnd == hwnd && t.id == idTimer;
    });
    if (it == timers.end())
        return FALSE;
    timers.erase(it);
    return TRUE;
}
