// The walk: the start from the seed, the steps' positions, frames and turns, the edges,
// the wrap of the step counter, and what a step owns.
#include <gtest/gtest.h>

#include <memory>

#include "kernel/kernel_state.h"
#include "saver/cc.h"
#include "saver/grallo.h"
#include "saver/solid_cells.h"
#include "shell/globals.h"
#include "support/test_system.h"

namespace {

using w16::kernel::TheKernel;
using w16test::CellAt;

// The generator from seed 550, worked out by hand: each state is the last one times
// 214013 plus 2531011, modulo 2^32; the number drawn is bits 16..30 of the new state.
//
//   draw  state        number   what it decides
//   #0    0x072ab051    1834    pose      1834 % 8 = 2
//   #1    0x526f11d0   21103    direction 21103 % 2 = 1, right
//   #2    0xbf04a953   16132    vertical  16132 % 2 = 0, down
//   #3    0xfc0baeca   31755    x         31755 % 640 = 395
//   #4    0x32cf3a65   13007    y         13007 % 480 = 47
//   step 0, even, pose 2 shows frame 1
//   #5    0x226ac394    8810    reversal   8810 % 40 = 10, no
//                               x = 395 + 6 = 401
//   #6    0x3f95a407   16277    up/down   16277 % 15 = 2, no        cell 7 + 1 = 8
//   step 1, odd
//   #7    0xed0c8eae   27916    pose?     27916 % 5 = 1, yes
//   #8    0x3af12ab9   15089    new pose  15089 % 8 = 1: frame 3
//   #9    0xded74298   24279    reversal  24279 % 40 = 39, no
//   #10   0x591936fb   22809    vertical  22809 % 40 = 9, no
//                               x = 407                           cell 7 + 3 = 10
//   step 2, even, pose 1 shows frame 1
//   #11   0x4c66a5d2   19558    reversal  19558 % 40 = 38, no
//                               x = 413
//   #12   0x5074754d   20596    up/down   20596 % 15 = 1, yes: down, y = 53   cell 8
//   step 3, odd
//   #13   0x5dd8b2dc   24024    pose?     24024 % 5 = 4, no
//   #14   0x8eb2f62f    3762    reversal   3762 % 40 = 2, no
//   #15   0xbfff3836   16383    vertical  16383 % 40 = 23, no
//                               x = 419                           cell 10
//   step 4, even
//   #16   0x33b94e21   13241    reversal  13241 % 40 = 1, yes: now left
//                               x = 419 - 6 = 413
//   #17   0x881e7860    2078    up/down    2078 % 15 = 8, no       cell 0 + 1 = 1
//   step 5, odd
//   #18   0xe8e4b5a3   26852    pose?     26852 % 5 = 2, no
//   #19   0x26a0c9da    9888    reversal   9888 % 40 = 8, no
//   #20   0x9f702935    8048    vertical   8048 % 40 = 8, no
//                               x = 407                           cell 0 + 3 = 3
//
// The seed is the low 16 bits of the tick count: 197158 is 3 * 65536 + 550.
constexpr DWORD kClock550 = 3 * 65536 + 550;

const w16::kernel::ModuleImage kNoResources{"WALKTEST"};

class WalkTest : public testing::Test {
  protected:
    // The saver's start at the given clock, with solid cells in place of the frames.
    void Start(DWORD clock) {
        w16::Settings settings = w16test::TestSettings("");
        settings.clockStart = clock;
        platform = std::make_unique<w16test::TestSystem>(settings);
        instance = TheKernel().modules().Load(kNoResources);
        hMainInstance = instance;
        hMainWindow = 0;
        InitScreenSaver(instance, 0, FALSE);
        state = GetScreenSaverState();
        ASSERT_NE(state, nullptr);
        // Without resources every cell holds two missing DIBs; solid ones take their place.
        for (int k = 0; k < NUMCELLS; k++) {
            if (state->hCell[k])
                DeleteCell(state->hCell[k]);
            state->hCell[k] = w16test::MakeSolidCell(k);
            ASSERT_NE(state->hCell[k], 0);
        }
    }

    void TearDown() override {
        if (!platform)
            return;
        if (GetScreenSaverState())
            ExitScreenSaver(instance, 0, FALSE);
        SetScreenSaverState(nullptr);
        TheKernel().modules().Unload(instance);
        EXPECT_EQ(platform->system().LiveObjects(), std::vector<std::string>{});
    }

    void Step() { AnimateProc(0, WM_TIMER, 0, 0); }
    int DrawnCell() { return CellAt(animal().x + kCellMiddle, animal().y + kCellMiddle); }
    ANIMAL& animal() { return state->Animal; }

    static constexpr int kCellMiddle = w16test::kCellSize / 2;
    std::unique_ptr<w16test::TestSystem> platform;
    HINSTANCE instance = 0;
    LPSAVERSTATE state = nullptr;
};

TEST_F(WalkTest, StartIsDrawnFromTheSeedInOrder) {
    Start(kClock550);
    EXPECT_EQ(animal().nPose, 2);
    EXPECT_EQ(animal().nDirection, 1);
    EXPECT_EQ(animal().nVerticalDirection, 0);
    EXPECT_EQ(animal().x, 395);
    EXPECT_EQ(animal().y, 47);
    EXPECT_EQ(animal().nStep, 0);
    EXPECT_EQ(animal().hsBackground, 0);
    EXPECT_EQ(state->cxScreen, 640);
    EXPECT_EQ(state->cyScreen, 480);
}

TEST_F(WalkTest, FirstStepsFollowTheGenerator) {
    Start(kClock550);
    struct Expected {
        int16_t x, y, nDirection, nPose;
        int cell;
    };
    const Expected steps[] = {{401, 47, 1, 2, 8},  {407, 47, 1, 1, 10}, {413, 53, 1, 1, 8},
                              {419, 53, 1, 1, 10}, {413, 53, 0, 1, 1},  {407, 53, 0, 1, 3}};
    for (int n = 0; n < 6; n++) {
        Step();
        SCOPED_TRACE(testing::Message() << "step " << n);
        EXPECT_EQ(animal().x, steps[n].x);
        EXPECT_EQ(animal().y, steps[n].y);
        EXPECT_EQ(animal().nDirection, steps[n].nDirection);
        EXPECT_EQ(animal().nVerticalDirection, 0);
        EXPECT_EQ(animal().nPose, steps[n].nPose);
        EXPECT_EQ(animal().xOld, animal().x);
        EXPECT_EQ(animal().yOld, animal().y);
        EXPECT_EQ(animal().nStep, n + 1);
        EXPECT_NE(animal().hsBackground, 0);
        EXPECT_EQ(DrawnCell(), steps[n].cell);
    }
}

TEST_F(WalkTest, StepPastTheRightEdgeTurnsAndShowsTheLeftFacingFrame) {
    // Draws #5 and #6 of seed 550 turn nothing.
    Start(kClock550);
    animal().x = 438;
    animal().nDirection = 1;
    animal().nPose = 0;
    Step();
    EXPECT_EQ(animal().x, 440);
    EXPECT_EQ(animal().nDirection, 0);
    EXPECT_EQ(DrawnCell(), 1);
}

TEST_F(WalkTest, StartFarBeyondTheEdgeIsPulledBackWhicheverWayItHeads) {
    for (int16_t direction : {0, 1}) {
        Start(kClock550);
        animal().x = 600;
        animal().y = 400;
        animal().nDirection = direction;
        Step();
        EXPECT_EQ(animal().x, 440);
        EXPECT_EQ(animal().y, 280);
        EXPECT_EQ(animal().nDirection, 0);
        EXPECT_EQ(animal().nVerticalDirection, 1);
        EXPECT_EQ(DrawnCell(), 1) << "pose 2 on an even step, facing left";
        TearDown();
        platform.reset();
    }
}

TEST_F(WalkTest, StepCounterWrapsAndParityStillAlternates) {
    // Seed 550: the odd step draws #5 (8810 % 5 = 0, no new pose), #6 and #7 (37, 36: no
    // reversals); the even one #8 and #9 (9, 9: nothing). Pose 1 shows 3, then 1.
    Start(kClock550);
    animal().nPose = 1;
    animal().nStep = 65535;
    Step();
    EXPECT_EQ(animal().nStep, 0);
    EXPECT_EQ(DrawnCell(), 7 + 3);
    Step();
    EXPECT_EQ(animal().nStep, 1);
    EXPECT_EQ(DrawnCell(), 7 + 1);
}

TEST_F(WalkTest, WithoutStateAStepDrawsNoNumber) {
    Start(kClock550);
    SetScreenSaverState(nullptr);
    Step();
    SetScreenSaverState(state);
    EXPECT_EQ(animal().nStep, 0);
    EXPECT_EQ(animal().hsBackground, 0);
    Step();
    EXPECT_EQ(animal().x, 401);
    EXPECT_EQ(DrawnCell(), 8);
    Step();
    EXPECT_EQ(animal().nPose, 1) << "the first step drew exactly two numbers";
}

TEST_F(WalkTest, FailedShowCellLeavesNoBackgroundSurfaceBehind) {
    Start(kClock550);
    Step();
    ASSERT_NE(animal().hsBackground, 0);
    const size_t aliveWithSurface = platform->system().LiveObjects().size();
    HCELL cells[NUMCELLS];
    for (int k = 0; k < NUMCELLS; k++) {
        cells[k] = state->hCell[k];
        state->hCell[k] = 0;
    }
    Step();
    EXPECT_EQ(animal().hsBackground, 0);
    EXPECT_LT(platform->system().LiveObjects().size(), aliveWithSurface);
    for (int k = 0; k < NUMCELLS; k++) state->hCell[k] = cells[k];
    Step();
    EXPECT_NE(animal().hsBackground, 0) << "the next step starts afresh";
}

TEST_F(WalkTest, ExitFreesCellsBackgroundAndBlock) {
    Start(kClock550);
    Step();
    ExitScreenSaver(instance, 0, FALSE);
    SetScreenSaverState(nullptr);
    TheKernel().modules().Unload(instance);
    EXPECT_EQ(platform->system().LiveObjects(), std::vector<std::string>{});
    platform.reset();
}

TEST(ConfigureModeStateTest, FillsTheNameAndBuildsNothing) {
    w16test::TestSystem platform;
    szName[0] = 0;
    SetScreenSaverState(nullptr);
    InitScreenSaver(0, 0, TRUE);
    EXPECT_STREQ(szName, "Grallix");
    EXPECT_EQ(GetScreenSaverState(), nullptr);
    ExitScreenSaver(0, 0, TRUE);
    EXPECT_EQ(platform.system().LiveObjects(), std::vector<std::string>{});
}

}  // namespace
