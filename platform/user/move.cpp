// Moving a window with the mouse or the keyboard: the loop of SC_MOVE.
//
// Deviation: the real system dragged an outline of the window (drawn in XOR on the screen)
// and moved the window once, when the move ended. Here the window itself moves as the
// pointer moves, each step as SetWindowPos moves it (WM_WINDOWPOSCHANGING, WM_MOVE, the
// driver told): every top-level window is a native window of the user's desktop, and an
// outline drawn outside it could not be seen. The cursor keeps its shape, for want of the
// four-headed arrow among the system's cursors.
#include "user/message.h"
#include "user/move.h"

#include <algorithm>

#include "display/display.h"
#include "user/user_state.h"
#include "user/window.h"
#include "windows.h"

namespace w16::user {
namespace {

bool IsMouseMessage(UINT message) {
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCMOUSEMOVE + 9);
}

bool IsKeyMessage(UINT message) {
    return message >= WM_KEYFIRST && message <= WM_KEYLAST;
}

// One move under way: the window moves by as much as the pointer has moved since the start.
class Move {
  public:
    Move(Window& w, bool keyboard)
        : hwnd_(w.hwnd), active_(GetActiveWindow()), keyboard_(keyboard) {
        start_ = POINT{w.rect.left, w.rect.top};
        limit_ = RECT{0, 0, TheUser().screen().cx, TheUser().screen().cy};
        if (Window* parent = IsChildWindow(w) ? PeekWindow(w.parent) : nullptr) {
            origin_ = POINT{parent->client.left, parent->client.top};
            limit_ = parent->client;
        }
        GetCursorPos(&before_);
        anchor_ = before_;
        if (keyboard) {
            // The pointer goes to the middle of the caption (of the frame above the client
            // area), where it holds the window.
            anchor_ = Held(POINT{static_cast<int16_t>((w.rect.left + w.rect.right) / 2),
                                 static_cast<int16_t>((w.rect.top + w.client.top) / 2)});
            SetCursorPos(anchor_.x, anchor_.y);
        }
        pointer_ = anchor_;
    }

    // The move ends as asked, and also when the window goes, loses the capture, or the
    // activation moves (the window system gave another window the focus).
    bool done() const {
        return done_ || !IsWindow(hwnd_) || GetCapture() != hwnd_ || GetActiveWindow() != active_;
    }

    // Takes every key and mouse message while the move lasts; true when taken. One that
    // comes after the move ended (the activation moved while the loop waited) is left to
    // go where it was sent.
    bool Handle(const MSG& msg) {
        if (done())
            return false;
        switch (msg.message) {
            case WM_MOUSEMOVE:
            case WM_NCMOUSEMOVE:
                Follow(msg.pt);
                return true;
            case WM_LBUTTONUP:
            case WM_NCLBUTTONUP:
                done_ = true;
                return true;
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                Key(msg.wParam);
                return true;
            default:
                return IsMouseMessage(msg.message) || IsKeyMessage(msg.message);
        }
    }

  private:
    void Key(WPARAM vk) {
        int dx = vk == VK_LEFT ? -kMoveKeyStep : vk == VK_RIGHT ? kMoveKeyStep : 0;
        int dy = vk == VK_UP ? -kMoveKeyStep : vk == VK_DOWN ? kMoveKeyStep : 0;
        if (dx || dy) {
            Follow(POINT{Clamp16(pointer_.x + dx), Clamp16(pointer_.y + dy)});
            SetCursorPos(pointer_.x, pointer_.y);
        } else if (vk == VK_RETURN) {
            done_ = true;
        } else if (vk == VK_ESCAPE) {
            Follow(anchor_);
            if (keyboard_)
                SetCursorPos(before_.x, before_.y);
            done_ = true;
        }
    }

    // The point the pointer may hold the window at: inside the screen (a child's parent).
    POINT Held(POINT p) const {
        return POINT{static_cast<int16_t>(std::clamp<int>(p.x, limit_.left, limit_.right - 1)),
                     static_cast<int16_t>(std::clamp<int>(p.y, limit_.top, limit_.bottom - 1))};
    }

    void Follow(POINT to) {
        to = Held(to);
        if (to.x == pointer_.x && to.y == pointer_.y)
            return;
        pointer_ = to;
        SetWindowPos(hwnd_, 0, start_.x - origin_.x + to.x - anchor_.x,
                     start_.y - origin_.y + to.y - anchor_.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    HWND hwnd_;
    HWND active_;  // the active window when the move began
    bool keyboard_;
    POINT start_{};   // the window's top-left at the start, on the screen
    POINT origin_{};  // where SetWindowPos's coordinates start: a child's parent's client area
    RECT limit_{};    // where the pointer may hold the window
    POINT before_{};  // the pointer before the move
    POINT anchor_{};  // where the pointer held the window at the start
    POINT pointer_{};
    bool done_ = false;
};

}  // namespace

void TrackMove(HWND hwnd, WPARAM command) {
    Window* w = PeekWindow(hwnd);
    if (!w || hwnd == TheUser().desktop() || !IsShown(*w))
        return;
    // The press on the caption is the mouse's move (its hit code in the low bits), from where
    // the pointer is; the system menu's Move is the keyboard's.
    bool mouse = (command & 0x000F) == HTCAPTION;
    // Deviation: where the window system places the windows itself (Wayland), it moves a
    // top-level window from the press on its caption, and the window keeps USER's
    // coordinates, which then say nothing of where it shows.
    display::Driver* driver = TheUser().display().driver();
    if (mouse && !IsChildWindow(*w) && driver && driver->MoveByWindowSystem(hwnd))
        return;
    Move move(*w, !mouse);
    SetCapture(hwnd);
    RunModalLoop(
        0, [&] { return move.done(); }, MSGF_MOVE, [&](MSG& msg) { return move.Handle(msg); });
    if (GetCapture() == hwnd)
        ReleaseCapture();
}

}  // namespace w16::user
