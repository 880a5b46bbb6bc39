// Objects and contexts: selection, deletion rules, stock objects, saved states, the list of
// what is alive, and handles of every wrong kind.
#include <algorithm>

#include "gdi_fixture.h"

namespace w16test {
namespace {

class ObjectTest : public GdiTest {
  protected:
    std::size_t Reports() { return system_.system().kernel().debug().reports().size(); }
    // What is alive beyond what the fixture made (its screen context).
    std::vector<std::string> Live() {
        std::vector<std::string> live;
        for (auto& line : system_.system().LiveObjects()) {
            if (std::find(baseline_.begin(), baseline_.end(), line) == baseline_.end()) {
                live.push_back(line);
            }
        }
        return live;
    }
    std::vector<std::string> baseline_ = system_.system().LiveObjects();
};

TEST_F(ObjectTest, SelectObjectReturnsWhatItReplaced) {
    HDC dc = CreateCompatibleDC(0);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    HBITMAP bitmap = CreateCompatibleBitmap(screen_, 8, 8);
    EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
    HGDIOBJ stockBitmap = SelectObject(dc, bitmap);
    EXPECT_NE(stockBitmap, 0);
    EXPECT_EQ(SelectObject(dc, GetStockObject(SYSTEM_FONT)), GetStockObject(SYSTEM_FONT));
    // Selected objects cannot be deleted; stock objects never.
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(bitmap));
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_BRUSH)));
    EXPECT_FALSE(DeleteObject(GetStockObject(DEFAULT_PALETTE)));
    // A bitmap goes into one context at a time, and never into a window's.
    HDC other = CreateCompatibleDC(dc);
    EXPECT_EQ(SelectObject(other, bitmap), 0);
    EXPECT_EQ(SelectObject(screen_, bitmap), 0);
    EXPECT_EQ(SelectObject(dc, stockBitmap), bitmap);
    EXPECT_NE(SelectObject(other, bitmap), 0);
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), pen);
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_BRUSH)), brush);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
    // Deleting a context deselects what it held.
    EXPECT_TRUE(DeleteDC(other));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(Live().empty());
}

TEST_F(ObjectTest, StockObjectsExistAndPaletteHoldsTheStaticColours) {
    for (int i : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH,
                  WHITE_PEN, BLACK_PEN, NULL_PEN, OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT,
                  SYSTEM_FONT, DEVICE_DEFAULT_FONT, DEFAULT_PALETTE, SYSTEM_FIXED_FONT}) {
        EXPECT_NE(GetStockObject(i), 0) << i;
    }
    EXPECT_EQ(GetStockObject(9), 0);
    EXPECT_EQ(GetStockObject(-1), 0);
    EXPECT_EQ(GetStockObject(1000), 0);
    PALETTEENTRY entries[32];
    HPALETTE palette = GetStockObject(DEFAULT_PALETTE);
    ASSERT_EQ(GetPaletteEntries(palette, 0, 32, entries), 20);
    EXPECT_EQ(entries[19].peRed + entries[19].peGreen + entries[19].peBlue, 3 * 255);
    WORD count = 0;
    EXPECT_EQ(GetObject(palette, sizeof count, &count), 2);
    EXPECT_EQ(count, 20);
    EXPECT_TRUE(Live().empty());  // stock objects are never listed
}

TEST_F(ObjectTest, EveryObjectAndContextIsListedWhileAlive) {
    HDC dc = CreateCompatibleDC(screen_);
    HBITMAP bitmap = CreateBitmap(3, 4, 1, 1, nullptr);
    HBRUSH brush = CreateSolidBrush(0);
    auto live = Live();
    ASSERT_EQ(live.size(), 3u);
    EXPECT_NE(live[0].find("3x4"), std::string::npos) << live[0];
    DeleteObject(bitmap);
    DeleteObject(brush);
    DeleteDC(dc);
    EXPECT_TRUE(Live().empty());
}

TEST_F(ObjectTest, HandlesOfTheWrongKindFailAndAreReported) {
    HBRUSH brush = CreateSolidBrush(0);
    HDC dc = CreateCompatibleDC(0);
    std::size_t before = Reports();
    EXPECT_EQ(SelectObject(brush, brush), 0);  // a brush is no context
    EXPECT_EQ(SelectObject(dc, dc), 0);        // a context is no object
    EXPECT_EQ(SelectObject(dc, 0x7FF4), 0);    // stale
    EXPECT_FALSE(DeleteDC(brush));
    EXPECT_EQ(CreateCompatibleBitmap(brush, 4, 4), 0);
    EXPECT_EQ(CreateCompatibleDC(brush), 0);
    EXPECT_EQ(CreatePatternBrush(brush), 0);
    EXPECT_EQ(SelectPalette(dc, brush, FALSE), 0);
    EXPECT_FALSE(DeleteObject(0));
    EXPECT_EQ(GetPixel(0, 0, 0), CLR_INVALID);
    EXPECT_FALSE(UnrealizeObject(dc));
    EXPECT_EQ(Reports(), before + 11);
    // Palettes and brushes are what UnrealizeObject takes; a pen is not.
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    EXPECT_TRUE(UnrealizeObject(brush));
    EXPECT_TRUE(UnrealizeObject(GetStockObject(DEFAULT_PALETTE)));
    EXPECT_FALSE(UnrealizeObject(pen));
    DeleteObject(pen);
    // Sizes that cannot be made fail without a report.
    for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-1, 4}, {40000, 1}, {32767, 32767}}) {
        EXPECT_EQ(CreateCompatibleBitmap(screen_, w, h), 0) << w << "x" << h;
    }
    EXPECT_EQ(CreateBitmap(4, 4, 1, 8, nullptr), 0);
    // A deleted handle is stale and stays so.
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(screen_));  // a window's context is released by USER
}

TEST_F(ObjectTest, RestoreDCPutsBackSelectionsAndAttributes) {
    HDC dc = CreateCompatibleDC(0);
    HPEN pen = CreatePen(PS_DASH, 1, RGB(9, 9, 9));
    SetTextColor(dc, RGB(1, 1, 1));
    int saved = SaveDC(dc);
    EXPECT_EQ(saved, 1);
    SelectObject(dc, pen);
    SetTextColor(dc, RGB(2, 2, 2));
    SetMapMode(dc, MM_ANISOTROPIC);
    EXPECT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetTextColor(dc), RGB(1, 1, 1));
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    EXPECT_TRUE(DeleteObject(pen));   // no longer selected
    EXPECT_FALSE(RestoreDC(dc, -1));  // nothing saved
    // A saved state holds its selections until it is restored or the context goes.
    SelectObject(dc, pen = CreatePen(PS_SOLID, 2, 0));
    SaveDC(dc);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    EXPECT_FALSE(DeleteObject(pen));
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(pen));
}

TEST_F(ObjectTest, DeviceCapsDescribeTheScreen) {
    EXPECT_EQ(GetDeviceCaps(screen_, HORZRES), 640);
    EXPECT_EQ(GetDeviceCaps(screen_, VERTRES), 480);
    EXPECT_EQ(GetDeviceCaps(screen_, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(screen_, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(screen_, RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_EQ(GetDeviceCaps(0, HORZRES), 0);
}

}  // namespace
}  // namespace w16test
