// Activation, focus and capture, and the rules that turn driver input into messages.
#include "kernel/services.h"
#include "user_fixture.h"

namespace w16test {
namespace {

using w16::display::MouseButton;
using InputTest = UserTest;
using Pairs = std::vector<std::pair<HWND, UINT>>;

// Both windows belong to one task, so this pins the order for a switch inside it. Creating b
// visible is what takes activation from a, and ClearLog in between keeps a's own activation out of
// the comparison.
TEST_F(InputTest, ActivationRunsInTheSystemsOrder) {
    HWND a = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    ClearLog();
    HWND b = Make(WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
    // WM_ACTIVATEAPP is asked for but expected nowhere: it marks a change of task, and none
    // happens here. The old window hears of its loss completely before the new one hears anything,
    // and the focus moves last.
    EXPECT_EQ(Sequence({WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS, WM_SETFOCUS}),
              (Pairs{{a, WM_NCACTIVATE},
                     {a, WM_ACTIVATE},
                     {b, WM_NCACTIVATE},
                     {b, WM_ACTIVATE},
                     {a, WM_KILLFOCUS},
                     {b, WM_SETFOCUS}}));
    auto activates = Of(WM_ACTIVATE);
    EXPECT_EQ(activates[0].wParam, WA_INACTIVE);
    // The low word of lParam names the other party: a is told that b takes over, and b that it
    // follows a.
    EXPECT_EQ(LOWORD(activates[0].lParam), b);
    EXPECT_EQ(activates[1].wParam, WA_ACTIVE);
    EXPECT_EQ(LOWORD(activates[1].lParam), a);
    EXPECT_EQ(Of(WM_NCACTIVATE)[0].wParam, FALSE);
}

TEST_F(InputTest, AWindowRefusingNcActivateStaysActiveUntilItGoes) {
    HWND saver = Make(WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, WS_EX_TOPMOST);
    // An answer with a value stands in for the window procedure's result, while nullopt lets the
    // message take its normal course.
    answer = [saver](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        // Zero refuses, and it does so just for wParam 0, the request to become inactive. Being
        // activated is still accepted.
        if (h == saver && m == WM_NCACTIVATE && !w)
            return 0;
        return std::nullopt;
    };
    // A new visible pop-up would normally become active, as in the test above. Here the saver's
    // refusal stops that, and the explicit SetActiveWindow after it as well.
    HWND other = Make(WS_POPUP | WS_VISIBLE, 10, 10, 50, 50);
    EXPECT_EQ(GetActiveWindow(), saver);
    SetActiveWindow(other);
    EXPECT_EQ(GetActiveWindow(), saver);
    // Giving other the focus would mean activating it first, so the refusal blocks this too: the
    // call returns 0 and the focus stays put.
    EXPECT_EQ(SetFocus(other), 0);
    EXPECT_EQ(GetFocus(), saver);
    // Destruction cannot be refused. The activation passes to the remaining window, even though
    // the answer for the saver is still installed.
    DestroyWindow(saver);
    EXPECT_EQ(GetActiveWindow(), other);
}

TEST_F(InputTest, LosingTheLastActiveWindowDeactivatesTheTask) {
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    ClearLog();
    // No other window can take over, so hiding this one leaves the task with no active window.
    // That is why WM_ACTIVATEAPP with FALSE appears here, between WM_ACTIVATE and WM_KILLFOCUS.
    ShowWindow(hwnd, SW_HIDE);
    EXPECT_EQ(Sequence({WM_SHOWWINDOW, WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS}),
              (Pairs{{hwnd, WM_SHOWWINDOW},
                     {hwnd, WM_NCACTIVATE},
                     {hwnd, WM_ACTIVATE},
                     {hwnd, WM_ACTIVATEAPP},
                     {hwnd, WM_KILLFOCUS}}));
    EXPECT_EQ(Of(WM_ACTIVATEAPP).back().wParam, FALSE);
    EXPECT_EQ(GetActiveWindow(), 0);
    EXPECT_EQ(GetFocus(), 0);
}

TEST_F(InputTest, KeysGoToTheFocusOrAsSystemKeysToTheActiveWindow) {
    HWND main = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND edit = Make(WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, main);
    SetFocus(edit);
    driver().Key('A');
    driver().KeyDown(VK_MENU);
    driver().Key('F');
    driver().KeyUp(VK_MENU);
    driver().Key(VK_F10);
    Pump();
    // Alt's own press and release count as system keys, and so do F's while Alt is down, which
    // gives two downs and then two ups. F10 is a system key without any Alt.
    EXPECT_EQ(Sequence({WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP}),
              (Pairs{{edit, WM_KEYDOWN},
                     {edit, WM_KEYUP},
                     {edit, WM_SYSKEYDOWN},
                     {edit, WM_SYSKEYDOWN},
                     {edit, WM_SYSKEYUP},
                     {edit, WM_SYSKEYUP},
                     {edit, WM_SYSKEYDOWN},
                     {edit, WM_SYSKEYUP}}));
    auto down = Of(WM_KEYDOWN).front();
    EXPECT_EQ(down.wParam, 'A');
    EXPECT_EQ(down.lParam & 0xFFFF, 1);
    // Bit 31 of lParam is set for a release; the low word checked above is the repeat count, 1 for
    // a single press.
    EXPECT_TRUE(Of(WM_KEYUP).front().lParam & (1u << 31));
    // Index 1 is the press of F, since index 0 is Alt itself.
    EXPECT_TRUE(Of(WM_SYSKEYDOWN)[1].lParam & (1 << 29));  // Alt held
    ClearLog();
    // With the focus nowhere, even a plain B turns into a system key and goes to the active
    // window. WM_KEYDOWN is in the filter to show that no ordinary press is made.
    SetFocus(0);
    driver().Key('B');
    Pump();
    EXPECT_EQ(Sequence({WM_KEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP}),
              (Pairs{{main, WM_SYSKEYDOWN}, {main, WM_SYSKEYUP}}));
}

TEST_F(InputTest, MouseGoesToTheWindowUnderItOrTheCapture) {
    HWND left = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND right = Make(WS_POPUP | WS_VISIBLE | WS_CAPTION, 200, 0, 100, 100);
    driver().Move(50, 60);
    driver().Move(250, 5);  // the caption of the right window
    Pump();
    EXPECT_EQ(Sequence({WM_MOUSEMOVE, WM_NCMOUSEMOVE}),
              (Pairs{{left, WM_MOUSEMOVE}, {right, WM_NCMOUSEMOVE}}));
    // Client coordinates equal screen coordinates here because the window has no frame and sits at
    // 0, 0.
    EXPECT_EQ(Of(WM_MOUSEMOVE).front().lParam, MAKELPARAM(50, 60));
    // A non-client mouse message carries the hit-test code in wParam, where the client message has
    // the button and key state.
    EXPECT_EQ(Of(WM_NCMOUSEMOVE).front().wParam, HTCAPTION);
    ClearLog();
    SetCapture(left);
    // This point lies outside both windows, so nothing but the capture can bring the message to
    // left.
    driver().Move(400, 300);
    driver().Press(MouseButton::Left);
    Pump();
    // WM_SETCURSOR is in the filter and missing from the result: while the mouse is captured, no
    // window is asked to choose a cursor.
    EXPECT_EQ(Sequence({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_SETCURSOR}),
              (Pairs{{left, WM_MOUSEMOVE}, {left, WM_LBUTTONDOWN}}));
    // The coordinates stay relative to the capturing window and may lie outside its 100 x 100
    // area.
    EXPECT_EQ(Of(WM_LBUTTONDOWN).front().lParam, MAKELPARAM(400, 300));
    // The button being pressed is already counted among those held.
    EXPECT_EQ(Of(WM_LBUTTONDOWN).front().wParam, MK_LBUTTON);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), 0);
}

TEST_F(InputTest, ClickingAnInactiveWindowActivatesItAndDisabledWindowsGetNothing) {
    HWND a = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND b = Make(WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
    ClearLog();
    // Window b was created last and is active, so this click on a has to switch.
    driver().Click(50, 50);
    Pump();
    EXPECT_EQ(GetActiveWindow(), a);
    // The window is asked with WM_MOUSEACTIVATE first, and the whole change of activation is over
    // before WM_LBUTTONDOWN arrives. A handler for the press therefore already runs in the active
    // window.
    EXPECT_EQ(Sequence({WM_MOUSEACTIVATE, WM_ACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN}),
              (Pairs{{a, WM_SETCURSOR},
                     {a, WM_MOUSEACTIVATE},
                     {b, WM_ACTIVATE},
                     {a, WM_ACTIVATE},
                     {a, WM_SETCURSOR},
                     {a, WM_LBUTTONDOWN},
                     {a, WM_SETCURSOR}}));
    // The last WM_ACTIVATE is a's own; its code tells a click from activation by a call, which
    // gives WA_ACTIVE.
    EXPECT_EQ(Of(WM_ACTIVATE).back().wParam, WA_CLICKACTIVE);
    ClearLog();
    EnableWindow(b, FALSE);
    EXPECT_EQ(Of(WM_ENABLE).front().wParam, FALSE);
    // The click falls inside b, which is now disabled: it must neither deliver a mouse message to
    // b nor activate it. SetFocus on b below must not activate it either.
    driver().Click(250, 50);
    driver().Key('X');
    SetFocus(b);
    Pump();
    EXPECT_TRUE(Only({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE, WM_MOUSEACTIVATE}, b).empty());
    EXPECT_EQ(GetActiveWindow(), a);
}

TEST_F(InputTest, SecondClickSoonOnTheSameSpotIsADoubleClick) {
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    driver().Click(10, 10);
    // One pixel off still counts as the same spot.
    driver().Click(11, 10);
    driver().Click(11, 10);
    Pump();
    // The third press is a plain one again: a double-click uses up both of its presses, so the
    // next press starts a new pair.
    EXPECT_EQ(Only({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}, hwnd),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
}

struct CursorCase {
    int x, y;
    POINT expected;
};

TEST_F(InputTest, SetCursorPosClampsToTheScreenAndMakesNoMouseMessage) {
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE, 0, 0, 640, 480);
    // The screen is 640 x 480, so the last pixel is 639, 479. Each axis is clamped by itself: 700,
    // 10 becomes 639, 10, with y untouched.
    const CursorCase cases[] = {{100, 100, {100, 100}}, {-5, -7, {0, 0}},
                                {640, 480, {639, 479}}, {700, 10, {639, 10}},
                                {10, 900, {10, 479}},   {639, -1, {639, 0}}};
    for (const CursorCase& c : cases) {
        SetCursorPos(c.x, c.y);
        POINT p;
        GetCursorPos(&p);
        EXPECT_EQ(p.x, c.expected.x) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.expected.y) << c.x << "," << c.y;
        // The driver must be told the clamped position, or the real pointer and GetCursorPos would
        // disagree.
        EXPECT_EQ(driver().warps.back().x, c.expected.x);
    }
    Pump();
    EXPECT_TRUE(Only({WM_MOUSEMOVE}, hwnd).empty());
}

TEST_F(InputTest, CursorShowsWhileTheCountIsNotNegativeAndACursorIsSet) {
    Make(WS_POPUP | WS_VISIBLE, 0, 0, 640, 480);
    // The display count starts at 0, which counts as shown; one hide takes it to -1 and one show
    // brings it back to 0.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(driver().cursorShows, (std::vector<bool>{false}));
    EXPECT_EQ(ShowCursor(TRUE), 0);
    SetCursor(0);
    // Setting no cursor hides the pointer although the count is 0 again, so both conditions have
    // to hold for it to show.
    EXPECT_EQ(driver().cursorShows, (std::vector<bool>{false, true, false}));
    SetCursor(LoadCursor(0, IDC_ARROW));
    EXPECT_EQ(driver().cursorShows.back(), true);
}

TEST_F(InputTest, AWindowAppearingUnderTheRestingCursorChoosesItAtOnce) {
    answer = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_SETCURSOR)
            SetCursor(0);
        return std::nullopt;
    };
    // Nothing is pumped after this, so the hidden cursor expected below must come from the
    // creation of the window itself, not from a queued message.
    Make(WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, WS_EX_TOPMOST);
    EXPECT_EQ(driver().cursorShows, (std::vector<bool>{false}));
    EXPECT_TRUE(Of(WM_MOUSEMOVE).empty());
}

TEST_F(InputTest, CloseRequestBecomesTheCloseCommandOfTheActiveWindow) {
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    driver().CloseRequest();
    Pump();
    auto commands = Of(WM_SYSCOMMAND);
    // An assertion that stops the test, because front() below needs an element.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands.front().wParam, SC_CLOSE);
    EXPECT_FALSE(IsWindow(hwnd));  // DefWindowProc: WM_CLOSE, then destruction
}

TEST_F(InputTest, AltF4ClosesTheTopLevelWindowOfTheFocus) {
    HWND main = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND child = Make(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, main);
    // The focus is in the child, so closing main shows that the key works on the top-level window
    // and not on the one with the focus.
    SetFocus(child);
    driver().KeyDown(VK_MENU);
    driver().Key(VK_F4);
    driver().KeyUp(VK_MENU);
    Pump();
    EXPECT_FALSE(IsWindow(main));
}

// The task-switching keys become system commands sent to the active window; their press
// reaches neither the focus nor the active window as a key.
TEST_F(InputTest, TaskSwitchingKeysAreCommandsOfTheActiveWindow) {
    // A command of 0 means the combination is not reserved: its press must reach the focus as an
    // ordinary key.
    struct Case {
        std::vector<WORD> modifiers;
        WORD key;
        WPARAM command;
    };
    const Case cases[] = {
        {{VK_MENU}, VK_TAB, SC_NEXTWINDOW},
        {{VK_MENU, VK_SHIFT}, VK_TAB, SC_PREVWINDOW},
        {{VK_MENU}, VK_ESCAPE, SC_NEXTWINDOW},
        {{VK_MENU, VK_SHIFT}, VK_ESCAPE, SC_PREVWINDOW},
        {{VK_CONTROL}, VK_ESCAPE, SC_TASKLIST},
        {{VK_CONTROL, VK_SHIFT}, VK_ESCAPE, SC_TASKLIST},
        {{VK_CONTROL, VK_MENU}, VK_ESCAPE, 0},
        {{VK_CONTROL}, VK_TAB, 0},
        {{}, VK_ESCAPE, 0},
    };
    HWND main = Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND child = Make(WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, main);
    answer = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Without this answer the default handling could change the active window, and the later
        // cases would no longer start from main.
        if (m == WM_SYSCOMMAND)
            return 0;  // handled: nothing switches
        return std::nullopt;
    };
    for (const Case& c : cases) {
        SetFocus(child);
        ClearLog();
        for (WORD m : c.modifiers) driver().KeyDown(m);
        driver().Key(c.key);
        for (WORD m : c.modifiers) driver().KeyUp(m);
        Pump();
        auto commands = Of(WM_SYSCOMMAND);
        std::vector<Logged> presses;
        // Both kinds are searched because Alt turns a press into WM_SYSKEYDOWN. The modifiers' own
        // presses are logged too, so the key has to match as well.
        for (UINT m : {WM_KEYDOWN, WM_SYSKEYDOWN}) {
            for (const Logged& l : Of(m)) {
                if (l.wParam == c.key)
                    presses.push_back(l);
            }
        }
        if (!c.command) {
            EXPECT_TRUE(commands.empty()) << c.key;
            ASSERT_EQ(presses.size(), 1u) << c.key;
            EXPECT_EQ(presses.front().hwnd, child);
            continue;
        }
        ASSERT_EQ(commands.size(), 1u) << c.key << " " << c.command;
        // The command goes to main although the child has the focus.
        EXPECT_EQ(commands.front().hwnd, main);
        EXPECT_EQ(commands.front().wParam, c.command);
        EXPECT_TRUE(presses.empty()) << c.key << " " << c.command;
    }
    // A disabled active window gets no command.
    EnableWindow(main, FALSE);
    ClearLog();
    driver().KeyDown(VK_MENU);
    driver().Key(VK_TAB);
    driver().KeyUp(VK_MENU);
    Pump();
    EXPECT_TRUE(Of(WM_SYSCOMMAND).empty());
}

TEST_F(InputTest, AltTabAndAltEscSwitchToTheNextWindowUnlessTheActiveOneRefuses) {
    HWND a = Make(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    HWND b = Make(WS_POPUP | WS_VISIBLE, 60, 0, 50, 50);
    HWND c = Make(WS_POPUP | WS_VISIBLE, 120, 0, 50, 50);
    ASSERT_EQ(GetActiveWindow(), c);
    // Queues the whole combination and pumps it, so its effect can be checked as soon as the call
    // returns.
    auto press = [&](std::initializer_list<WORD> modifiers, WORD key) {
        for (WORD m : modifiers) driver().KeyDown(m);
        driver().Key(key);
        for (WORD m : modifiers) driver().KeyUp(m);
        Pump();
    };
    // The windows stack c, b, a from the top. Alt+Tab activates b and sends c to the bottom,
    // giving b, a, c; Shift+Alt+Esc then brings c back from there.
    press({VK_MENU}, VK_TAB);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);  // the window left went to the bottom
    press({VK_MENU, VK_SHIFT}, VK_ESCAPE);
    EXPECT_EQ(GetActiveWindow(), c);  // backwards: the bottom one
    press({VK_CONTROL}, VK_ESCAPE);
    EXPECT_EQ(GetActiveWindow(), c) << "no task list: Ctrl+Esc switches nothing";
    answer = [](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        // The low four bits of a system command are for the system's own use and must be masked
        // off before comparing.
        if (m == WM_SYSCOMMAND && (w & 0xFFF0) == SC_NEXTWINDOW)
            return 0;
        return std::nullopt;
    };
    // The same keys moved from c to b at the start of this test; now c handles the command itself,
    // so the default switch never runs.
    press({VK_MENU}, VK_TAB);
    EXPECT_EQ(GetActiveWindow(), c);
}

TEST_F(InputTest, TheWaitPresentsMovesTheClockAndEndsWhenTheDriverHasNothingLeft) {
    Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    // Empties the queue of what the creation left, so that the first message fetched below is the
    // key.
    Pump();
    driver().Key('A', 100);
    MSG msg;
    EXPECT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    // The key was queued for time 100, and waiting for it moved the clock there.
    EXPECT_EQ(GetMessageTime(), 100);
    EXPECT_GT(driver().presents, 0);
    // Fetches the key's release, after which the driver has no event left.
    EXPECT_TRUE(GetMessage(&msg, 0, 0, 0));
    try {
        // This wait can never be satisfied, so it has to leave by the exception; returning at all
        // is the failure.
        GetMessage(&msg, 0, 0, 0);
        ADD_FAILURE() << "the run did not end";
    } catch (const w16::kernel::TaskEnded& ended) {
        EXPECT_EQ(ended.status, 124);
    }
}

// GetMessagePos tells where the cursor was when the message last fetched was made, in
// screen coordinates, for mouse and keyboard messages alike.
TEST_F(InputTest, MessagePosIsTheCursorAtTheLastMessage) {
    Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    Pump();
    driver().Move(30, 40, 10);
    driver().Move(70, 20, 20);
    driver().Key('A', 30);
    MSG msg;
    // WM_MOUSELAST lies above the keyboard messages, so this range admits the key as well, yet the
    // move at time 10 comes first.
    ASSERT_TRUE(GetMessage(&msg, 0, 0, WM_MOUSELAST));
    EXPECT_EQ(msg.message, WM_MOUSEMOVE);
    EXPECT_EQ(GetMessagePos(), (DWORD)MAKELONG(30, 40));
    ASSERT_TRUE(GetMessage(&msg, 0, WM_MOUSEMOVE, WM_MOUSEMOVE));
    EXPECT_EQ(GetMessagePos(), (DWORD)MAKELONG(70, 20));
    ASSERT_TRUE(GetMessage(&msg, 0, WM_KEYDOWN, WM_KEYDOWN));
    // The key made no movement of its own, so it reports where the second move left the cursor.
    EXPECT_EQ(GetMessagePos(), (DWORD)MAKELONG(70, 20));
}

TEST_F(InputTest, TerminateEndsTheTaskWith143) {
    Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    // The repeating timer keeps the loop supplied with messages, so the run cannot end for lack of
    // events. The status then tells the two endings apart: 143 here, 124 when nothing is left.
    SetTimer(0, 0, 10, nullptr);
    driver().Terminate(30);
    driver().RunUntil(10000);
    try {
        for (MSG msg; GetMessage(&msg, 0, 0, 0);) DispatchMessage(&msg);
        ADD_FAILURE() << "the run did not end";
    } catch (const w16::kernel::TaskEnded& ended) {
        EXPECT_EQ(ended.status, 143);
    }
}

TEST(UserWithoutDriver, WaitWithNothingDueEndsInsteadOfHanging) {
    TestSystem system;
    MSG msg;
    // With no driver, no timer and an empty queue, nothing could ever wake this wait.
    EXPECT_THROW(GetMessage(&msg, 0, 0, 0), w16::kernel::TaskEnded);
    // A blinking caret is no reason to wait for ever.
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "Plain";
    RegisterClass(&wc);
    HWND hwnd = CreateWindow("Plain", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0, nullptr);
    CreateCaret(hwnd, 0, 1, 8);
    ShowCaret(hwnd);
    ASSERT_NE(hwnd, 0);
    // The loop first works off what the new window has pending. Dispatching matters: WM_PAINT
    // comes back until the window is painted, so fetching alone would never reach the wait that
    // throws.
    EXPECT_THROW(
        for (;;) {
            GetMessage(&msg, 0, 0, 0);
            DispatchMessage(&msg);
        },
        w16::kernel::TaskEnded);
    DestroyWindow(hwnd);
    // With no window the system picks the timer's id, which is why the returned value is kept and
    // compared with wParam.
    UINT id = SetTimer(0, 0, 100, nullptr);
    EXPECT_TRUE(GetMessage(&msg, 0, 0, 0));  // the clock moves to the timer
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, id);
    KillTimer(0, id);
}

}  // namespace
}  // namespace w16test
