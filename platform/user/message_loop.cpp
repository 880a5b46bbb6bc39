// Retrieving messages: the order they come in, the wait, dispatching, and the modal loop.
//
// Posted messages come first, then input, then WM_PAINT (top-level windows in z-order,
// parents before children), then WM_TIMER. The wait presents the screen and calls the
// driver's Wait only when nothing is queued or due, with the next timer's deadline (now
// when one is already due, never none then: a Wait without a deadline sleeps until input),
// and after every Wait ends the task when the driver says the run has ended. PeekMessage
// only polls, so a program that only polls never lets virtual time move.
#include <chrono>
#include <thread>

#include "display/display.h"
#include "kernel/services.h"
#include "user/hook.h"
#include "user/input.h"
#include "user/message.h"
#include "user/paint.h"
#include "user/timer.h"
#include "user/user_state.h"
#include "user/window.h"
#include "windows.h"

namespace w16::user {
namespace {

bool InRange(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool Matches(const MSG& m, HWND filter, UINT first, UINT last) {
    return (!filter || m.hwnd == filter) && InRange(m.message, first, last);
}

const MSG& MessageOf(const MSG& m) {
    return m;
}
const MSG& MessageOf(const QueuedInput& q) {
    return q.msg;
}

// The first message of `queue` that the filter takes; when it is removed, `*taken` gets
// its whole entry.
template <class Entry>
bool TakeFrom(std::deque<Entry>& queue, MSG* msg, HWND filter, UINT first, UINT last, bool remove,
              Entry* taken = nullptr) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!Matches(MessageOf(*it), filter, first, last))
            continue;
        *msg = MessageOf(*it);
        if (remove) {
            if (taken)
                *taken = std::move(*it);
            queue.erase(it);
        }
        return true;
    }
    return false;
}

bool TakePaint(MSG* msg, HWND filter) {
    while (Window* w = FindWindowToPaint(filter)) {
        if (w->update.empty()) {
            // Only the frame is due: it is painted now, with no WM_PAINT.
            PaintFrameIfDue(*w);
            continue;
        }
        *msg = MakeMessage(w->hwnd, WM_PAINT, 0, 0);
        return true;
    }
    return false;
}

// The next message for GetMessage and the modal loop, waiting while there is none; `idle`
// runs each time the queue has gone empty, before the wait.
void NextMessage(MSG* msg, HWND filter, UINT first, UINT last, const std::function<void()>& idle) {
    while (!FindMessage(msg, filter, first, last, true)) {
        if (idle) {
            idle();
            if (FindMessage(msg, filter, first, last, true))
                break;
        }
        WaitOnce(false, filter, first, last);
    }
    if (HasHook(WH_GETMESSAGE))
        CallFirstHook(WH_GETMESSAGE, HC_ACTION, 0, reinterpret_cast<LPARAM>(msg));
}

}  // namespace

bool FindMessage(MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
    User& user = TheUser();
    RunInternalTimers();
    QueuedInput input;
    bool found = TakeFrom(user.queue().posted, msg, filter, first, last, remove) ||
                 TakeFrom(user.queue().input, msg, filter, first, last, remove, &input) ||
                 (InRange(WM_PAINT, first, last) && TakePaint(msg, filter)) ||
                 (InRange(WM_TIMER, first, last) && TakeTimerMessage(msg, filter, remove));
    if (found && remove) {
        user.queue().last = *msg;
        user.queue().lastTyped = std::move(input.typed);
    }
    return found;
}

bool WaitOnce(bool poll, HWND filter, UINT first, UINT last) {
    display::Display& display = TheUser().display();
    kernel::Clock& clock = kernel::PlatformClock();
    display.Present();
    display::Driver* driver = display.driver();
    if (!driver) {
        // An in-memory screen: nothing will ever come but timers, and USER's own (the
        // caret's) make no message, so without a program timer the wait would never end.
        if (poll)
            return false;
        bool wantTimers = InRange(WM_TIMER, first, last);
        if (!NextTimerDue(filter, wantTimers, false))
            throw kernel::TaskEnded{display::Driver::kScriptEndStatus};
        std::optional<uint64_t> due = NextTimerDue(filter, wantTimers);
        if (clock.IsVirtual()) {
            clock.AdvanceTo(*due);
        } else if (*due > clock.Millis()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(*due - clock.Millis()));
        }
        return false;
    }
    if (driver->Ended())
        throw kernel::TaskEnded{driver->EndStatus()};
    std::optional<uint64_t> deadline = poll ? std::optional<uint64_t>(clock.Millis())
                                            : NextTimerDue(filter, InRange(WM_TIMER, first, last));
    std::optional<display::InputEvent> event = driver->Wait(deadline);
    if (event && event->kind == display::InputKind::Terminate) {
        throw kernel::TaskEnded{display::Driver::kTerminatedStatus};
    }
    if (event) {
        DeliverEvent(*event);
        return true;
    }
    if (driver->Ended())
        throw kernel::TaskEnded{driver->EndStatus()};
    return false;
}

bool RunModalLoop(HWND owner, const std::function<bool()>& done, int msgfCode,
                  const std::function<bool(MSG&)>& handle) {
    auto idle = [&] {
        if (owner && IsWindow(owner)) {
            WPARAM code = msgfCode == MSGF_MENU ? MSGF_MENU : MSGF_DIALOGBOX;
            SendMessage(owner, WM_ENTERIDLE, code, GetActiveWindow());
        }
    };
    while (!done()) {
        MSG msg;
        NextMessage(&msg, 0, 0, 0, idle);
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int16_t>(msg.wParam));
            return false;
        }
        if (CallMsgFilter(&msg, msgfCode))
            continue;
        if (handle && handle(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return true;
}

}  // namespace w16::user

using namespace w16;
using namespace w16::user;

BOOL WINAPI GetMessage(MSG FAR* lpmsg, HWND hwnd, UINT uMsgFilterMin, UINT uMsgFilterMax) {
    if (!lpmsg) {
        kernel::ReportMisuse("GetMessage: no MSG record");
        return FALSE;
    }
    NextMessage(lpmsg, hwnd, uMsgFilterMin, uMsgFilterMax, nullptr);
    return lpmsg->message != WM_QUIT;
}

BOOL WINAPI PeekMessage(MSG FAR* lpmsg, HWND hwnd, UINT uFilterFirst, UINT uFilterLast,
                        UINT fuRemove) {
    if (!lpmsg)
        return FALSE;
    bool remove = fuRemove & PM_REMOVE;
    bool found = FindMessage(lpmsg, hwnd, uFilterFirst, uFilterLast, remove);
    // Input already waiting in the driver is taken in, until some becomes a message.
    while (!found && WaitOnce(true))
        found = FindMessage(lpmsg, hwnd, uFilterFirst, uFilterLast, remove);
    if (found && HasHook(WH_GETMESSAGE))
        CallFirstHook(WH_GETMESSAGE, HC_ACTION, 0, reinterpret_cast<LPARAM>(lpmsg));
    return found;
}

void WINAPI WaitMessage(void) {
    MSG msg;
    while (!FindMessage(&msg, 0, 0, 0, false)) WaitOnce(false);
}

LRESULT WINAPI DispatchMessage(const MSG FAR* lpmsg) {
    if (!lpmsg)
        return 0;
    // With the debug kernel on, every unlocked block moves here so that a pointer kept past
    // GlobalUnlock shows.
    if (TheUser().debug())
        kernel::MoveUnlockedBlocks();
    if (lpmsg->message == WM_TIMER && lpmsg->lParam) {
        // Only the procedure of a live timer is called: a posted WM_TIMER cannot make the
        // system jump to an address of the sender's choosing.
        auto proc = reinterpret_cast<TIMERPROC>(lpmsg->lParam);
        if (IsTimerProc(lpmsg->hwnd, lpmsg->wParam, proc))
            proc(lpmsg->hwnd, WM_TIMER, lpmsg->wParam, lpmsg->time);
        return 0;
    }
    Window* w = PeekWindow(lpmsg->hwnd);
    if (!w)
        return 0;
    return CallProcedure(w->proc, lpmsg->hwnd, lpmsg->message, lpmsg->wParam, lpmsg->lParam);
}
