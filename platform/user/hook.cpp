// Hooks: SetWindowsHook, UnhookWindowsHook, DefHookProc, CallMsgFilter.
#include "user/hook.h"

#include <algorithm>
#include <cstdio>

#include "user/user_state.h"
#include "windows.h"

namespace w16::user {
namespace {

bool KnownType(int type) {
    return type >= WH_MSGFILTER && type <= WH_MOUSE;
}

// Looks the type up with find, so that asking never creates an entry. Null means no hook of the
// type was ever installed; a chain emptied by UnhookWindowsHook stays in the map, so callers must
// allow for an empty one too.
std::vector<HOOKPROC>* ChainOf(int type) {
    auto& chains = TheUser().hooks().chains;
    auto it = chains.find(type);
    return it == chains.end() ? nullptr : &it->second;
}

}  // namespace

bool HasHook(int type) {
    auto* chain = ChainOf(type);
    return chain && !chain->empty();
}

LRESULT CallFirstHook(int type, int code, WPARAM wParam, LPARAM lParam) {
    auto* chain = ChainOf(type);
    if (!chain || chain->empty())
        return 0;
    // Copied out before the call: the hook may install or remove hooks itself, which changes the
    // vector under `chain`.
    HOOKPROC first = chain->front();
    return first(code, wParam, lParam);
}

// Adds one line per installed hook, in ascending order of type; an emptied chain adds none.
void ReportHooks(std::vector<std::string>& lines) {
    for (const auto& [type, chain] : TheUser().hooks().chains) {
        for (std::size_t i = 0; i < chain.size(); ++i) {
            char line[48];
            std::snprintf(line, sizeof line, "hook of type %d", type);
            lines.push_back(line);
        }
    }
}

}  // namespace w16::user

using namespace w16;
using namespace w16::user;

HHOOK WINAPI SetWindowsHook(int idHook, HOOKPROC hkprc) {
    if (!KnownType(idHook) || !hkprc)
        return nullptr;
    // Creates the chain on first use, which is why unknown types are turned away above.
    auto& chain = TheUser().hooks().chains[idHook];
    // Read before the insert, which puts the new hook in front. With A installed, adding B returns
    // A and leaves B, A.
    HHOOK previous = chain.empty() ? nullptr : chain.front();
    chain.insert(chain.begin(), hkprc);
    return previous;
}

BOOL WINAPI UnhookWindowsHook(int idHook, HOOKPROC hkprc) {
    auto* chain = ChainOf(idHook);
    if (!chain)
        return FALSE;
    // A procedure installed twice loses only its newest entry per call.
    auto it = std::find(chain->begin(), chain->end(), hkprc);
    if (it == chain->end())
        return FALSE;
    chain->erase(it);
    return TRUE;
}

// The hook that *lphhook names is called only while it is still installed.
LRESULT WINAPI DefHookProc(int code, WPARAM wParam, LPARAM lParam, HHOOK FAR* lphhook) {
    if (!lphhook || !*lphhook)
        return 0;
    HHOOK next = *lphhook;
    // The caller passes no type, so every chain is searched.
    for (const auto& [type, chain] : TheUser().hooks().chains) {
        if (std::find(chain.begin(), chain.end(), next) != chain.end())
            return next(code, wParam, lParam);
    }
    return 0;
}

// The system's filters first; the task's only when they leave the message alone.
BOOL WINAPI CallMsgFilter(MSG FAR* lpmsg, int nCode) {
    if (!lpmsg)
        return FALSE;
    LPARAM lParam = reinterpret_cast<LPARAM>(lpmsg);
    if (CallFirstHook(WH_SYSMSGFILTER, nCode, 0, lParam))
        return TRUE;
    return CallFirstHook(WH_MSGFILTER, nCode, 0, lParam) ? TRUE : FALSE;
}
