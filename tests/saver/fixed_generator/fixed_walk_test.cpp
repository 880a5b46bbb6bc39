// The walk with a generator that gives one value on every call (fixed_random.h): with 1
// every one of the walk's chances comes up, with 0 none ever does.
#include <gtest/gtest.h>

#include "saver/cc.h"
#include "saver/fixed_generator/fixed_random.h"
#include "saver/grallo.h"
#include "saver/solid_cells.h"
#include "shell/globals.h"
#include "support/test_system.h"

namespace {

// A state block of solid cells handed to the saver for the length of a test.
class FixedWalkTest : public testing::Test {
  protected:
    void SetUp() override {
        w16test::FillSolidState(state);
        hMainWindow = 0;
        SetScreenSaverState(&state);
    }
    void TearDown() override {
        SetScreenSaverState(nullptr);
        w16test::FreeSolidState(state);
        EXPECT_EQ(platform.system().LiveObjects(), std::vector<std::string>{});
    }
    void Step() { AnimateProc(0, WM_TIMER, 0, 0); }

    w16test::TestSystem platform;
    SAVERSTATE state{};
};

// Every test hits: each odd step sets pose 1 and reverses both directions, each even step
// reverses the horizontal direction and moves 6 pixels vertically. From (300, 200),
// moving right and down in pose 3 (which the first odd step makes 1), the animal goes
// round a 6-pixel square, alternating frames 1 and 3.
TEST_F(FixedWalkTest, WithOnesTheAnimalCirclesWithinSixPixelsOfItsStart) {
    w16test::SetFixedRandom(1);
    state.Animal.x = 300;
    state.Animal.y = 200;
    state.Animal.nDirection = 1;
    state.Animal.nVerticalDirection = 0;
    state.Animal.nPose = 3;

    struct Expected {
        int16_t x, y, nDirection, nVerticalDirection, nPose;
        int cell;
    };
    const Expected steps[] = {{294, 206, 0, 0, 3, 0 + 1}, {300, 206, 1, 1, 1, 7 + 3},
                              {294, 200, 0, 1, 1, 0 + 1}, {300, 200, 1, 0, 1, 7 + 3},
                              {294, 206, 0, 0, 1, 0 + 1}, {300, 206, 1, 1, 1, 7 + 3}};
    for (const Expected& expected : steps) {
        Step();
        EXPECT_EQ(state.Animal.x, expected.x);
        EXPECT_EQ(state.Animal.y, expected.y);
        EXPECT_EQ(state.Animal.nDirection, expected.nDirection);
        EXPECT_EQ(state.Animal.nVerticalDirection, expected.nVerticalDirection);
        EXPECT_EQ(state.Animal.nPose, expected.nPose);
        EXPECT_EQ(w16test::CellAt(state.Animal.x + 100, state.Animal.y + 100), expected.cell);
    }
}

// The random start takes 1 for every value it draws.
TEST(FixedStartTest, WithOnesTheStartTakesOneForEveryValue) {
    w16test::SetFixedRandom(1);
    ANIMAL animal{};
    InitializeAnimals(&animal, 640, 480);
    EXPECT_EQ(animal.nPose, 1);
    EXPECT_EQ(animal.nDirection, 1);
    EXPECT_EQ(animal.nVerticalDirection, 1);
    EXPECT_EQ(animal.x, 1);
    EXPECT_EQ(animal.y, 1);
}

// No test ever hits: pose and directions change only at the edges and the animal never
// moves up or down. The start draws 0 for everything: pose 0, moving left from (0, 0). The
// first step turns it right at the left edge; it walks 6 pixels a step to 440 on a
// 640-pixel screen (step 74 reaches 444, is pulled back and turned) and back, showing
// frames 1 and 0 by turns.
TEST_F(FixedWalkTest, WithZerosTheAnimalWalksStraightFromEdgeToEdge) {
    w16test::SetFixedRandom(0);
    InitializeAnimals(&state.Animal, state.cxScreen, state.cyScreen);

    for (int n = 0; n < 200; n++) {
        Step();
        // Steps 0..73 go right from 0 to 438, 74..147 come back from 440 to 2, 148 turns.
        const int16_t x = n <= 73 ? 6 * n : n <= 147 ? 440 - 6 * (n - 74) : 6 * (n - 148);
        const int16_t direction = n <= 73 || n >= 148 ? 1 : 0;
        SCOPED_TRACE(testing::Message() << "step " << n);
        ASSERT_EQ(state.Animal.x, x);
        ASSERT_EQ(state.Animal.y, 0);
        ASSERT_EQ(state.Animal.nDirection, direction);
        ASSERT_EQ(state.Animal.nVerticalDirection, 0);
        ASSERT_EQ(state.Animal.nPose, 0);
        ASSERT_EQ(w16test::CellAt(x + 100, 100), 7 * direction + (n % 2 ? 0 : 1));
    }
}

}  // namespace
