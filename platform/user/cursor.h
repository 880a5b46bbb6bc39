// The cursor: its position (clamped to the screen), shape, show count and what the driver
// is told. The cursor shows while the show count is not negative and a cursor is set;
// SetCursor(NULL) hides it, as on the 16-bit system.
#pragma once

#include "wintypes.h"

namespace w16::user {

struct Window;

struct CursorState {
    POINT position{};
    HCURSOR current = 0;
    bool set = false;  // SetCursor has been called; before that the arrow shows
    int showCount = 0;
    bool shownToDriver = true;
    HCURSOR arrow = 0;  // the system's arrow, loaded on first use
};

// The system's arrow cursor.
HCURSOR ArrowCursor();
// Tells the driver when the cursor's visibility changed.
void UpdateCursorVisibility();
POINT ClampToScreen(int x, int y);
// The window that mouse input at a screen point goes to, or null: the desktop and
// disabled windows get none.
Window* MouseTarget(POINT at);

// Windows changed under a resting cursor: the window now under it chooses the cursor
// (WM_SETCURSOR, as for a mouse move, but with no mouse message).
void SetCursorShape();

}  // namespace w16::user
