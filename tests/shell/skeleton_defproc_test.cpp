// The saver window's default behaviour: what ends the saver, and what it refuses.
//
// Each case runs in a child process of its own, since the procedure keeps its state in
// static variables, with a window of its own whose procedure is DEFSCREENSAVERPROC and
// password protection off, so that every close request is granted at once.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kernel/kernel_state.h"
#include "scenario/child.h"
#include "shell/globals.h"
#include "shell/skeleton.h"
#include "support/test_system.h"

namespace {

const w16::kernel::ModuleImage kShellTest{"SHELLTST"};

// Every message goes to the default procedure unchanged, so what SendMessage returns in the tests
// is that procedure's own answer.
LRESULT CALLBACK TestSaverProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DEFSCREENSAVERPROC(hWnd, msg, wParam, lParam);
}

// Turns password protection on or off in control.ini, where the gate reads it afresh at
// every close request. The test's module has no prompt to show, so with protection on
// every request is refused.
void SetProtected(BOOL fProtected) {
    // The section, key and file names are globals that WithSaverWindow fills in, so this has to be
    // called from inside its body.
    WritePrivateProfileString(szAppName, szIsPassword, fProtected ? "1" : "0", szIniFile);
}

// Runs `body` in a child, with a full-screen window that has the shell's default
// behaviour and the texts that the password gate reads.
int WithSaverWindow(const std::function<void(HWND)>& body) {
    return w16test::RunInChild([&] {
        // The system comes first because loading the module and creating the window depend on it,
        // and it lasts until the lambda ends, after the body has run.
        w16test::TestSystem platform;
        HINSTANCE instance = w16::kernel::TheKernel().modules().Load(kShellTest);
        hMainInstance = instance;
        // These names must be in place before the first close request, because the gate looks up
        // its setting under them. With nothing written to control.ini, protection counts as off.
        lstrcpy(szAppName, "Screen Saver.Grallix");
        lstrcpy(szIsPassword, "PWProtected");
        lstrcpy(szIniFile, "control.ini");
        WNDCLASS wc{};
        wc.lpfnWndProc = TestSaverProc;
        wc.hInstance = instance;
        wc.lpszClassName = "TestSaver";
        // A failed ASSERT leaves just this lambda, so the body is skipped when there is no class
        // or window to test.
        ASSERT_NE(RegisterClass(&wc), 0);
        hMainWindow = CreateWindowEx(WS_EX_TOPMOST, "TestSaver", "", WS_POPUP | WS_VISIBLE, 0, 0,
                                     640, 480, 0, 0, instance, nullptr);
        ASSERT_NE(hMainWindow, 0);
        body(hMainWindow);
    });
}

// How many WM_CLOSE messages wait in the queue for the window; takes them out.
int TakeCloses(HWND hwnd) {
    // Taking the messages out without dispatching them keeps the window alive, since the default
    // handling of WM_CLOSE would destroy it. It also means that a second call counts just the
    // closes posted since the first.
    MSG msg;
    int count = 0;
    while (PeekMessage(&msg, hwnd, WM_CLOSE, WM_CLOSE, PM_REMOVE)) count++;
    return count;
}

// Moves the cursor and tells the window, as the system would.
LRESULT MoveTo(HWND hwnd, int x, int y) {
    // The cursor is set before the message is sent, so the procedure finds the same position
    // whether it reads the message or asks for the cursor.
    SetCursorPos(x, y);
    return SendMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
}

struct MoveCase {
    const char* name;
    std::vector<POINT> offsets;  // from the first recorded position, one move each
    int closes;
};

// googletest finds this overload by the argument's type and prints the case by name in its
// reports, not as raw bytes.
void PrintTo(const MoveCase& c, std::ostream* out) {
    *out << c.name;
}

class MovementThresholdTest : public testing::TestWithParam<MoveCase> {};

TEST_P(MovementThresholdTest, ClosesOnlyBeyondThreePixels) {
    const MoveCase& c = GetParam();
    EXPECT_EQ(WithSaverWindow([&](HWND hwnd) {
                  // The first move sets the start position that the later offsets are measured
                  // from. Without it, the first offset would be recorded and not compared.
                  MoveTo(hwnd, 300, 200);
                  EXPECT_EQ(TakeCloses(hwnd), 0) << "the first move only records";
                  for (POINT offset : c.offsets) MoveTo(hwnd, 300 + offset.x, 200 + offset.y);
                  EXPECT_EQ(TakeCloses(hwnd), c.closes);
              }),
              0);
}

// The distance is the horizontal plus the vertical offset, and it must exceed 3: {2, 1} gives 3
// and stays, {2, 2} gives 4 and closes. It is taken from the start, not from the previous move, so
// steps of one pixel close on reaching {4, 0}, while going back and forth within 3 pixels does
// not. Once {10, 0} has asked for the close, the farther moves add no second one.
INSTANTIATE_TEST_SUITE_P(
    Moves, MovementThresholdTest,
    testing::Values(MoveCase{"ThreeRight", {{3, 0}}, 0}, MoveCase{"TwoRightOneDown", {{2, 1}}, 0},
                    MoveCase{"ThreeUp", {{0, -3}}, 0}, MoveCase{"TwoRightTwoDown", {{2, 2}}, 1},
                    MoveCase{"FourLeft", {{-4, 0}}, 1},
                    MoveCase{"SmallMovesAddUp", {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, 1},
                    MoveCase{"BackAndForthStaysHome", {{3, 0}, {0, 0}, {-3, 0}, {0, 3}}, 0},
                    MoveCase{"OnlyOneCloseForManyMoves", {{10, 0}, {20, 0}, {40, 40}}, 1}),
    [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST(SaverInputTest, AnyKeyClosesOnceAndLaterInputIsDropped) {
    for (UINT msg : {WM_KEYDOWN, WM_SYSKEYDOWN}) {
        EXPECT_EQ(WithSaverWindow([&](HWND hwnd) {
                      // A modifier key on its own is enough.
                      SendMessage(hwnd, msg, VK_SHIFT, 0);
                      EXPECT_EQ(TakeCloses(hwnd), 1);
                      EXPECT_EQ(SendMessage(hwnd, WM_KEYDOWN, 'A', 0), 0);
                      EXPECT_EQ(SendMessage(hwnd, WM_LBUTTONDOWN, 0, 0), 0);
                      // Two moves are needed to prove the point: the first could pass as the
                      // recording one, but the second is 180 pixels away and would post a close if
                      // the pending one did not suppress it.
                      MoveTo(hwnd, 10, 10);
                      MoveTo(hwnd, 100, 100);
                      EXPECT_EQ(TakeCloses(hwnd), 0);
                  }),
                  0);
    }
}

struct NudgeCase {
    const char* name;
    UINT msg;
    POINT press;
    POINT after;
};

void PrintTo(const NudgeCase& c, std::ostream* out) {
    *out << c.name;
}

class CursorNudgeTest : public testing::TestWithParam<NudgeCase> {};

TEST_P(CursorNudgeTest, ButtonPressNudgesTheCursorAndCloses) {
    const NudgeCase& c = GetParam();
    EXPECT_EQ(WithSaverWindow([&](HWND hwnd) {
                  // The message does not move the cursor by itself, so it is put at the press
                  // position first, and the nudge starts from there.
                  SetCursorPos(c.press.x, c.press.y);
                  SendMessage(hwnd, c.msg, MK_LBUTTON, MAKELPARAM(c.press.x, c.press.y));
                  POINT pt;
                  GetCursorPos(&pt);
                  EXPECT_EQ(pt.x, c.after.x);
                  EXPECT_EQ(pt.y, c.after.y);
                  // Exactly one close also shows that the nudge is not counted as a movement with
                  // a close of its own.
                  EXPECT_EQ(TakeCloses(hwnd), 1);
              }),
              0);
}

// With room on both sides the cursor ends one pixel right and one up, so (100, 100) becomes (101,
// 99). The screen is 640 by 480, which makes (639, 479) its last pixel.
INSTANTIATE_TEST_SUITE_P(
    Buttons, CursorNudgeTest,
    testing::Values(NudgeCase{"Left", WM_LBUTTONDOWN, {100, 100}, {101, 99}},
                    NudgeCase{"Right", WM_RBUTTONDOWN, {100, 100}, {101, 99}},
                    NudgeCase{"Middle", WM_MBUTTONDOWN, {100, 100}, {101, 99}},
                    // Bottom right: the cursor cannot move right or down, so it goes left.
                    NudgeCase{"BottomRightCorner", WM_LBUTTONDOWN, {639, 479}, {638, 478}},
                    // Right edge: it can move down, so x is left as moved, clamped.
                    NudgeCase{"RightEdge", WM_LBUTTONDOWN, {639, 200}, {639, 199}}),
    [](const testing::TestParamInfo<NudgeCase>& info) { return std::string(info.param.name); });

TEST(SaverInputTest, ReleasesAndDoubleClicksDoNotClose) {
    EXPECT_EQ(WithSaverWindow([](HWND hwnd) {
                  // The double clicks are sent without the press that would come before them in
                  // real use, because that press would already close the saver.
                  for (UINT msg : {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP, WM_LBUTTONDBLCLK,
                                   WM_RBUTTONDBLCLK, WM_KEYUP, WM_CHAR}) {
                      SendMessage(hwnd, msg, 0, 0);
                  }
                  EXPECT_EQ(TakeCloses(hwnd), 0);
              }),
              0);
}

TEST(SaverCommandTest, ScreenSaveAndCloseCommandsAreIgnored) {
    EXPECT_EQ(WithSaverWindow([](HWND hwnd) {
                  EXPECT_EQ(SendMessage(hwnd, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
                  EXPECT_EQ(SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
                  // Default handling of SC_CLOSE sends WM_CLOSE straight to the window, which
                  // would destroy it without anything entering the queue. The count below would
                  // miss that, so the window itself is checked.
                  EXPECT_TRUE(IsWindow(hwnd));
                  EXPECT_EQ(TakeCloses(hwnd), 0);
              }),
              0);
}

TEST(SaverActivationTest, RefusesToTurnInactiveUntilACloseIsPending) {
    EXPECT_EQ(WithSaverWindow([](HWND hwnd) {
                  // Answering 0 to WM_NCACTIVATE with wParam 0 refuses the change to inactive.
                  EXPECT_EQ(SendMessage(hwnd, WM_NCACTIVATE, 0, 0), 0);
                  SendMessage(hwnd, WM_KEYDOWN, VK_SPACE, 0);
                  // The close from the key is still in the queue here. Comparing with
                  // DefWindowProc shows that the message is now passed on, whatever value the
                  // default gives.
                  EXPECT_EQ(SendMessage(hwnd, WM_NCACTIVATE, 0, 0),
                            DefWindowProc(hwnd, WM_NCACTIVATE, 0, 0));
              }),
              0);
}

TEST(SaverActivationTest, LossOfActivationCountsAsMovement) {
    for (UINT msg : {WM_ACTIVATE, WM_ACTIVATEAPP}) {
        EXPECT_EQ(WithSaverWindow([&](HWND hwnd) {
                      SetCursorPos(50, 50);
                      // wParam 0 means that activation is lost, 1 that it is gained. The message
                      // carries no coordinates, so the position comes from the cursor.
                      SendMessage(hwnd, msg, 0, 0);
                      EXPECT_EQ(TakeCloses(hwnd), 0) << "the first loss only records";
                      SendMessage(hwnd, msg, 1, 0);
                      SetCursorPos(54, 50);
                      // Gaining activation must not record a position either: if (54, 50) became
                      // the new start, the loss below would measure 0 and post nothing. Measured
                      // from (50, 50) it is 4, beyond the limit of 3.
                      SendMessage(hwnd, msg, 1, 0);
                      EXPECT_EQ(TakeCloses(hwnd), 0) << "becoming active checks nothing";
                      SendMessage(hwnd, msg, 0, 0);
                      EXPECT_EQ(TakeCloses(hwnd), 1);
                  }),
                  0);
    }
}

TEST(SaverActivationTest, ActivationLossAndMouseShareTheStartPosition) {
    EXPECT_EQ(WithSaverWindow([](HWND hwnd) {
                  SetCursorPos(50, 50);
                  SendMessage(hwnd, WM_ACTIVATEAPP, 0, 0);
                  // This is the first mouse move, yet it closes: it is compared with the (50, 50)
                  // recorded at the activation loss, 2 + 2 = 4 pixels away. With a start of its
                  // own, the mouse would just record here.
                  MoveTo(hwnd, 52, 52);
                  EXPECT_EQ(TakeCloses(hwnd), 1);
              }),
              0);
}

TEST(SaverRefusalTest, RefusedMoveRecordsAfreshAndOnlyAFurtherMoveAsksAgain) {
    EXPECT_EQ(WithSaverWindow([](HWND hwnd) {
                  SetProtected(TRUE);
                  MoveTo(hwnd, 300, 200);
                  MoveTo(hwnd, 304, 200);
                  EXPECT_EQ(TakeCloses(hwnd), 0) << "refused";
                  EXPECT_EQ(GetFocus(), hwnd);
                  SetProtected(FALSE);
                  // The refusal has discarded the start. Had 300 or 304 been kept, this move would
                  // be 8 or 4 pixels away and would close, now that protection is off. Instead 308
                  // becomes the start, and 312 is 4 pixels from it.
                  MoveTo(hwnd, 308, 200);
                  EXPECT_EQ(TakeCloses(hwnd), 0) << "only records the new start";
                  MoveTo(hwnd, 312, 200);
                  EXPECT_EQ(TakeCloses(hwnd), 1);
              }),
              0);
}

TEST(SaverRefusalTest, RefusedKeyKeepsTheStartAndLetsTheNextRequestThrough) {
    EXPECT_EQ(WithSaverWindow([](HWND hwnd) {
                  MoveTo(hwnd, 300, 200);
                  SetProtected(TRUE);
                  // Neither refused request may leave a close marked as pending, or the move below
                  // would be dropped as later input.
                  SendMessage(hwnd, WM_KEYDOWN, 'A', 0);
                  SendMessage(hwnd, WM_LBUTTONDOWN, 0, 0);
                  EXPECT_EQ(TakeCloses(hwnd), 0);
                  SetProtected(FALSE);
                  // A refused key or button leaves the start at 300, unlike a refused move, so
                  // this single move is 4 pixels away and closes at once. If the start had been
                  // discarded, it would just be recorded.
                  MoveTo(hwnd, 304, 200);
                  EXPECT_EQ(TakeCloses(hwnd), 1) << "measured from the first start";
              }),
              0);
}

TEST(SaverLifetimeTest, DestroyPostsTheQuitMessage) {
    EXPECT_EQ(WithSaverWindow([](HWND hwnd) {
                  DestroyWindow(hwnd);
                  MSG msg;
                  // WM_QUIT belongs to the thread's queue and not to a window, so the filter is 0
                  // and not the destroyed handle. The ASSERT stops the test before it reads a
                  // message that was not filled in.
                  ASSERT_TRUE(PeekMessage(&msg, 0, WM_QUIT, WM_QUIT, PM_REMOVE));
                  EXPECT_EQ(msg.wParam, 0);
              }),
              0);
}

}  // namespace
