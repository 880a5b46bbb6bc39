// The cursor: shape, show count, position, and the window it points at.
#include "user/cursor.h"

#include <algorithm>

#include "display/display.h"
#include "user/user_state.h"
#include "user/window.h"
#include "windows.h"

namespace w16::user {

// Keeps the cursor's state in the User object's CursorState and passes changes to the display
// driver when there is one. SetCursor and ShowCursor change that state and then call
// UpdateCursorVisibility to work out whether the cursor shows, while SetCursorShape asks the
// window under the cursor to choose a shape.
HCURSOR ArrowCursor() {
    User& user = TheUser();
    if (!user.cursor().arrow)
        user.cursor().arrow = LoadCursor(0, IDC_ARROW);
    return user.cursor().arrow;
}

void UpdateCursorVisibility() {
    CursorState& cursor = TheUser().cursor();
    bool visible = cursor.showCount >= 0 && (!cursor.set || cursor.current);
    // Only a change goes further: two hides take showCount from 0 to -1 and then -2, and the
    // second stops here.
    if (visible == cursor.shownToDriver)
        return;
    cursor.shownToDriver = visible;
    if (display::Driver* driver = TheUser().display().driver())
        driver->ShowCursor(visible);
}

POINT ClampToScreen(int x, int y) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. On a screen 640 wide, x = 700 becomes 639.
    SIZE s = TheUser().screen();
    return POINT{static_cast<int16_t>(std::clamp(x, 0, std::max(0, s.cx - 1))),
                 static_cast<int16_t>(std::clamp(y, 0, std::max(0, s.cy - 1)))};
}

Window* MouseTarget(POINT at) {
    Window* w = WindowAt(at);
    if (w->hwnd == TheUser().desktop() || (w->style & WS_DISABLED) ||
        (TopLevelOf(w)->style & WS_DISABLED))
        return nullptr;
    return w;
}

void SetCursorShape() {
    User& user = TheUser();
    Window* w = GetCapture() ? nullptr : MouseTarget(user.cursor().position);
    if (!w)
        return;
    HWND hwnd = w->hwnd;
    POINT at = user.cursor().position;
    LRESULT hit = SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
    // The hit test runs the window's own code, which may destroy it, so the handle is looked up
    // again and w is not reused.
    if (PeekWindow(hwnd))
        SendMessage(hwnd, WM_SETCURSOR, hwnd, MAKELPARAM(hit, WM_MOUSEMOVE));
}

}  // namespace w16::user

using namespace w16;
using namespace w16::user;

HCURSOR WINAPI SetCursor(HCURSOR hcur) {
    CursorState& cursor = TheUser().cursor();
    HCURSOR previous = cursor.set ? cursor.current : ArrowCursor();
    cursor.current = hcur;
    cursor.set = true;
    UpdateCursorVisibility();
    return previous;
}

int WINAPI ShowCursor(BOOL fShow) {
    CursorState& cursor = TheUser().cursor();
    cursor.showCount += fShow ? 1 : -1;
    UpdateCursorVisibility();
    return cursor.showCount;
}

void WINAPI GetCursorPos(POINT FAR* lppt) {
    if (lppt)
        *lppt = TheUser().cursor().position;
}

// The driver follows; its pointer's arrival is not reported back as a movement.
void WINAPI SetCursorPos(int x, int y) {
    POINT p = ClampToScreen(x, y);
    TheUser().cursor().position = p;
    if (display::Driver* driver = TheUser().display().driver())
        driver->WarpCursor(p);
}
