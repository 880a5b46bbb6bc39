// Activation, focus and capture inside USER. One top-level window is active; the focus
// is that window or one of its descendants, or nobody; the capture, when set, takes every
// mouse event.
#pragma once

#include "wintypes.h"

namespace w16::user {

struct Window;

// Which window is active, has the focus, holds the capture. Only activation.cpp reads or
// changes them; the rest of USER asks GetActiveWindow, GetFocus and GetCapture.
class ActivationState {
    friend class Activation;  // activation.cpp
    HWND active_ = 0;
    HWND focus_ = 0;
    HWND capture_ = 0;
};

// Activates a top-level window in the system's order of messages. The window now active
// may refuse with WM_NCACTIVATE(FALSE) returning 0, unless `force` (it is going away).
// False when the activation was refused.
bool Activate(HWND hwnd, WORD how, bool force);
// Moves the focus; sends WM_KILLFOCUS then WM_SETFOCUS. Returns the window that had it.
HWND MoveFocus(HWND hwnd);
// A window hidden, disabled or going away loses focus and capture held by it or its
// children.
void DropFocusAndCapture(HWND hwnd);
// The window leaving (hidden or being destroyed) gives the activation, when it has it, to
// another window: its owner, else the first other visible, enabled top-level window, else
// none; then it loses the focus and capture as DropFocusAndCapture says.
void HandOverInput(Window& leaving);
// A window being freed: whatever of the activation, focus and capture it still holds
// goes, without a message.
void ForgetInputOf(HWND hwnd);

}  // namespace w16::user
