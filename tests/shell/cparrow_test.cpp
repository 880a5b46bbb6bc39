// The spin arrow control: ARROWVSCROLLPROC's table and 16-bit arithmetic, ODDARROWWINDOW, and
// a "cpArrow" control in a small dialog driven by timed presses, moves and releases.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/display.h"
#include "kernel/kernel_state.h"
#include "kernel/services.h"
#include "shell/cparrow.h"
#include "shell/globals.h"
#include "support/fake_driver.h"
#include "support/golden.h"
#include "support/test_system.h"
#include "system.h"
#include "windows.h"

namespace {

using w16::display::MouseButton;

// ARROWVSCROLLPROC ----------------------------------------------------------------------

struct StepCase {
    const char* name;
    // Passed as a WORD, so values outside the SB_ codes (9, 0xFFFF) can be tried as well.
    WORD code;
    int16_t value;
    ARROWSTEPS steps;  // bStatus is what the call must write
    int16_t result;
};

// Steps 1, -1, 10, -10; limits 100 .. 0; thumb values 40 and 60.
constexpr ARROWSTEPS Steps(int16_t top = 100, int16_t bottom = 0, BYTE status = ARROW_INRANGE) {
    // In order: line up, line down, page up, page down, top, bottom, thumb position, thumb track,
    // status. The initializer is positional, so it must follow the field order of ARROWSTEPS.
    return ARROWSTEPS{1, -1, 10, -10, top, bottom, 40, 60, status};
}

class ArrowScrollProcTest : public testing::TestWithParam<StepCase> {};

TEST_P(ArrowScrollProcTest, GivesTheValueWithinTheLimits) {
    const StepCase& c = GetParam();
    ARROWSTEPS steps = c.steps;
    // Start from a value unlike the expected status, so that a call which leaves bStatus alone
    // fails the comparison below.
    steps.bStatus = 0xEE;
    EXPECT_EQ(ARROWVSCROLLPROC(c.code, c.value, &steps), c.result);
    EXPECT_EQ(steps.bStatus, c.steps.bStatus);
    EXPECT_EQ(steps.nTop, c.steps.nTop) << "only bStatus is written";
    EXPECT_EQ(steps.nLineUp, c.steps.nLineUp);
}

// The step is added first, then the limits hold the sum: page down from 5 gives 5 - 10 = -5, which
// is below 0, so the result is 0 with ARROW_ATBOTTOM. An unknown code adds nothing but is still
// held. In the wrapping cases 32767 + 1 becomes -32768, and -32768 - 10 becomes 32758; with a
// bottom of 0 the wrapped -32768 is then held at 0.
INSTANTIATE_TEST_SUITE_P(
    Codes, ArrowScrollProcTest,
    testing::Values(
        StepCase{"LineUp", SB_LINEUP, 5, Steps(), 6},
        StepCase{"LineDown", SB_LINEDOWN, 5, Steps(), 4},
        StepCase{"PageUp", SB_PAGEUP, 5, Steps(), 15},
        StepCase{"PageDownHeldAtBottom", SB_PAGEDOWN, 5, Steps(100, 0, ARROW_ATBOTTOM), 0},
        StepCase{"LineUpHeldAtTop", SB_LINEUP, 5,
                 ARROWSTEPS{1, -1, 10, -10, 5, 0, 0, 0, ARROW_ATTOP}, 5},
        StepCase{"ThumbPosition", SB_THUMBPOSITION, 5, Steps(), 40},
        StepCase{"ThumbTrack", SB_THUMBTRACK, 5, Steps(), 60},
        StepCase{"ThumbTrackHeldAtTop", SB_THUMBTRACK, 5, Steps(50, 0, ARROW_ATTOP), 50},
        StepCase{"Top", SB_TOP, 5, Steps(), 100}, StepCase{"Bottom", SB_BOTTOM, 5, Steps(), 0},
        StepCase{"BottomEqualToTop", SB_BOTTOM, 5, Steps(7, 7), 7},
        StepCase{"EndScrollKeepsTheValue", SB_ENDSCROLL, 33, Steps(), 33},
        StepCase{"EndScrollHoldsAnOutsideValue", SB_ENDSCROLL, 500, Steps(100, 0, ARROW_ATTOP),
                 100},
        StepCase{"UnknownCodeLikeEndScroll", 9, 50, Steps(10, 0, ARROW_ATTOP), 10},
        StepCase{"UnknownHighCode", 0xFFFF, -3, Steps(100, 0, ARROW_ATBOTTOM), 0},
        // The upper limit is tested first: with the limits crossed it wins.
        StepCase{"CrossedLimitsTopWins", SB_LINEUP, 5, Steps(0, 10, ARROW_ATTOP), 0},
        StepCase{"CrossedLimitsBelowTop", SB_LINEDOWN, -5, Steps(0, 10, ARROW_ATBOTTOM), 10},
        // 16-bit arithmetic: the sum wraps before the limits are applied.
        StepCase{"WrapsUpToMinimum", SB_LINEUP, 32767,
                 ARROWSTEPS{1, -1, 10, -10, 32767, -32768, 0, 0, ARROW_INRANGE}, -32768},
        StepCase{"WrapsDownToMaximum", SB_PAGEDOWN, -32768,
                 ARROWSTEPS{1, -1, 10, -10, 32767, -32768, 0, 0, ARROW_INRANGE}, 32758},
        StepCase{"WrapThenHeldAtBottom", SB_LINEUP, 32767,
                 ARROWSTEPS{1, -1, 10, -10, 32767, 0, 0, 0, ARROW_ATBOTTOM}, 0}),
    [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

// The control in a dialog ---------------------------------------------------------------

constexpr WORD kArrowId = 200;
constexpr int kArrowX = 10;  // where the dialog puts the control, client pixels
constexpr int kArrowY = 10;
constexpr int kArrowWidth = 14;
constexpr int kArrowHeight = 31;  // rows 0..14 upper, 15 the divider row, 16..30 lower

// A dialog template in the 16-bit layout: a captioned dialog holding one "cpArrow" control.
std::vector<BYTE> ArrowDialogTemplate() {
    std::vector<BYTE> t;
    // Little-endian and packed: the template has no alignment padding, so the bytes go in one
    // after another.
    auto word = [&](WORD w) {
        t.push_back(LOBYTE(w));
        t.push_back(HIBYTE(w));
    };
    // Low word first, to match the byte order of `word`.
    auto dword = [&](DWORD d) {
        word(LOWORD(d));
        word(HIWORD(d));
    };
    // Strings are single-byte and end in a zero, which is also how an empty string is stored.
    auto text = [&](const char* s) {
        for (; *s; ++s) t.push_back((BYTE)*s);
        t.push_back(0);
    };
    // DS_SETFONT promises a point size and a face name after the caption. Without that flag the
    // two must go too, or the control's data would be read from the wrong offset.
    dword(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
    // The number of controls, one byte in the 16-bit layout; it must agree with the items that
    // follow.
    t.push_back(1);
    // Position and size of the dialog, in dialog units rather than pixels.
    word(20), word(20), word(100), word(60);
    // Menu, window class and caption; the empty strings mean no menu and the standard dialog
    // class.
    text(""), text(""), text("Arrow");
    word(8), text("MS Sans Serif");
    // Position, size and id of the control. WM_INITDIALOG moves it to a fixed pixel rectangle, so
    // these dialog units do not affect the tests.
    word(4), word(4), word(8), word(16), word(kArrowId);
    dword(WS_CHILD | WS_VISIBLE);
    text("cpArrow"), text("");
    // No creation data follows the control.
    t.push_back(0);
    return t;
}

// Defined before kResources, which keeps a pointer into this vector: objects in one source file
// are initialized in the order written, and the bytes must stay in place while the module is in
// use.
const std::vector<BYTE> kTemplate = ArrowDialogTemplate();
// Type 5 is a dialog resource; name 1 is what MAKEINTRESOURCE(1) asks for in Run.
const w16::kernel::ResourceEntry kResources[] = {
    {{5, nullptr}, {1, nullptr}, kTemplate.data(), kTemplate.size()}};
const w16::kernel::ModuleImage kImage{"ARROWDLG", "spin arrow test", 0, 0, 0x030A, kResources, {}};

// One WM_VSCROLL as the dialog received it.
struct Scroll {
    WPARAM code;
    DWORD at;  // virtual milliseconds after the first press
    // The control's id in the low word, its window handle in the high word.
    LPARAM lParam;
};

// A test hands Run a script. WM_INITDIALOG places the control and queues the script's input, each
// WM_VSCROLL is then recorded with its time, and the queued Esc arrives as IDCANCEL, which
// captures the control and ends the dialog. The test checks the records once Run has returned.
class ArrowControlTest : public testing::Test {
  protected:
    ArrowControlTest() {
        w16::Settings settings = w16test::TestSettings(dir_.path());
        settings.runtimeDir = dir_.path();
        settings.tickMs = 1;  // timers due to the millisecond
        // The system comes first: loading the module and registering the class below work on its
        // kernel, and DialogProc queues input through driver_.
        system_ =
            std::make_unique<w16::System>(std::move(settings), w16test::FakeDriver::Maker(driver_));
        hMainInstance = w16::kernel::TheKernel().modules().Load(kImage);
        // DialogProc is static and gets no fixture pointer from DialogBox, so it finds the running
        // test here.
        current_ = this;
        // The template names the class "cpArrow", so it must be registered before a dialog is
        // created.
        EXPECT_TRUE(RegisterArrowClass(hMainInstance));
    }
    ~ArrowControlTest() override {
        current_ = nullptr;
        system_->SkipExitReport();
    }

    // Runs the dialog. `script` queues the input once the control is in place: it gets the
    // control's screen rectangle and the moment of the first press; the dialog then ends
    // with Esc at `endAt` milliseconds after that moment.
    void Run(const std::function<void(w16test::FakeDriver&, const RECT&, uint64_t)>& script,
             uint64_t endAt) {
        // Kept in members because DialogProc needs them while DialogBox is still running.
        script_ = script;
        endAt_ = endAt;
        try {
            // The 0 is the result DialogProc gives EndDialog. A failed ASSERT_EQ leaves Run only;
            // the calling test goes on to its own checks.
            ASSERT_EQ(DialogBox(hMainInstance, MAKEINTRESOURCE(1), 0, DialogProc), 0);
        } catch (const w16::kernel::TaskEnded&) {
            FAIL() << "the dialog did not end";
        }
    }

    // Comparing the whole list checks the order and the number of messages, so an extra repeat
    // fails too.
    std::vector<WPARAM> Codes() const {
        std::vector<WPARAM> codes;
        for (const Scroll& s : scrolls) codes.push_back(s.code);
        return codes;
    }
    std::vector<DWORD> Times() const {
        std::vector<DWORD> times;
        for (const Scroll& s : scrolls) times.push_back(s.at);
        return times;
    }
    // Finds the objects by the wording of the live list, so the text searched for must match the
    // one the system uses for procedure instances.
    bool NoProcInstanceLeft() const {
        for (const std::string& s : system_->LiveObjects()) {
            if (s.find("procedure instance") != std::string::npos)
                return false;
        }
        return true;
    }
    // The top byte is masked off so that only the colour is compared.
    uint32_t ScreenPixel(int x, int y) { return system_->display().screen().Row(y)[x] & 0xFFFFFF; }

    // Run appends and never clears, so a test that runs two dialogs clears the list between them.
    std::vector<Scroll> scrolls;
    // Set in WM_INITDIALOG before the script runs; it names a live window only until the dialog
    // ends.
    HWND hArrow = 0;
    RECT rcArrow{};  // screen coordinates
    // Samples taken while the dialog runs: the highlight of each half, by a pixel of it.
    std::vector<std::pair<uint32_t, uint32_t>> halves;
    w16test::Picture shown;       // the control as the dialog showed it when Esc came
    std::function<void()> atEnd;  // runs when Esc comes, before the dialog ends

    // Scripts queue input up to 50 ms ahead of the first press, and that still has to lie after
    // the moment WM_INITDIALOG runs.
    static constexpr uint64_t kStart = 100;  // the first press, after the dialog has shown

  private:
    static BOOL CALLBACK DialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
        ArrowControlTest* t = current_;
        switch (msg) {
            case WM_INITDIALOG: {
                t->hArrow = GetDlgItem(hDlg, kArrowId);
                // A fixed pixel size makes the rows of both halves known whatever the dialog font.
                // It has to come before GetWindowRect, since the script aims the mouse by that
                // rectangle.
                MoveWindow(t->hArrow, kArrowX, kArrowY, kArrowWidth, kArrowHeight, TRUE);
                GetWindowRect(t->hArrow, &t->rcArrow);
                uint64_t start = GetTickCount() + kStart;
                t->start_ = start;
                t->script_(*t->driver_, t->rcArrow, start);
                // Esc counts from the first press, so endAt must lie beyond the script's last
                // event for that event to be seen.
                t->driver_->Key(VK_ESCAPE, start + t->endAt_);
                SetFocus(t->hArrow);  // where the keys go: Esc ends the dialog from there
                // FALSE keeps the focus set above; TRUE would let the dialog manager choose the
                // focus itself.
                return FALSE;
            }
            case WM_VSCROLL:
                t->scrolls.push_back(Scroll{wParam, (DWORD)(GetTickCount() - t->start_), lParam});
                // One sample for each message, taken while it is handled: halves[i] shows the
                // control at scrolls[i] as long as neither list is cleared alone.
                t->SampleHalves();
                return TRUE;
            case WM_COMMAND:
                if (wParam == IDCANCEL) {
                    // Runs while hArrow is still a window, so it can send messages to the control.
                    if (t->atEnd)
                        t->atEnd();
                    // The picture has to be taken before EndDialog takes the dialog off the
                    // screen.
                    t->shown = w16test::CaptureScreen(t->system_->display().screen(), t->rcArrow);
                    EndDialog(hDlg, 0);
                }
                return TRUE;
        }
        return FALSE;
    }

    // A pixel of each half away from the triangles: button face, or its inverse.
    void SampleHalves() {
        // One pixel in from the left edge, on rows 2 and 28 of 0..30: a rectangle's bottom is
        // exclusive, so bottom - 3 is the third row from the end.
        halves.emplace_back(ScreenPixel(rcArrow.left + 1, rcArrow.top + 2),
                            ScreenPixel(rcArrow.left + 1, rcArrow.bottom - 3));
    }

    // Declared before system_ and so destroyed after it: the system's settings point into this
    // directory.
    w16test::TempDir dir_;
    // Not deleted here; valid while system_ lives.
    w16test::FakeDriver* driver_ = nullptr;
    std::unique_ptr<w16::System> system_;
    std::function<void(w16test::FakeDriver&, const RECT&, uint64_t)> script_;
    uint64_t endAt_ = 0;
    uint64_t start_ = 0;
    // One fixture at a time: set in the constructor, cleared in the destructor.
    static inline ArrowControlTest* current_ = nullptr;
};

int UpperY(const RECT& rc) {
    return rc.top + 3;
}
int LowerY(const RECT& rc) {
    return rc.bottom - 3;
}
// For 31 rows this is top + 15, the row that belongs to neither half for the mouse. The line
// itself is painted on row 14.
int DividerY(const RECT& rc) {
    return (rc.top + rc.bottom) / 2;
}
int MidX(const RECT& rc) {
    return (rc.left + rc.right) / 2;
}

// Inverting takes each byte from 255: 0xFF - 0xC0 = 0x3F.
constexpr uint32_t kFace = 0xC0C0C0;      // COLOR_BTNFACE
constexpr uint32_t kInverted = 0x3F3F3F;  // the face inverted

// The first code comes with the press, the next after 200 ms, then one every 50 ms up to 350. The
// release at 370 comes before the tick at 400 and sends SB_ENDSCROLL at once.
TEST_F(ArrowControlTest, LeftPressRepeatsAfter200ThenEvery50UntilRelease) {
    Run(
        [](w16test::FakeDriver& d, const RECT& rc, uint64_t t) {
            d.Move(MidX(rc), UpperY(rc), t - 10);
            d.Press(MouseButton::Left, t);
            d.Release(MouseButton::Left, t + 370);
        },
        500);
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{SB_LINEUP, SB_LINEUP, SB_LINEUP, SB_LINEUP, SB_LINEUP,
                                            SB_ENDSCROLL}));
    EXPECT_EQ(Times(), (std::vector<DWORD>{0, 200, 250, 300, 350, 370}));
    ASSERT_FALSE(scrolls.empty());
    EXPECT_EQ(LOWORD(scrolls[0].lParam), kArrowId);
    EXPECT_EQ(HIWORD(scrolls[0].lParam), hArrow);
    EXPECT_EQ(halves[0], std::make_pair(kInverted, kFace)) << "the pressed half is inverted";
    EXPECT_EQ(ScreenPixel(rcArrow.left + 1, rcArrow.top + 2), kFace) << "restored at release";
    EXPECT_TRUE(NoProcInstanceLeft());
}

// The move at 220 sends nothing by itself: the code is chosen at the next tick, 250, from the half
// then under the mouse. The right button still pages there, so it becomes SB_PAGEUP.
TEST_F(ArrowControlTest, RightPressPagesAndFollowsTheHalfUnderTheMouse) {
    Run(
        [](w16test::FakeDriver& d, const RECT& rc, uint64_t t) {
            d.Move(MidX(rc), LowerY(rc), t - 10);
            d.Press(MouseButton::Right, t);
            d.Move(MidX(rc), UpperY(rc), t + 220);
            d.Release(MouseButton::Right, t + 260);
        },
        400);
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{SB_PAGEDOWN, SB_PAGEDOWN, SB_PAGEUP, SB_ENDSCROLL}));
    EXPECT_EQ(Times(), (std::vector<DWORD>{0, 200, 250, 260}));
    EXPECT_EQ(halves[0], std::make_pair(kFace, kInverted));
    EXPECT_EQ(halves[2], std::make_pair(kInverted, kFace)) << "the highlight moved up";
}

// The timer keeps its rhythm while the mouse is away, so coming back at 290 is answered at 300 and
// not after a new 200 ms delay.
TEST_F(ArrowControlTest, OutsideBothHalvesTheTicksSendNothingAndTheHighlightGoes) {
    Run(
        [](w16test::FakeDriver& d, const RECT& rc, uint64_t t) {
            d.Move(MidX(rc), UpperY(rc), t - 10);
            d.Press(MouseButton::Left, t);
            d.Move(rc.right + 20, UpperY(rc), t + 10);
            d.Move(MidX(rc), LowerY(rc), t + 290);
            d.Release(MouseButton::Left, t + 320);
        },
        400);
    // Ticks at 200 and 250 fall outside; the one at 300 is over the lower half.
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{SB_LINEUP, SB_LINEDOWN, SB_ENDSCROLL}));
    EXPECT_EQ(Times(), (std::vector<DWORD>{0, 300, 320}));
    EXPECT_EQ(halves[1], std::make_pair(kFace, kInverted));
}

// The press starts the timer though it sends no code. The tick at 200 still finds the mouse on the
// row and is silent; the one at 250 finds it over the upper half.
TEST_F(ArrowControlTest, PressOnTheDividingRowSendsNoCodeAndInvertsTheLowerHalf) {
    Run(
        [](w16test::FakeDriver& d, const RECT& rc, uint64_t t) {
            d.Move(MidX(rc), DividerY(rc), t - 10);
            d.Press(MouseButton::Left, t);
            d.Move(MidX(rc) + 1, DividerY(rc), t + 100);  // still on the row
            d.Move(MidX(rc), UpperY(rc), t + 220);
            d.Release(MouseButton::Left, t + 260);
        },
        400);
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{SB_LINEUP, SB_ENDSCROLL}));
    EXPECT_EQ(Times(), (std::vector<DWORD>{250, 260}));
    EXPECT_EQ(ScreenPixel(rcArrow.left + 1, rcArrow.bottom - 3), kFace);
}

// Already inverted by the press, the lower half must not be inverted a second time when the mouse
// reaches it, which would turn it back to the plain face. The tick at 200 sends the code and takes
// the sample.
TEST_F(ArrowControlTest, DividingRowPressKeepsTheLowerHalfInvertedOnceTheMouseIsThere) {
    Run(
        [](w16test::FakeDriver& d, const RECT& rc, uint64_t t) {
            d.Move(MidX(rc), DividerY(rc), t - 10);
            d.Press(MouseButton::Left, t);
            d.Move(MidX(rc), LowerY(rc), t + 100);  // a code follows at the next tick
            d.Release(MouseButton::Left, t + 210);
        },
        300);
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{SB_LINEDOWN, SB_ENDSCROLL}));
    EXPECT_EQ(halves[0], std::make_pair(kFace, kInverted));
}

// With Shift the left button gives SB_TOP or SB_BOTTOM, the right one SB_THUMBPOSITION above and
// SB_THUMBTRACK below. SB_ENDSCROLL follows in the same millisecond. The first press is held for
// 400 ms, long past the repeat delay, to show that no timer runs, and the releases send nothing.
TEST_F(ArrowControlTest, ShiftPressSendsTheEndCodesOnceAndNothingRepeats) {
    Run(
        [](w16test::FakeDriver& d, const RECT& rc, uint64_t t) {
            d.KeyDown(VK_SHIFT, t - 20);
            d.Move(MidX(rc), UpperY(rc), t - 10);
            d.Press(MouseButton::Left, t);
            d.Release(MouseButton::Left, t + 400);
            d.Move(MidX(rc), LowerY(rc), t + 410);
            d.Press(MouseButton::Left, t + 420);
            d.Release(MouseButton::Left, t + 430);
            d.Press(MouseButton::Right, t + 440);
            d.Release(MouseButton::Right, t + 450);
            d.Move(MidX(rc), UpperY(rc), t + 460);
            d.Press(MouseButton::Right, t + 470);
            d.Release(MouseButton::Right, t + 480);
            d.KeyUp(VK_SHIFT, t + 490);
        },
        600);
    EXPECT_EQ(Codes(),
              (std::vector<WPARAM>{SB_TOP, SB_ENDSCROLL, SB_BOTTOM, SB_ENDSCROLL, SB_THUMBTRACK,
                                   SB_ENDSCROLL, SB_THUMBPOSITION, SB_ENDSCROLL}));
    EXPECT_EQ(Times(), (std::vector<DWORD>{0, 0, 420, 420, 440, 440, 470, 470}));
    EXPECT_TRUE(NoProcInstanceLeft());
}

// Only the release of the button that began the tracking ends it. The right button comes and goes
// before the first tick, so a code of its own would show up in the list.
TEST_F(ArrowControlTest, OtherButtonsPressAndReleaseChangeNothingWhileTracking) {
    Run(
        [](w16test::FakeDriver& d, const RECT& rc, uint64_t t) {
            d.Move(MidX(rc), UpperY(rc), t - 10);
            d.Press(MouseButton::Left, t);
            d.Press(MouseButton::Right, t + 20);
            d.Release(MouseButton::Right, t + 40);
            d.Release(MouseButton::Left, t + 100);
        },
        300);
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{SB_LINEUP, SB_ENDSCROLL}));
    EXPECT_EQ(Times(), (std::vector<DWORD>{0, 100}));
}

// The dialog closes while the button is still down: the timer and its procedure instance
// go with the control, and a control of the next dialog tracks again.
TEST_F(ArrowControlTest, ClosingTheDialogUnderAHeldButtonEndsTheTracking) {
    // Esc at 230 falls between the ticks at 200 and 250, so two codes arrive, and no SB_ENDSCROLL
    // since the button was never released.
    Run(
        [](w16test::FakeDriver& d, const RECT& rc, uint64_t t) {
            d.Move(MidX(rc), UpperY(rc), t - 10);
            d.Press(MouseButton::Left, t);
        },
        230);
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{SB_LINEUP, SB_LINEUP}));
    EXPECT_TRUE(NoProcInstanceLeft());

    scrolls.clear();
    Run(
        [](w16test::FakeDriver& d, const RECT& rc, uint64_t t) {
            // The first script left the button down, so it is released before the new press. No
            // tracking is under way at that moment, and the release sends no code.
            d.Release(MouseButton::Left, t - 50);
            d.Move(MidX(rc), LowerY(rc), t - 10);
            d.Press(MouseButton::Left, t);
            d.Release(MouseButton::Left, t + 10);
        },
        100);
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{SB_LINEDOWN, SB_ENDSCROLL}));
}

// Logical 15 x 15 over 14 x 31 pixels: the divider on row 14, the triangles' middles at
// (6, 8) and (6, 20); the corners keep the face.
TEST_F(ArrowControlTest, PaintsTwoTrianglesAndTheDivider) {
    // No input but Esc, so the picture shows the control at rest with neither half inverted.
    Run([](w16test::FakeDriver&, const RECT&, uint64_t) {}, 50);
    w16test::WritePicture(shown, w16test::PicturePath("cparrow_control"));
    EXPECT_TRUE(w16test::MatchesGolden(shown, "tests/shell/golden/cparrow_control.png"));
    ASSERT_EQ(shown.width, kArrowWidth);
    // Pixels lie row by row from the top left, counted from the control's own corner.
    auto at = [&](int x, int y) { return shown.pixels[(size_t)y * shown.width + x] & 0xFFFFFF; };
    EXPECT_EQ(at(0, 14), 0u);
    EXPECT_EQ(at(kArrowWidth - 1, 14), 0u);
    EXPECT_EQ(at(6, 8), 0u);
    EXPECT_EQ(at(6, 20), 0u);
    EXPECT_EQ(at(1, 2), kFace);
    EXPECT_EQ(at(1, kArrowHeight - 3), kFace);
    EXPECT_EQ(at(6, 0), kFace) << "the upper tip starts below the top row";
}

// The class asks for no double-clicks, so they come only when sent; they use the halves of
// the last press and the mouse position of the last message, and touch no tracking state.
TEST_F(ArrowControlTest, DoubleClicksSendTheEndCodes) {
    for (bool upper : {true, false}) {
        scrolls.clear();
        // Sent directly to the control after the click has ended, while the dialog is still open.
        // Each double-click should give two codes, its end code and SB_ENDSCROLL.
        atEnd = [this] {
            SendMessage(hArrow, WM_LBUTTONDBLCLK, 0, 0);
            SendMessage(hArrow, WM_RBUTTONDBLCLK, 0, 0);
        };
        Run(
            [upper](w16test::FakeDriver& d, const RECT& rc, uint64_t t) {
                d.Move(MidX(rc), upper ? UpperY(rc) : LowerY(rc), t - 10);
                d.Press(MouseButton::Left, t);
                d.Release(MouseButton::Left, t + 10);
            },
            50);
        std::vector<WPARAM> sent = Codes();
        // Two codes from the click and four from the double-clicks. The check has to stop the test
        // here, as the erase below needs at least two elements.
        ASSERT_EQ(sent.size(), 6u);
        sent.erase(sent.begin(), sent.begin() + 2);  // the press and the release
        EXPECT_EQ(
            sent,
            upper ? (std::vector<WPARAM>{SB_TOP, SB_ENDSCROLL, SB_THUMBPOSITION, SB_ENDSCROLL})
                  : (std::vector<WPARAM>{SB_BOTTOM, SB_ENDSCROLL, SB_THUMBTRACK, SB_ENDSCROLL}));
    }
    // Without CS_DBLCLKS in the style, Windows reports the second press of a fast pair as an
    // ordinary press.
    WNDCLASS wc;
    ASSERT_TRUE(GetClassInfo(hMainInstance, "cpArrow", &wc));
    EXPECT_EQ(wc.style, CS_HREDRAW | CS_VREDRAW);
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class OddArrowWindowTest : public ArrowControlTest {};

TEST_F(OddArrowWindowTest, WidensAnEvenControlByOnePixelInPlace) {
    RECT before{}, after{};
    // Neither of the expected results 0 and 1, so a script that never ran would fail the check.
    WORD fWasOdd = 2;
    // The work is done inside the script, which runs in WM_INITDIALOG when the control exists and
    // has its 14-pixel width. No input is needed, so Esc comes at the start moment itself.
    Run(
        [&](w16test::FakeDriver&, const RECT&, uint64_t) {
            GetWindowRect(hArrow, &before);
            // 14 is even: the call answers 0 and widens the control to 15, moving the right edge
            // only.
            fWasOdd = ODDARROWWINDOW(hArrow);
            GetWindowRect(hArrow, &after);
        },
        0);
    EXPECT_EQ(fWasOdd, 0);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right - after.left, kArrowWidth + 1);
    EXPECT_EQ(after.bottom - after.top, kArrowHeight);

    Run(
        [&](w16test::FakeDriver&, const RECT&, uint64_t) {
            // This dialog has a new control, 14 pixels wide again, so it is made 15 first. The
            // call then answers 1 and leaves both edges where they were.
            MoveWindow(hArrow, kArrowX, kArrowY, 15, kArrowHeight, FALSE);
            GetWindowRect(hArrow, &before);
            fWasOdd = ODDARROWWINDOW(hArrow);
            GetWindowRect(hArrow, &after);
        },
        0);
    EXPECT_EQ(fWasOdd, 1);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right);
}

}  // namespace
