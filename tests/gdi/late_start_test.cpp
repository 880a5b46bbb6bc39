// Drawing on a screen whose first picture comes later: whatever reads a pixel that nothing
// has drawn on brings the picture first, as a copy from the screen or a raster operation
// over it; what only writes, or reads what was drawn, brings none.
#include <algorithm>
#include <functional>
#include <span>

#include "gdi_fixture.h"

namespace w16test {
namespace {

constexpr uint32_t kPicture = 0x123456;

class LateStartTest : public GdiTest {
  protected:
    LateStartTest() { Restart(); }

    // The picture to come anew, none read yet, and what the program drew first: the
    // top-left 100 x 100.
    void Restart() {
        reads_ = 0;
        system_.system().display().screen().StartLater([this](std::span<uint32_t> into) {
            ++reads_;
            std::fill(into.begin(), into.end(), kPicture);
        });
        PatBlt(screen_, 0, 0, 100, 100, WHITENESS);
    }

    int reads_ = 0;
};

struct Operation {
    const char* what;
    std::function<void(HDC screen, HDC memory)> run;
    bool reads;
};

TEST_F(LateStartTest, OnlyReadingWhatWasNotDrawnBringsThePicture) {
    const Operation operations[] = {
        {"a copy from what was drawn",
         [](HDC s, HDC m) { BitBlt(m, 0, 0, 50, 50, s, 10, 10, SRCCOPY); }, false},
        {"a copy from what was not",
         [](HDC s, HDC m) { BitBlt(m, 0, 0, 50, 50, s, 150, 150, SRCCOPY); }, true},
        {"a copy from across the edge of what was drawn",
         [](HDC s, HDC m) { BitBlt(m, 0, 0, 50, 50, s, 80, 80, SRCCOPY); }, true},
        {"a copy within the screen into what was drawn",
         [](HDC s, HDC) { BitBlt(s, 0, 0, 20, 20, s, 300, 300, SRCCOPY); }, true},
        {"a fill over what was not drawn",
         [](HDC s, HDC) { PatBlt(s, 200, 200, 50, 50, BLACKNESS); }, false},
        {"an inversion of what was drawn",
         [](HDC s, HDC) {
             RECT r{10, 10, 50, 50};
             InvertRect(s, &r);
         },
         false},
        {"an inversion of what was not",
         [](HDC s, HDC) {
             RECT r{200, 200, 250, 250};
             InvertRect(s, &r);
         },
         true},
        {"a pixel of what was drawn", [](HDC s, HDC) { GetPixel(s, 99, 99); }, false},
        {"a pixel of what was not", [](HDC s, HDC) { GetPixel(s, 100, 99); }, true},
        {"a line drawn over what was not",
         [](HDC s, HDC) {
             MoveTo(s, 0, 300);
             LineTo(s, 300, 300);
         },
         false},
        {"a line inverting what was not",
         [](HDC s, HDC) {
             int old = SetROP2(s, R2_NOT);
             MoveTo(s, 0, 300);
             LineTo(s, 300, 300);
             SetROP2(s, old);
         },
         true},
    };
    for (const Operation& operation : operations) {
        Restart();
        HDC memory = Memory(50, 50, false);
        operation.run(screen_, memory);
        EXPECT_EQ(reads_, operation.reads ? 1 : 0) << operation.what;
    }
}

// The picture comes under what was drawn, and what reads it sees it.
TEST_F(LateStartTest, WhatReadsThePictureSeesItBesideWhatWasDrawn) {
    HDC memory = Memory(2, 1, false);
    BitBlt(memory, 0, 0, 2, 1, screen_, 99, 0, SRCCOPY);
    EXPECT_EQ(Pixels(memory, 2, 1), (std::vector<uint32_t>{0xFFFFFF, kPicture}));
    EXPECT_EQ(reads_, 1);
}

}  // namespace
}  // namespace w16test
