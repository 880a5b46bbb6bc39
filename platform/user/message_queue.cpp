// The queue: posted messages, input messages and what the last one retrieved was.
#include "user/cursor.h"
#include "user/message.h"
#include "user/user_state.h"
#include "user/window.h"
#include "windows.h"

namespace w16::user {

// The stamp is taken at the call: a posted message carries the moment of posting, a WM_PAINT that
// of its retrieval.
MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return MSG{hwnd, message, wParam, lParam, GetTickCount(), TheUser().cursor().position};
}

namespace {

bool PostTo(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& posted = TheUser().queue().posted;
    if (posted.size() >= MessageQueue::kLimit)
        return false;
    posted.push_back(MakeMessage(hwnd, message, wParam, lParam));
    return true;
}

}  // namespace

void DropQueuedInputOf(HWND hwnd) {
    // Posted messages for the window stay queued; DispatchMessage ignores them once PeekWindow
    // finds no window.
    std::erase_if(TheUser().queue().input,
                  [hwnd](const QueuedInput& q) { return q.msg.hwnd == hwnd; });
}

void QueueInput(const MSG& msg, std::optional<std::string> typed) {
    auto& input = TheUser().queue().input;
    // Mouse moves merge: a move still queued for the same window is brought up to date.
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
        // Only the newest entry is compared, so a move never jumps ahead of a click or key queued
        // after an earlier move.
        if (!input.empty() && input.back().msg.message == msg.message &&
            input.back().msg.hwnd == msg.hwnd && input.back().msg.wParam == msg.wParam) {
            input.back().msg = msg;
            return;
        }
    }
    // With 1024 entries waiting, the new input is dropped and the caller is not told.
    if (input.size() < MessageQueue::kLimit)
        input.push_back(QueuedInput{msg, std::move(typed)});
}

const std::string* TypedBy(const MSG& msg) {
    const MessageQueue& queue = TheUser().queue();
    const MSG& last = queue.last;
    // The time tells apart two presses of the same key that are otherwise equal.
    bool same = msg.hwnd == last.hwnd && msg.message == last.message && msg.wParam == last.wParam &&
                msg.lParam == last.lParam && msg.time == last.time;
    // The pointer leads into the queue's own state, which the next removing retrieval overwrites.
    return same && queue.lastTyped ? &*queue.lastTyped : nullptr;
}

}  // namespace w16::user

using namespace w16;
using namespace w16::user;

BOOL WINAPI PostMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        bool all = true;
        // PostTo stands left of && so that one failure does not keep later windows from being
        // tried.
        for (HWND h : Desktop().children) all = PostTo(h, uMsg, wParam, lParam) && all;
        return all;
    }
    if (hwnd && !GetWindowObject(hwnd, "PostMessage"))
        return FALSE;
    return PostTo(hwnd, uMsg, wParam, lParam);
}

void WINAPI PostQuitMessage(int nExitCode) {
    // With no window, WM_QUIT fails any window filter, and it waits behind messages posted
    // earlier.
    PostTo(0, WM_QUIT, static_cast<WPARAM>(nExitCode), 0);
}

DWORD WINAPI GetMessagePos(void) {
    // A peek that leaves its message queued does not change this.
    const MSG& last = TheUser().queue().last;
    return static_cast<DWORD>(MAKELONG(last.pt.x, last.pt.y));
}

LONG WINAPI GetMessageTime(void) {
    return static_cast<LONG>(TheUser().queue().last.time);
}
