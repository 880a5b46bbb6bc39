// Timers: whole ticks of the system timer, replacement, no double firing after a long
// gap, window-less callbacks, and timers dying with their window.
#include "kernel/kernel_state.h"
#include "user_fixture.h"

namespace w16test {
namespace {

class TimerTest : public UserTest {
  protected:
    // Runs the queue until the clock reaches `ms`, dispatching everything.
    void RunTo(uint64_t ms) {
        driver().RunUntil(ms);
        RunUntil([] { return false; });
    }
    uint64_t Now() { return w16::kernel::TheKernel().clock().Millis(); }
};

std::vector<DWORD> ticks;
LRESULT CALLBACK RecordTick(HWND hwnd, UINT message, UINT id, DWORD time) {
    ticks.push_back(time);
    return 0;
}

struct PeriodCase {
    UINT ms;
    std::vector<DWORD> expected;  // the times of the first ticks
};

TEST_F(TimerTest, PeriodsRoundUpToWholeTicksOfTheSystemTimer) {
    const PeriodCase cases[] = {
        {10, {55, 110, 165, 220}},
        {55, {55, 110, 165, 220}},
        {56, {110, 220, 330}},
        {100, {110, 220, 330}},
        {0, {55, 110}},
    };
    for (const PeriodCase& c : cases) {
        ticks.clear();
        uint64_t start = Now() - Now() % 55;
        UINT id = SetTimer(0, 0, c.ms, RecordTick);
        ASSERT_NE(id, 0u);
        driver().RunUntil(start + c.expected.back());
        RunUntil([&] { return ticks.size() >= c.expected.size(); });
        std::vector<DWORD> relative;
        for (DWORD t : ticks) relative.push_back(t - start);
        EXPECT_EQ(relative, c.expected) << c.ms << " ms";
        KillTimer(0, id);
    }
}

TEST_F(TimerTest, ATenMillisecondTimerTicksAboutEighteenTimesASecond) {
    ticks.clear();
    SetTimer(0, 0, 10, RecordTick);
    RunTo(1000);
    EXPECT_EQ(ticks.size(), 18u);
}

TEST_F(TimerTest, NoDoubleFiringAfterALongGap) {
    HWND hwnd = Make(WS_POPUP, 0, 0, 10, 10);
    SetTimer(hwnd, 1, 100, nullptr);
    w16::kernel::TheKernel().clock().AdvanceTo(1000);  // the task was busy for a second
    Pump();
    EXPECT_EQ(Of(WM_TIMER).size(), 1u);
    ClearLog();
    driver().RunUntil(1100);
    RunUntil([] { return false; });
    // The phase is kept: due at 110 + 2 * 110 * k; 1100 is the next after 1000.
    EXPECT_EQ(Of(WM_TIMER).size(), 1u);
    EXPECT_EQ(GetMessageTime(), 1100);
}

TEST_F(TimerTest, ADueTimerLeftOutByTheFilterDoesNotCutTheWaitShort) {
    HWND hwnd = Make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    Pump();
    SetTimer(hwnd, 1, 100, nullptr);
    w16::kernel::TheKernel().clock().AdvanceTo(200);
    driver().deadlines.clear();
    driver().Key('K', 300);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, 0, WM_KEYFIRST, WM_KEYLAST));
    EXPECT_EQ(msg.wParam, 'K');
    for (const auto& deadline : driver().deadlines) {
        if (deadline) {
            EXPECT_GT(*deadline, 200u);
        }
    }
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));  // the waiting timer, once allowed
    EXPECT_EQ(msg.message, WM_TIMER);
}

// Time passes between looking for a message and waiting (here in the presentation): a
// timer that fell due in between still ends the wait.
TEST_F(TimerTest, ATimerFallingDueJustBeforeTheWaitIsNotMissed) {
    ticks.clear();
    SetTimer(0, 0, 10, RecordTick);
    InvalidateRect(0, nullptr, TRUE);  // something to present at every wait
    driver().PresentTakes(60);
    driver().RunUntil(1000);
    RunUntil([] { return ticks.size() >= 3; });
    EXPECT_EQ(ticks.size(), 3u);
}

TEST_F(TimerTest, SetTimerWithTheSameWindowAndIdReplacesTheTimer) {
    HWND hwnd = Make(WS_POPUP, 0, 0, 10, 10);
    EXPECT_EQ(SetTimer(hwnd, 5, 200, nullptr), 5u);
    EXPECT_EQ(SetTimer(hwnd, 5, 50, nullptr), 5u);
    RunTo(200);
    EXPECT_EQ(Of(WM_TIMER).size(), 3u);  // at 55, 110 and 165: one timer, the new period
    for (const Logged& l : Of(WM_TIMER)) EXPECT_EQ(l.wParam, 5);
    EXPECT_TRUE(KillTimer(hwnd, 5));
    EXPECT_FALSE(KillTimer(hwnd, 5));
}

TEST_F(TimerTest, WindowlessTimersGetSystemIdsAndCallTheirProcedure) {
    ticks.clear();
    UINT first = SetTimer(0, 99, 10, RecordTick);
    UINT second = SetTimer(0, 99, 10, nullptr);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    driver().RunUntil(60);
    RunUntil([] { return !ticks.empty(); });
    MSG msg;
    EXPECT_EQ(ticks.size(), 1u);
    EXPECT_TRUE(KillTimer(0, first));
    EXPECT_TRUE(KillTimer(0, second));
    // A posted WM_TIMER naming a procedure no timer has is not called.
    PostMessage(0, WM_TIMER, first, reinterpret_cast<LPARAM>(RecordTick));
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    DispatchMessage(&msg);
    EXPECT_EQ(ticks.size(), 1u);
}

TEST_F(TimerTest, ATimerProcedureMayReplaceItsOwnTimer) {
    HWND hwnd = Make(WS_POPUP, 0, 0, 10, 10);
    static int calls;
    calls = 0;
    auto repeat = [](HWND h, UINT, UINT id, DWORD) -> LRESULT {
        ++calls;
        SetTimer(h, id, 50, nullptr);
        return 0;
    };
    SetTimer(hwnd, 3, 200, repeat);
    RunTo(400);
    EXPECT_EQ(calls, 1);  // at 220; then the window's WM_TIMER every tick
    EXPECT_GE(Of(WM_TIMER).size(), 3u);
}

TEST_F(TimerTest, TimersDieWithTheirWindowAndTheLimitIsThirtyTwo) {
    HWND hwnd = Make(WS_POPUP, 0, 0, 10, 10);
    for (UINT id = 1; id <= 32; ++id) ASSERT_NE(SetTimer(hwnd, id, 100, nullptr), 0u);
    EXPECT_EQ(SetTimer(0, 0, 100, nullptr), 0u);
    DestroyWindow(hwnd);
    std::vector<std::string> live;
    w16::System::Current().user().ReportLive(live);
    EXPECT_TRUE(live.empty());
    EXPECT_NE(SetTimer(0, 0, 100, nullptr), 0u);
}

w16::Settings WithTick(unsigned ms) {
    w16::Settings s = TestSettings("");
    s.tickMs = ms;
    return s;
}

class FastTickTest : public UserTest {
  protected:
    FastTickTest() : UserTest(WithTick(10)) {}
};

TEST_F(FastTickTest, TheTickPeriodIsASetting) {
    ticks.clear();
    SetTimer(0, 0, 10, RecordTick);
    driver().RunUntil(50);
    RunUntil([] { return false; });
    EXPECT_EQ(ticks, (std::vector<DWORD>{10, 20, 30, 40, 50}));
}

}  // namespace
}  // namespace w16test
