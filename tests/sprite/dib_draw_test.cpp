// DrawDIB and StretchDIB: the pixels drawn, the palette made, selected and put back on
// every call, and nothing left alive.
#include <gtest/gtest.h>

#include <algorithm>

#include "gdi/window_dc.h"
#include "support/make_dib.h"
#include "support/test_system.h"
#include "system.h"

namespace w16test {
namespace {

// Draws small DIBs into an 8 x 8 memory bitmap filled with grey, so that a pixel left untouched
// can be told from a drawn one. Picture supplies the sources and GetPixel reads the results back.
// The constructor counts the live objects once its own are made, and the palette tests compare
// with that count after deleting theirs.
class DibDrawTest : public ::testing::Test {
  protected:
    DibDrawTest() {
        hdc_ = CreateCompatibleDC(0);
        HDC screen = w16::gdi::CreateWindowDC(POINT{0, 0}, {RECT{0, 0, 640, 480}});
        // Made compatible with the screen, not with hdc_: a new memory DC holds a monochrome
        // bitmap, and one compatible with it would have no colours.
        hbmOld_ = SelectObject(hdc_, CreateCompatibleBitmap(screen, 8, 8));
        w16::gdi::DestroyWindowDC(screen);
        RECT all{0, 0, 8, 8};
        FillRect(hdc_, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        baseline_ = system_.system().LiveObjects().size();
    }
    ~DibDrawTest() override {
        // A bitmap can't be deleted while selected, so the old one goes back first and
        // SelectObject hands over ours.
        DeleteObject(SelectObject(hdc_, hbmOld_));
        DeleteDC(hdc_);
    }

    // A 3 x 2 DIB: red, green, blue over yellow, black, white.
    HDIB Picture(WORD depth) {
        std::vector<COLORREF> colours = {RGB(255, 0, 0),   RGB(0, 255, 0), RGB(0, 0, 255),
                                         RGB(255, 255, 0), RGB(0, 0, 0),   RGB(255, 255, 255)};
        if (depth == 1)
            colours = kMaskColours;
        return MakeDib(3, 2, depth, colours,
                       [=](int x, int y) { return depth == 1 ? (x + y) % 2 : y * 3 + x; });
    }

    TestSystem system_;
    HDC hdc_;
    HGDIOBJ hbmOld_;
    std::size_t baseline_ = 0;
};

TEST_F(DibDrawTest, DrawsTheWholeDibAtItsPlaceWithTheRasterOperation) {
    HDIB hdib = Picture(4);
    DrawDIB(hdc_, hdib, 2, 3, SRCCOPY);
    EXPECT_EQ(GetPixel(hdc_, 2, 3), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(hdc_, 4, 3), RGB(0, 0, 255));
    // Pixel (1, 1) of the DIB, index 1 * 3 + 1 = 4, black.
    EXPECT_EQ(GetPixel(hdc_, 3, 4), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(hdc_, 5, 3), RGB(128, 128, 128));  // beyond the DIB
    EXPECT_EQ(GetPixel(hdc_, 1, 3), RGB(128, 128, 128));
    // A mask with SRCAND: black clears, white keeps.
    HDIB mask = Picture(1);
    DrawDIB(hdc_, mask, 2, 3, SRCAND);
    // The mask is a checkerboard: index 0 at (0, 0) clears the red, index 1 at (1, 0) keeps the
    // green.
    EXPECT_EQ(GetPixel(hdc_, 2, 3), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(hdc_, 3, 3), RGB(0, 255, 0));
    DeleteDIB(mask);
    DeleteDIB(hdib);
}

TEST_F(DibDrawTest, StretchDibScalesToTheRectangle) {
    HDIB hdib = Picture(8);
    StretchDIB(hdc_, hdib, 0, 0, 6, 4, SRCCOPY);
    // Each source pixel becomes 2 x 2, so (1, 1) still shows source (0, 0) and (5, 3) shows source
    // (2, 1).
    EXPECT_EQ(GetPixel(hdc_, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(hdc_, 5, 3), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(hdc_, 6, 0), RGB(128, 128, 128));
    DeleteDIB(hdib);
}

TEST_F(DibDrawTest, ThePaletteAfterwardsIsTheOneBefore) {
    LOGPALETTE log{0x300, 1, {{1, 2, 3, 0}}};
    HPALETTE mine = CreatePalette(&log);
    HPALETTE stock = SelectPalette(hdc_, mine, FALSE);
    HDIB hdib = Picture(4);
    for (int i = 0; i < 3; ++i) DrawDIB(hdc_, hdib, 0, 0, SRCCOPY);
    // SelectPalette returns the palette it replaces, which checks the three draws and sets up the
    // stock case.
    EXPECT_EQ(SelectPalette(hdc_, stock, FALSE), mine);
    DrawDIB(hdc_, hdib, 0, 0, SRCPAINT);
    EXPECT_EQ(SelectPalette(hdc_, stock, FALSE), stock);
    DeleteObject(mine);
    // Without a DIB nothing is drawn and no palette touched.
    DrawDIB(hdc_, 0, 0, 0, BLACKNESS);
    StretchDIB(hdc_, 0, 0, 0, 8, 8, BLACKNESS);
    // BLACKNESS needs no source, so a call that went ahead without a DIB would blacken this
    // corner.
    EXPECT_NE(GetPixel(hdc_, 7, 7), RGB(0, 0, 0));
    DeleteDIB(hdib);
    EXPECT_EQ(system_.system().LiveObjects().size(), baseline_);
}

TEST_F(DibDrawTest, ABadDeviceContextLeavesNoPaletteBehind) {
    HDIB hdib = Picture(4);
    DrawDIB(0x7FF5, hdib, 0, 0, SRCCOPY);
    DrawDIB(0, hdib, 0, 0, SRCCOPY);
    DeleteDIB(hdib);
    // A palette made for the DIB and not freed would raise the count.
    EXPECT_EQ(system_.system().LiveObjects().size(), baseline_);
}

}  // namespace
}  // namespace w16test
