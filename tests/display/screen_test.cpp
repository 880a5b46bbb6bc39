// The virtual screen: its pixels moved into memory a driver presents from and back keep
// what they show, and drawing lands in whichever memory holds them; a first picture that
// comes later fills only what was not drawn, and comes once.
#include "display/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <tuple>
#include <vector>

namespace {

using w16::display::Screen;

constexpr uint32_t kPicture = 0x123456;
constexpr uint32_t kDrawn = 0xFFFFFF;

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
    screen.MoveInto(nullptr);  // already in its own memory: nothing to do
    EXPECT_NE(screen.Pixels().data(), outside.data());
    outside.assign(12, 0xFFFFFF);  // the outside memory may go now
    EXPECT_EQ(screen.Row(1)[2], 0xABCDEFu);
    EXPECT_EQ(screen.Row(2)[3], 0x445566u);
    EXPECT_EQ(screen.Row(0)[0], 0x112233u);
    EXPECT_EQ(screen.TakeDirty().size(), 1u);
}

// A screen of 200 x 3 whose picture comes later, counting the reads of it.
class LateScreen : public testing::Test {
  protected:
    LateScreen() : screen_(200, 3) {
        screen_.StartLater([this](std::span<uint32_t> into) {
            ++reads_;
            std::fill(into.begin(), into.end(), kPicture);
        });
    }
    void Draw(RECT r) {
        for (int y = r.top; y < r.bottom; ++y)
            std::fill(screen_.Row(y) + r.left, screen_.Row(y) + r.right, kDrawn);
        screen_.MarkDirty(r);
    }

    Screen screen_;
    int reads_ = 0;
};

TEST_F(LateScreen, NothingDrawnTakesThePictureWholeOnceAndShowsIt) {
    EXPECT_EQ(screen_.Row(1)[100], 0u) << "nothing before it is needed";
    screen_.ReadLateStart();
    screen_.ReadLateStart();
    EXPECT_EQ(reads_, 1);
    EXPECT_EQ(screen_.Row(0)[0], kPicture);
    EXPECT_EQ(screen_.Row(2)[199], kPicture);
    std::vector<RECT> dirty = screen_.TakeDirty();
    ASSERT_EQ(dirty.size(), 1u) << "the whole screen changed";
    EXPECT_EQ(dirty[0].right, 200);
    EXPECT_EQ(dirty[0].bottom, 3);
}

// Columns 63 and 64 straddle the record's first word, 127 and 128 its second.
TEST_F(LateScreen, WhatWasDrawnStaysToTheLastPixel) {
    Draw(RECT{63, 1, 129, 2});
    screen_.ReadLateStart();
    EXPECT_EQ(reads_, 1);
    for (auto [x, y, expected] : {std::tuple{62, 1, kPicture},
                                  {63, 1, kDrawn},
                                  {64, 1, kDrawn},
                                  {128, 1, kDrawn},
                                  {129, 1, kPicture},
                                  {63, 0, kPicture},
                                  {63, 2, kPicture}}) {
        EXPECT_EQ(screen_.Row(y)[x], expected) << x << "," << y;
    }
}

TEST_F(LateScreen, AScreenDrawnAllOverInPiecesNeverReadsIt) {
    Draw(RECT{0, 0, 130, 3});
    Draw(RECT{100, 0, 200, 2});
    Draw(RECT{130, 2, 200, 3});
    screen_.BeforeRead(RECT{0, 0, 200, 3});
    screen_.ReadLateStart();
    EXPECT_EQ(reads_, 0);
    EXPECT_EQ(screen_.Row(2)[199], kDrawn);
}

TEST_F(LateScreen, AReadBringsThePictureOnlyWhereItMeetsWhatWasNotDrawn) {
    Draw(RECT{10, 0, 80, 3});
    struct Read {
        RECT rect;
        int reads;
    };
    for (Read read :
         {Read{RECT{10, 0, 80, 3}, 0}, Read{RECT{-5, -5, 0, 3}, 0}, Read{RECT{200, 0, 300, 3}, 0},
          Read{RECT{79, 2, 81, 3}, 1}, Read{RECT{0, 0, 1, 1}, 1}}) {
        screen_.BeforeRead(read.rect);
        EXPECT_EQ(reads_, read.reads) << read.rect.left << "," << read.rect.top;
    }
    EXPECT_EQ(screen_.Row(2)[80], kPicture);
    EXPECT_EQ(screen_.Row(2)[79], kDrawn);
}

}  // namespace
