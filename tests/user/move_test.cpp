// Moving a window by the user (SC_MOVE): a drag on the caption, and the keyboard's move
// with the arrow keys, Enter and Esc; each step as SetWindowPos moves a window, told to
// the driver, and the point the pointer holds kept on the screen.
#include <string>

#include "user/move.h"
#include "user_fixture.h"

namespace w16test {
namespace {

using w16::user::kMoveKeyStep;

class MoveTest : public UserTest {
  protected:
    // A captioned pop-up at 100, 100, 200 x 100, the active window.
    MoveTest() {
        hwnd = Make(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 100, 200, 100, 0, 0,
                    "Moving");
        ClearLog();
        driver().windowCalls.clear();
    }

    POINT TopLeft() const {
        RECT r;
        GetWindowRect(hwnd, &r);
        return POINT{r.left, r.top};
    }

    // The last place the driver was told of the window.
    POINT Told() {
        POINT at{-1, -1};
        for (const FakeDriver::WindowCall& call : driver().windowCalls) {
            if (call.kind == FakeDriver::WindowCall::Place && call.window.id == hwnd)
                at = POINT{call.window.rect.left, call.window.rect.top};
        }
        return at;
    }

    POINT Cursor() const {
        POINT p;
        GetCursorPos(&p);
        return p;
    }

    HWND hwnd = 0;
};

// A press on the caption moves the window with the pointer until the release: each step
// is a SetWindowPos move (WM_MOVE, the driver told), and the capture ends with the drag.
TEST_F(MoveTest, CaptionDragMovesTheWindowByTheDrag) {
    driver().Move(150, 105);
    driver().Press(w16::display::MouseButton::Left);
    driver().Move(170, 125);
    driver().Move(210, 145);
    driver().Release(w16::display::MouseButton::Left);
    driver().Move(300, 300);  // after the release: no move
    Pump();
    EXPECT_EQ(TopLeft().x, 160);
    EXPECT_EQ(TopLeft().y, 140);
    ASSERT_FALSE(Of(WM_SYSCOMMAND).empty());
    EXPECT_EQ(Of(WM_SYSCOMMAND).front().wParam, SC_MOVE | HTCAPTION);
    // The client area's origin, after each of the two steps.
    std::vector<LPARAM> moves;
    for (const Logged& l : Of(WM_MOVE)) moves.push_back(l.lParam);
    EXPECT_EQ(moves, (std::vector<LPARAM>{MAKELPARAM(121, 140), MAKELPARAM(161, 160)}));
    EXPECT_EQ(Told().x, 160);
    EXPECT_EQ(Told().y, 140);
    EXPECT_EQ(GetCapture(), 0);
    // The window procedure saw no mouse message of the drag.
    EXPECT_TRUE(Of(WM_MOUSEMOVE).empty());
    EXPECT_TRUE(Of(WM_LBUTTONUP).empty());
}

// The pointer cannot leave the screen, and so the point of the caption it holds stays on
// it: the window goes as far as that allows, and no further.
TEST_F(MoveTest, DragKeepsTheHeldPointOfTheCaptionOnTheScreen) {
    struct Case {
        int pressX;  // on the caption, never twice at one place (a double-click)
        int x, y;
        POINT topLeft;
    };
    const Case cases[] = {
        {150, -500, -500, {100 - 150, 100 - 105}},
        {160, 5000, 5000, {100 + 639 - 160, 100 + 479 - 105}},
    };
    for (const Case& c : cases) {
        MoveWindow(hwnd, 100, 100, 200, 100, TRUE);
        driver().Move(c.pressX, 105);
        driver().Press(w16::display::MouseButton::Left);
        driver().Move(c.x, c.y);
        driver().Release(w16::display::MouseButton::Left);
        Pump();
        EXPECT_EQ(TopLeft().x, c.topLeft.x) << c.x;
        EXPECT_EQ(TopLeft().y, c.topLeft.y) << c.y;
    }
}

// The keyboard's move (the system menu's Move) takes the pointer to the caption's middle;
// the arrows move the window a step a press, Enter or a click keeps it there, Esc puts it
// back, and the pointer where it was.
TEST_F(MoveTest, KeyboardMoveMovesByTheArrowsAndEndsAtEnterClickOrEsc) {
    struct Case {
        const char* name;
        std::vector<WORD> keys;
        bool click;
        POINT moved;
    };
    const int s = kMoveKeyStep;
    const Case cases[] = {
        {"enter", {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN}, false, {2 * s, s}},
        {"click", {VK_LEFT, VK_UP}, true, {-s, -s}},
        {"esc", {VK_RIGHT, VK_DOWN, VK_ESCAPE}, false, {0, 0}},
    };
    // The caption's middle: of the border and the caption above the client area.
    const POINT held{200, (100 + 100 + 1 + 19) / 2};
    for (const Case& c : cases) {
        MoveWindow(hwnd, 100, 100, 200, 100, TRUE);
        SetCursorPos(10, 20);
        ClearLog();
        POINT expected = c.moved.x || c.moved.y ? POINT{static_cast<int16_t>(held.x + c.moved.x),
                                                        static_cast<int16_t>(held.y + c.moved.y)}
                                                : POINT{10, 20};
        for (WORD key : c.keys) driver().Key(key);
        if (c.click) {
            driver().Move(expected.x, expected.y);  // where the keys took the pointer
            driver().Press(w16::display::MouseButton::Left);
            driver().Release(w16::display::MouseButton::Left);
        }
        PostMessage(hwnd, WM_SYSCOMMAND, SC_MOVE, 0);
        Pump();
        EXPECT_EQ(TopLeft().x, 100 + c.moved.x) << c.name;
        EXPECT_EQ(TopLeft().y, 100 + c.moved.y) << c.name;
        EXPECT_EQ(Told().x, TopLeft().x) << c.name;
        EXPECT_EQ(Told().y, TopLeft().y) << c.name;
        EXPECT_EQ(Cursor().x, expected.x) << c.name;
        EXPECT_EQ(Cursor().y, expected.y) << c.name;
        EXPECT_TRUE(Of(WM_KEYDOWN).empty()) << c.name << ": the keys are the move's";
        EXPECT_EQ(GetCapture(), 0) << c.name;
    }
}

// Esc during a drag puts the window back where the drag started.
TEST_F(MoveTest, EscDuringADragPutsTheWindowBack) {
    driver().Move(150, 105);
    driver().Press(w16::display::MouseButton::Left);
    driver().Move(250, 205);
    driver().Key(VK_ESCAPE);
    driver().Release(w16::display::MouseButton::Left);
    Pump();
    EXPECT_EQ(TopLeft().x, 100);
    EXPECT_EQ(TopLeft().y, 100);
    EXPECT_EQ(Told().x, 100);
    EXPECT_EQ(Of(WM_MOVE).size(), 2u);  // there and back
}

// The window system giving another window the focus ends the move where it stands: the
// keys after it are that window's.
TEST_F(MoveTest, ActivationOfAnotherWindowEndsTheMove) {
    HWND other = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, 400, 300, 100, 100, 0, 0, "Other");
    SetActiveWindow(hwnd);
    ClearLog();
    driver().Key(VK_RIGHT);
    driver().Queue(w16::display::InputEvent{.kind = w16::display::InputKind::WindowActivated,
                                            .window = other});
    driver().Key(VK_RIGHT);
    PostMessage(hwnd, WM_SYSCOMMAND, SC_MOVE, 0);
    Pump();
    EXPECT_EQ(TopLeft().x, 100 + kMoveKeyStep);
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(GetCapture(), 0);
    ASSERT_EQ(Of(WM_KEYDOWN).size(), 1u);
    EXPECT_EQ(Of(WM_KEYDOWN).front().hwnd, other);
}

}  // namespace
}  // namespace w16test
