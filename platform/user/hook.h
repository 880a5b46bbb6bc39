// Hooks of the 3.0 kind: a chain per type, the newest first. SetWindowsHook returns the
// hook that was first before, which the new hook hands to DefHookProc to pass a call on.
//
// USER calls WH_MSGFILTER and WH_SYSMSGFILTER (CallMsgFilter), WH_GETMESSAGE (each message
// GetMessage or PeekMessage returns), WH_KEYBOARD (each key message before it is queued;
// non-zero drops it) and WH_CALLWNDPROC (each SendMessage). The journal, CBT and mouse hooks
// are kept in their chains but never called.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "wintypes.h"

namespace w16::user {

struct HookTable {
    std::map<int, std::vector<HOOKPROC>> chains;  // newest first
};

// Calls the first hook of a type; 0 when there is none.
LRESULT CallFirstHook(int type, int code, WPARAM wParam, LPARAM lParam);
bool HasHook(int type);
void ReportHooks(std::vector<std::string>& lines);

// What WH_CALLWNDPROC hooks get: the sent message, last field first as on the 16-bit system.
struct CallWndProcInfo {
    LPARAM lParam;
    WPARAM wParam;
    UINT message;
    HWND hwnd;
};

}  // namespace w16::user
