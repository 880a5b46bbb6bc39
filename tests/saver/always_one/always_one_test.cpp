// The walk with a generator that returns 1 on every call (always_one_grallo.cpp).
#include <gtest/gtest.h>

#include "saver/cc.h"
#include "saver/grallo.h"
#include "saver/solid_cells.h"
#include "shell/globals.h"
#include "support/test_system.h"

namespace {

// Every test hits: each odd step sets pose 1 and reverses both directions, each even step
// reverses the horizontal direction and moves 6 pixels vertically. From (300, 200),
// moving right and down in pose 3 (which the first odd step makes 1), the animal goes
// round a 6-pixel square, alternating frames 1 and 3.
TEST(AlwaysOneWalkTest, AnimalCirclesWithinSixPixelsOfItsStart) {
    w16test::TestSystem platform;
    SAVERSTATE state{};
    w16test::FillSolidState(state);
    state.Animal.x = 300;
    state.Animal.y = 200;
    state.Animal.nDirection = 1;
    state.Animal.nVerticalDirection = 0;
    state.Animal.nPose = 3;
    hMainWindow = 0;
    SetScreenSaverState(&state);

    struct Expected {
        int16_t x, y, nDirection, nVerticalDirection, nPose;
        int cell;
    };
    const Expected steps[] = {{294, 206, 0, 0, 3, 0 + 1}, {300, 206, 1, 1, 1, 7 + 3},
                              {294, 200, 0, 1, 1, 0 + 1}, {300, 200, 1, 0, 1, 7 + 3},
                              {294, 206, 0, 0, 1, 0 + 1}, {300, 206, 1, 1, 1, 7 + 3}};
    for (const Expected& expected : steps) {
        AnimateProc(0, WM_TIMER, 0, 0);
        EXPECT_EQ(state.Animal.x, expected.x);
        EXPECT_EQ(state.Animal.y, expected.y);
        EXPECT_EQ(state.Animal.nDirection, expected.nDirection);
        EXPECT_EQ(state.Animal.nVerticalDirection, expected.nVerticalDirection);
        EXPECT_EQ(state.Animal.nPose, expected.nPose);
        EXPECT_EQ(w16test::CellAt(state.Animal.x + 100, state.Animal.y + 100), expected.cell);
    }

    SetScreenSaverState(nullptr);
    w16test::FreeSolidState(state);
    EXPECT_EQ(platform.system().LiveObjects(), std::vector<std::string>{});
}

// The random start takes 1 for every value it draws.
TEST(AlwaysOneWalkTest, RandomStartTakesOneForEveryValue) {
    ANIMAL animal{};
    InitializeAnimals(&animal, 640, 480);
    EXPECT_EQ(animal.nPose, 1);
    EXPECT_EQ(animal.nDirection, 1);
    EXPECT_EQ(animal.nVerticalDirection, 1);
    EXPECT_EQ(animal.x, 1);
    EXPECT_EQ(animal.y, 1);
}

}  // namespace
