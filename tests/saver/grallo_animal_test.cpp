// The animal record's operations: the clamp at the screen edges, the sideways move, the
// record's end.
#include <gtest/gtest.h>

#include "saver/grallo.h"

namespace {

// Starts from a zeroed record, so the pose, step counter and background handle stay 0 unless a
// test sets them. Direction 1 heads right and 0 left; vertical direction 1 heads up and 0 down.
ANIMAL Animal(int16_t x, int16_t y, int16_t nDirection, int16_t nVerticalDirection) {
    ANIMAL animal{};
    animal.x = x;
    animal.y = y;
    animal.nDirection = nDirection;
    animal.nVerticalDirection = nVerticalDirection;
    return animal;
}

struct ClampCase {
    const char* name;
    int16_t cxScreen, cyScreen, cxCell, cyCell;
    ANIMAL before;
    int16_t x, y, nDirection, nVerticalDirection;
};

void PrintTo(const ClampCase& c, std::ostream* out) {
    *out << c.name;
}

class ValidatePositionTest : public testing::TestWithParam<ClampCase> {};

TEST_P(ValidatePositionTest, ClampsAndTurnsAtTheEdges) {
    const ClampCase& c = GetParam();
    ANIMAL animal = c.before;
    // Both sizes are packed with the width in the low word and the height in the high word, so a
    // measure of -1 travels as 0xFFFF.
    ValidatePosition(&animal, MAKELONG(c.cxCell, c.cyCell), MAKELONG(c.cxScreen, c.cyScreen));
    EXPECT_EQ(animal.x, c.x);
    EXPECT_EQ(animal.y, c.y);
    EXPECT_EQ(animal.nDirection, c.nDirection);
    EXPECT_EQ(animal.nVerticalDirection, c.nVerticalDirection);
}

// The limits are screen size minus cell size, 640 - 200 = 440 and 480 - 200 = 280, and only a
// position beyond one is moved and turned: 440 stays, 446 becomes 440. A cell larger than the
// screen gives a negative limit, 150 - 200 = -50, which wins over the limit at 0: x = -10 ends at
// -50 heading left.
INSTANTIATE_TEST_SUITE_P(
    Edges, ValidatePositionTest,
    testing::Values(
        ClampCase{"LeftOfScreenTurnsRight", 640, 480, 200, 200, Animal(-3, 100, 0, 0), 0, 100, 1,
                  0},
        ClampCase{"OnRightLimitStays", 640, 480, 200, 200, Animal(440, 100, 1, 0), 440, 100, 1, 0},
        ClampCase{"PastRightLimitTurnsLeft", 640, 480, 200, 200, Animal(446, 100, 1, 0), 440, 100,
                  0, 0},
        ClampCase{"BelowBottomLimitTurnsUp", 640, 480, 200, 200, Animal(100, 290, 0, 0), 100, 280,
                  0, 1},
        ClampCase{"AboveTopTurnsDown", 640, 480, 200, 200, Animal(100, -6, 0, 1), 100, 0, 0, 0},
        ClampCase{"OnTopLeftCornerKeepsDirections", 640, 480, 200, 200, Animal(0, 0, 0, 1), 0, 0, 0,
                  1},
        ClampCase{"NarrowScreenEndsAtNegativeDifference", 150, 480, 200, 200, Animal(-10, 0, 1, 0),
                  -50, 0, 0, 0},
        ClampCase{"NarrowScreenFromTheMiddle", 150, 480, 200, 200, Animal(60, 0, 1, 0), -50, 0, 0,
                  0},
        ClampCase{"LowScreenEndsAtNegativeDifference", 640, 120, 200, 200, Animal(0, 30, 0, 0), 0,
                  -80, 0, 1},
        // A cell that failed to load measures -1 by -1: the limits move one pixel out.
        ClampCase{"UnreadableCellOnWidenedLimit", 640, 480, -1, -1, Animal(641, 481, 1, 0), 641,
                  481, 1, 0},
        ClampCase{"UnreadableCellPastWidenedLimit", 640, 480, -1, -1, Animal(642, 482, 1, 0), 641,
                  481, 0, 1}),
    [](const testing::TestParamInfo<ClampCase>& info) { return std::string(info.param.name); });

// The up or down draw belongs to even steps, so an odd nStep keeps y independent of the generator.
// Each move is 6 pixels: 100 + 6 = 106, then two moves left give 106 - 12 = 94.
TEST(AnimalMoveTest, OddStepMovesOnlySideways) {
    ANIMAL animal = Animal(100, 100, 1, 1);
    animal.nStep = 1;
    MoveRandom(&animal);
    EXPECT_EQ(animal.x, 106);
    EXPECT_EQ(animal.y, 100);
    animal.nDirection = 0;
    animal.nStep = 3;
    MoveRandom(&animal);
    MoveRandom(&animal);
    EXPECT_EQ(animal.x, 94);
    EXPECT_EQ(animal.y, 100);
}

// 32766 + 6 = 32772, which as a signed 16-bit value is 32772 - 65536 = -32764.
TEST(AnimalMoveTest, MoveWrapsInSixteenBits) {
    ANIMAL animal = Animal(32766, 0, 1, 0);
    animal.nStep = 1;
    MoveRandom(&animal);
    EXPECT_EQ(animal.x, -32764);
}

TEST(AnimalDestroyTest, WithoutBackgroundDoesNothing) {
    ANIMAL animal = Animal(1, 2, 1, 0);
    DestroyAnimal(&animal);
    EXPECT_EQ(animal.hsBackground, 0);
    EXPECT_EQ(animal.x, 1);
}

}  // namespace
