// The caret: one for the system, owned by one window, drawn by inverting its rectangle in
// the owner's client area and blinking on a timer of USER's own.
//
// Internal to USER: BeginPaint hides it and EndPaint shows it again, so a window painting
// under the caret never leaves half an inverted caret behind.
#pragma once

#include "wintypes.h"

namespace w16::user {

struct CaretState {
    HWND owner = 0;
    POINT position{};
    SIZE size{};
    int hideCount = 1;  // shows at 0
    bool drawn = false;
    UINT blinkTimer = 0;
    UINT blinkMs = 530;
};

void HideCaretFor(HWND hwnd);
void ShowCaretFor(HWND hwnd);
// The caret's owner is being destroyed.
void DropCaretOf(HWND hwnd);

}  // namespace w16::user
