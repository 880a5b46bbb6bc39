// The virtual screen: its pixels moved into memory a driver presents from and back keep
// what they show, and drawing lands in whichever memory holds them.
#include "display/screen.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using w16::display::Screen;

TEST(ScreenMemory, PixelsMovedOutAndBackKeepTheirPictureAndTheDirtyList) {
    Screen screen(4, 3, 0x112233);
    screen.Row(1)[2] = 0xABCDEF;
    screen.MarkDirty(RECT{0, 0, 2, 2});

    std::vector<uint32_t> outside(12, 0);
    screen.MoveInto(outside.data());
    EXPECT_EQ(screen.Pixels().data(), outside.data());
    EXPECT_EQ(outside[1 * 4 + 2], 0xABCDEFu);
    EXPECT_EQ(outside[0], 0x112233u);
    screen.Row(2)[3] = 0x445566;  // drawn into the outside memory
    EXPECT_EQ(outside[2 * 4 + 3], 0x445566u);

    screen.MoveInto(nullptr);
    EXPECT_NE(screen.Pixels().data(), outside.data());
    outside.assign(12, 0xFFFFFF);  // the outside memory may go now
    EXPECT_EQ(screen.Row(1)[2], 0xABCDEFu);
    EXPECT_EQ(screen.Row(2)[3], 0x445566u);
    EXPECT_EQ(screen.Row(0)[0], 0x112233u);
    EXPECT_EQ(screen.TakeDirty().size(), 1u);
}

}  // namespace
