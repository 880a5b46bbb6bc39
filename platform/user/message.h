// Messages inside USER: sending them (message.cpp), the queue of posted and input messages
// (message_queue.cpp), and retrieving them: the wait, dispatching, and the modal loop that
// dialogs and message boxes run (message_loop.cpp). Sending and the queue lie below the
// rest of USER; retrieving lies above painting, timers and input, which it takes from.
//
// Retrieval order, as on the 16-bit system: posted messages, then input, then WM_PAINT
// for a window that needs painting, then WM_TIMER for a due timer. The last two are made
// when asked for, never queued. When nothing is there the task waits: the screen is
// presented, the driver waits for input until the next timer is due, and the input that
// comes becomes queued messages (input.cpp). A run ended from outside (Terminate, or a
// driver with nothing left to deliver) throws kernel::TaskEnded out of the wait.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "wintypes.h"

namespace w16::user {

// An input message, with what the driver said a key press typed (display::InputEvent's
// text) for TranslateMessage.
struct QueuedInput {
    MSG msg;
    std::optional<std::string> typed;
};

struct MessageQueue {
    static constexpr std::size_t kLimit = 1024;
    std::deque<MSG> posted;
    std::deque<QueuedInput> input;
    MSG last{};  // the message most recently retrieved: GetMessagePos, GetMessageTime
    std::optional<std::string> lastTyped;  // what `last` typed, when it is a key press
};

// The queue (message_queue.cpp).

// A message stamped with the time and the cursor's place now.
MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// A window is freed: its queued input goes.
void DropQueuedInputOf(HWND hwnd);
// Queues an input message (input.cpp makes them), merging mouse moves as the system does.
void QueueInput(const MSG& msg, std::optional<std::string> typed = std::nullopt);
// What the driver said the key press `msg` typed: set only when `msg` is the message last
// retrieved and the driver knew. Null otherwise (a posted or sent copy, say).
const std::string* TypedBy(const MSG& msg);

// Sending (message.cpp).

// Calls a window procedure.
LRESULT CallProcedure(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Retrieving (message_loop.cpp).

// Looks once for a message (no waiting); true with *msg filled when one was found.
bool FindMessage(MSG* msg, HWND filter, UINT first, UINT last, bool remove);
// Waits once: until input comes or the next timer that a retrieval with this filter can
// take is due. `poll` returns at once when no input is waiting. True when an input event
// was delivered.
bool WaitOnce(bool poll, HWND filter = 0, UINT first = 0, UINT last = 0);

// The modal loop of dialog boxes and message boxes. Until `done` returns true it gets
// every window's messages (waiting as GetMessage does), offers each to the WH_MSGFILTER
// hooks with CallMsgFilter(msg, msgfCode), then to `handle` (IsDialogMessage, say: true
// when it took the message), and otherwise translates and dispatches it. Before each wait
// it sends WM_ENTERIDLE (msgfCode, the active window) to `owner` when there is one.
// Returns false when WM_QUIT arrived; the quit message is posted again for the loop
// outside, as the system's modal loops do.
bool RunModalLoop(HWND owner, const std::function<bool()>& done, int msgfCode,
                  const std::function<bool(MSG&)>& handle = nullptr);

}  // namespace w16::user
