// The walk with a generator that never leaves a remainder of 1 (never_one_grallo.cpp).
#include <gtest/gtest.h>

#include "saver/cc.h"
#include "saver/grallo.h"
#include "saver/solid_cells.h"
#include "shell/globals.h"
#include "support/test_system.h"

namespace {

// No test ever hits: pose and directions change only at the edges and the animal never
// moves up or down. The start draws 0 for everything: pose 0, moving left from (0, 0). The
// first step turns it right at the left edge; it walks 6 pixels a step to 440 on a
// 640-pixel screen (step 74 reaches 444, is pulled back and turned) and back, showing
// frames 1 and 0 by turns.
TEST(NeverOneWalkTest, WalksStraightFromEdgeToEdge) {
    w16test::TestSystem platform;
    SAVERSTATE state{};
    w16test::FillSolidState(state);
    InitializeAnimals(&state.Animal, state.cxScreen, state.cyScreen);
    hMainWindow = 0;
    SetScreenSaverState(&state);

    for (int n = 0; n < 200; n++) {
        AnimateProc(0, WM_TIMER, 0, 0);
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

    SetScreenSaverState(nullptr);
    w16test::FreeSolidState(state);
    EXPECT_EQ(platform.system().LiveObjects(), std::vector<std::string>{});
}

}  // namespace
