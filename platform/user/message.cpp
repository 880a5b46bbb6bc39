// Messages sent: the call of a window procedure, the WH_CALLWNDPROC hooks on the way, and
// the names of registered messages.
#include "user/message.h"

#include "user/class.h"
#include "user/hook.h"
#include "user/user_state.h"
#include "user/window.h"
#include "windows.h"

namespace w16::user {

LRESULT CallProcedure(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

}  // namespace w16::user

using namespace w16;
using namespace w16::user;

LRESULT WINAPI SendMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        for (HWND h : std::vector<HWND>(Desktop().children)) {
            if (PeekWindow(h))
                SendMessage(h, uMsg, wParam, lParam);
        }
        return 0;
    }
    Window* w = GetWindowObject(hwnd, "SendMessage");
    if (!w)
        return 0;
    if (HasHook(WH_CALLWNDPROC)) {
        CallWndProcInfo info{lParam, wParam, uMsg, hwnd};
        CallFirstHook(WH_CALLWNDPROC, HC_ACTION, 0, reinterpret_cast<LPARAM>(&info));
        if (!(w = PeekWindow(hwnd)))
            return 0;
    }
    return CallProcedure(w->proc, hwnd, uMsg, wParam, lParam);
}

LRESULT WINAPI CallWindowProc(WNDPROC wndprcPrev, HWND hwnd, UINT uMsg, WPARAM wParam,
                              LPARAM lParam) {
    return CallProcedure(ResolveProc(wndprcPrev), hwnd, uMsg, wParam, lParam);
}

UINT WINAPI RegisterWindowMessage(LPCSTR lpsz) {
    return (lpsz && !IS_INTRESOURCE(lpsz)) ? TheUser().atoms().Add(lpsz) : 0;
}

// One task: no message is ever sent from another.
BOOL WINAPI InSendMessage(void) {
    return FALSE;
}
