// Surfaces, cells and ShowCell: the records' rules, the union arithmetic of the moves, a
// cell without mask or image, failures that keep the background, and a long random walk
// that must leave no trace on the screen and no object behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "display/display.h"
#include "display/screen.h"
#include "gdi/window_dc.h"
#include "sprite/animate.h"
#include "support/golden.h"
#include "support/make_dib.h"
#include "support/test_system.h"

namespace w16test {
namespace {

uint32_t PixelOf(COLORREF c) {
    return GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
}

// The original screen: a pattern no cell pixel repeats by chance.
uint32_t Original(int x, int y) {
    return (x * 2654435761u ^ y * 40503u) & 0xFFFFFF;
}

// The cell's picture: an ellipse of stripes; outside it the mask is white.
bool InPicture(int x, int y, int cx, int cy) {
    double dx = (x + 0.5 - cx / 2.0) / (cx / 2.0), dy = (y + 0.5 - cy / 2.0) / (cy / 2.0);
    return dx * dx + dy * dy < 1.0;
}
int ImageIndex(int x, int y) {
    return 1 + (x / 3 + y / 2) % 15;
}

class AnimateTest : public ::testing::Test {
  protected:
    explicit AnimateTest(SIZE screen = SIZE{640, 480}) : system_(Settings(screen)) {
        hdc_ = w16::gdi::CreateWindowDC(POINT{0, 0}, {RECT{0, 0, screen.cx, screen.cy}});
        auto& s = Screen();
        for (int y = 0; y < s.height(); ++y) {
            for (int x = 0; x < s.width(); ++x) s.Row(y)[x] = Original(x, y);
        }
        s.TakeDirty();
        baseline_ = system_.system().LiveObjects();
    }
    ~AnimateTest() override { w16::gdi::DestroyWindowDC(hdc_); }

    static w16::Settings Settings(SIZE screen) {
        w16::Settings settings = TestSettings("");
        settings.screen = screen;
        return settings;
    }
    w16::display::Screen& Screen() { return system_.system().display().screen(); }

    HDIB Image(int cx, int cy) {
        return MakeDib(cx, cy, 4, kVgaColours, [=](int x, int y) {
            return InPicture(x, y, cx, cy) ? ImageIndex(x, y) : 0;
        });
    }
    HDIB Mask(int cx, int cy) {
        return MakeDib(cx, cy, 1, kMaskColours,
                       [=](int x, int y) { return InPicture(x, y, cx, cy) ? 0 : 1; });
    }
    HCELL Cell(int cx, int cy, bool mask = true, bool image = true) {
        HCELL cell = CreateCell(Image(cx, cy), Mask(cx, cy), MAKELONG(cx, cy), FALSE);
        LPCELL lp = static_cast<LPCELL>(GlobalLock(cell));
        if (!mask)
            DeleteDIB(std::exchange(lp->hdibMask, 0));
        if (!image)
            DeleteDIB(std::exchange(lp->hdibImage, 0));
        GlobalUnlock(cell);
        return cell;
    }

    // What the screen must show with the cell (cx x cy) last drawn at (left, top).
    uint32_t Expected(int x, int y, int left, int top, int cx, int cy, bool mask = true,
                      bool image = true) {
        int u = x - left, v = y - top;
        if (u < 0 || v < 0 || u >= cx || v >= cy)
            return Original(x, y);
        bool picture = InPicture(u, v, cx, cy);
        uint32_t under = mask && picture ? 0 : Original(x, y);
        return under | (image && picture ? PixelOf(kVgaColours[ImageIndex(u, v)]) : 0);
    }
    // The first pixel of the screen that differs from Expected, as text; empty if none.
    std::string Check(int left, int top, int cx, int cy, bool mask = true, bool image = true) {
        auto& s = Screen();
        for (int y = 0; y < s.height(); ++y) {
            for (int x = 0; x < s.width(); ++x) {
                if (s.Row(y)[x] != Expected(x, y, left, top, cx, cy, mask, image)) {
                    return "pixel " + std::to_string(x) + "," + std::to_string(y);
                }
            }
        }
        return "";
    }
    // The rectangles written to the screen since the last call, as text.
    std::string Dirty() {
        std::string text;
        for (const RECT& r : Screen().TakeDirty()) {
            text += "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                    std::to_string(r.right) + "," + std::to_string(r.bottom) + "}";
        }
        return text;
    }
    std::vector<std::string> Leaks() {
        std::vector<std::string> leaks;
        for (auto& line : system_.system().LiveObjects()) {
            if (std::find(baseline_.begin(), baseline_.end(), line) == baseline_.end()) {
                leaks.push_back(line);
            }
        }
        return leaks;
    }

    TestSystem system_;
    HDC hdc_ = 0;
    std::vector<std::string> baseline_;
};

TEST_F(AnimateTest, CellsCheckSizesAndOwnTheirDibs) {
    HDIB image = Image(200, 200), mask = Mask(200, 200);
    EXPECT_EQ(CreateCell(image, mask, MAKELONG(200, 199), FALSE), 0);
    EXPECT_EQ(CreateCell(image, mask, MAKELONG(201, 200), FALSE), 0);
    HDIB narrow = Mask(199, 200);
    EXPECT_EQ(CreateCell(image, narrow, MAKELONG(200, 200), FALSE), 0);
    EXPECT_EQ(GetDIBSize(image), static_cast<DWORD>(MAKELONG(200, 200)));  // untouched
    DeleteDIB(narrow);

    HCELL copy = CreateCell(image, mask, MAKELONG(200, 200), TRUE);
    LPCELL lp = static_cast<LPCELL>(GlobalLock(copy));
    EXPECT_NE(lp->hdibImage, image);
    EXPECT_NE(lp->hdibMask, mask);
    GlobalUnlock(copy);
    EXPECT_EQ(GetCellSize(copy), static_cast<DWORD>(MAKELONG(200, 200)));
    DeleteCell(copy);
    EXPECT_EQ(GetDIBSize(image), static_cast<DWORD>(MAKELONG(200, 200)));

    HCELL own = CreateCell(image, mask, MAKELONG(200, 200), FALSE);
    lp = static_cast<LPCELL>(GlobalLock(own));
    EXPECT_EQ(lp->hdibMask, mask);  // the mask first, then the image
    EXPECT_EQ(lp->hdibImage, image);
    GlobalUnlock(own);
    DeleteCell(own);
    EXPECT_EQ(GetCellSize(own), 0xFFFFFFFFu);
    EXPECT_EQ(GetSurfaceSize(own), 0u);
    EXPECT_TRUE(Leaks().empty());
}

TEST_F(AnimateTest, SurfaceSavesAndRestoresTheScreen) {
    HSURFACE surface = CreateSurface(hdc_, MAKELONG(50, 40));
    EXPECT_EQ(GetSurfaceSize(surface), static_cast<DWORD>(MAKELONG(50, 40)));
    EXPECT_NE(GetSurfaceDC(surface), 0);
    SaveSurface(hdc_, surface, 30, 20);
    RECT r{0, 0, 200, 200};
    FillRect(hdc_, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RestoreSurface(hdc_, surface, 30, 20);
    EXPECT_EQ(GetPixel(hdc_, 30, 20),
              RGB(Original(30, 20) >> 16, Original(30, 20) >> 8, Original(30, 20)));
    EXPECT_EQ(GetPixel(hdc_, 79, 59),
              RGB(Original(79, 59) >> 16, Original(79, 59) >> 8, Original(79, 59)));
    EXPECT_EQ(GetPixel(hdc_, 80, 59), RGB(0, 0, 0));
    DeleteSurface(surface);
    EXPECT_EQ(GetSurfaceDC(surface), 0);
    EXPECT_TRUE(Leaks().empty());
}

// The union of the old and new places is the one rectangle written to the screen.
TEST_F(AnimateTest, MovesWriteTheUnionOnceAndLeaveNoTrace) {
    HCELL cell = Cell(200, 200);
    HSURFACE bg = ShowCell(hdc_, cell, MAKELONG(100, 50), 0, 0);
    ASSERT_NE(bg, 0);
    EXPECT_EQ(GetSurfaceSize(bg), static_cast<DWORD>(MAKELONG(200, 200)));
    EXPECT_EQ(Dirty(), "{100,50,300,250}");
    EXPECT_EQ(Check(100, 50, 200, 200), "");

    EXPECT_EQ(ShowCell(hdc_, cell, MAKELONG(106, 50), bg, MAKELONG(100, 50)), bg);
    EXPECT_EQ(Dirty(), "{100,50,306,250}");
    EXPECT_EQ(Check(106, 50, 200, 200), "");

    EXPECT_EQ(ShowCell(hdc_, cell, MAKELONG(100, 50), bg, MAKELONG(106, 50)), bg);
    EXPECT_EQ(ShowCell(hdc_, cell, MAKELONG(94, 56), bg, MAKELONG(100, 50)), bg);
    Dirty();
    EXPECT_EQ(Check(94, 56, 200, 200), "");

    // In place: the union is the cell's own rectangle.
    EXPECT_EQ(ShowCell(hdc_, cell, MAKELONG(94, 56), bg, MAKELONG(94, 56)), bg);
    EXPECT_EQ(Dirty(), "{94,56,294,256}");
    EXPECT_EQ(Check(94, 56, 200, 200), "");

    // Far: the union spans both places, and the screen between them comes back as it was.
    EXPECT_EQ(ShowCell(hdc_, cell, MAKELONG(400, 270), bg, MAKELONG(94, 56)), bg);
    EXPECT_EQ(Dirty(), "{94,56,600,470}");
    EXPECT_EQ(Check(400, 270, 200, 200), "");

    DeleteSurface(bg);
    DeleteCell(cell);
    EXPECT_TRUE(Leaks().empty());
}

TEST_F(AnimateTest, CellWithoutMaskOrImage) {
    struct Case {
        bool mask, image;
    };
    for (Case c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
        HCELL cell = Cell(60, 40, c.mask, c.image);
        HSURFACE bg = ShowCell(hdc_, cell, MAKELONG(10, 10), 0, 0);
        ASSERT_NE(bg, 0);
        EXPECT_EQ(Check(10, 10, 60, 40, c.mask, c.image), "") << c.mask << c.image;
        EXPECT_EQ(ShowCell(hdc_, cell, MAKELONG(16, 4), bg, MAKELONG(10, 10)), bg);
        EXPECT_EQ(Check(16, 4, 60, 40, c.mask, c.image), "") << c.mask << c.image;
        // Put the screen back for the next case.
        RestoreSurface(hdc_, bg, 16, 4);
        EXPECT_EQ(Check(0, 0, 0, 0), "");
        DeleteSurface(bg);
        DeleteCell(cell);
    }
    EXPECT_TRUE(Leaks().empty());
}

TEST_F(AnimateTest, FailureKeepsTheBackgroundSurface) {
    HCELL cell = Cell(60, 40);
    HSURFACE bg = ShowCell(hdc_, cell, MAKELONG(10, 10), 0, 0);
    Dirty();
    EXPECT_EQ(ShowCell(hdc_, 0, MAKELONG(16, 10), bg, MAKELONG(10, 10)), 0);
    EXPECT_EQ(ShowCell(hdc_, 0x7FF1, MAKELONG(16, 10), bg, MAKELONG(10, 10)), 0);
    EXPECT_EQ(ShowCell(hdc_, cell, MAKELONG(16, 10), bg, MAKELONG(10, 10)), 0 + bg);
    EXPECT_EQ(Check(16, 10, 60, 40), "");
    // Nothing was drawn by the failed calls, and the surface still holds the background.
    RestoreSurface(hdc_, bg, 16, 10);
    EXPECT_EQ(Check(0, 0, 0, 0), "");
    // Without a device context the surfaces get no bitmaps (the calls that make them are
    // not checked, as on the real system): nothing is drawn, and deleting what comes back
    // leaves nothing alive.
    DeleteSurface(ShowCell(0, cell, MAKELONG(16, 10), 0, 0));
    EXPECT_EQ(Check(0, 0, 0, 0), "");
    DeleteSurface(bg);
    DeleteCell(cell);
    EXPECT_TRUE(Leaks().empty());
}

// The program's own frames, walked across the screen: a picture for people, and the rule
// that wherever the mask is white the screen shows what was there.
TEST_F(AnimateTest, RealFrameWalksOverTheDesktop) {
    std::string art = std::string(GRALLIX_SOURCE_DIR) + "/res/art/";
    HDIB image = LoadDIBFile((art + "walk_left_0.bmp").c_str());
    HDIB mask = LoadDIBFile((art + "walk_left_0_mask.bmp").c_str());
    if (!image || !mask)
        GTEST_SKIP() << "no frames in " << art;
    HCELL cell = CreateCell(image, mask, MAKELONG(200, 200), FALSE);
    ASSERT_NE(cell, 0);
    // The mask's own pixels, drawn alone onto a white bitmap.
    HDC hdcMask = CreateCompatibleDC(hdc_);
    HGDIOBJ hbmOld = SelectObject(hdcMask, CreateCompatibleBitmap(hdc_, 200, 200));
    PatBlt(hdcMask, 0, 0, 200, 200, WHITENESS);
    DrawDIB(hdcMask, mask, 0, 0, SRCCOPY);
    int x = 300, y = 150;
    HSURFACE bg = ShowCell(hdc_, cell, MAKELONG(x, y), 0, 0);
    for (int step = 0; step < 20; ++step, x -= 6) {
        ASSERT_EQ(ShowCell(hdc_, cell, MAKELONG(x - 6, y), bg, MAKELONG(x, y)), bg);
    }
    WritePicture(CaptureScreen(Screen(), RECT{0, 0, 640, 480}), PicturePath("animate_real_frame"));
    int transparent = 0;
    for (int v = 0; v < 200; ++v) {
        for (int u = 0; u < 200; ++u) {
            if (GetPixel(hdcMask, u, v) != RGB(255, 255, 255))
                continue;
            ++transparent;
            ASSERT_EQ(Screen().Row(y + v)[x + u], Original(x + u, y + v)) << u << "," << v;
        }
    }
    EXPECT_GT(transparent, 0);
    EXPECT_LT(transparent, 200 * 200);
    RestoreSurface(hdc_, bg, x, y);
    EXPECT_EQ(Check(0, 0, 0, 0), "");
    DeleteObject(SelectObject(hdcMask, hbmOld));
    DeleteDC(hdcMask);
    DeleteSurface(bg);
    DeleteCell(cell);
    EXPECT_TRUE(Leaks().empty());
}

class WalkTest : public AnimateTest {
  protected:
    WalkTest() : AnimateTest(SIZE{240, 160}) {}
};

// Random steps, near and far and off the edges: after each, the screen outside the cell
// is the original and inside it the masked picture over the original.
TEST_F(WalkTest, LongWalkLeavesNoTraceAndNoObject) {
    constexpr int cx = 40, cy = 30;
    HCELL cell = Cell(cx, cy);
    std::mt19937 random(7);
    int x = 100, y = 60;
    HSURFACE bg = ShowCell(hdc_, cell, MAKELONG(x, y), 0, 0);
    ASSERT_NE(bg, 0);
    for (int step = 0; step < 1000; ++step) {
        int oldX = x, oldY = y;
        int kind = random() % 10;
        if (kind < 7) {
            x += (random() % 3 - 1) * 6;
            y += (random() % 3 - 1) * 6;
        } else {
            x = static_cast<int>(random() % 300) - 30;  // now and then partly off the screen
            y = static_cast<int>(random() % 220) - 30;
        }
        ASSERT_EQ(ShowCell(hdc_, cell, MAKELONG(x, y), bg, MAKELONG(oldX, oldY)), bg);
        // Off the screen's edge nothing is saved or shown, and nothing is missed: what
        // comes back on the screen was saved from it.
        ASSERT_EQ(Check(x, y, cx, cy), "") << "step " << step;
        if (step == 500) {
            WritePicture(CaptureScreen(Screen(), RECT{0, 0, 240, 160}),
                         PicturePath("animate_walk"));
        }
    }
    RestoreSurface(hdc_, bg, x, y);
    EXPECT_EQ(Check(0, 0, 0, 0), "");
    DeleteSurface(bg);
    DeleteCell(cell);
    EXPECT_TRUE(Leaks().empty()) << Leaks().front();
}

}  // namespace
}  // namespace w16test
