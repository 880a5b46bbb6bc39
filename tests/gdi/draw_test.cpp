// Lines, rectangles, polygons, fills, ROP2 and mapping modes, pixel by pixel, and a test
// picture for people.
#include "gdi_fixture.h"
#include "support/golden.h"

namespace w16test {
namespace {

// Draws small shapes through GDI calls and checks the resulting pixels, in most cases by turning
// them into text that can be compared with a drawing in the source. Small memory canvases start
// out white, so anything else in the text was put there by the calls under test. The last test
// draws on the screen instead and compares the capture with a stored picture.
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0, kRed = 0xFF0000, kBlue = 0x0000FF;

class DrawTest : public GdiTest {
  protected:
    static constexpr int kSize = 12;
    HDC Canvas() {
        return Memory(kSize, kSize, false, std::vector<uint32_t>(kSize * kSize, kWhite));
    }
    // The pixels as a picture of characters: '.' white, '#' black, 'r' red, 'b' blue,
    // 'c' cyan.
    static std::string Art(HDC dc, int w, int h) {
        // A canvas may be larger than w by h; the text then shows its top left part. A colour
        // outside the list becomes '?', which matches no expected drawing.
        std::string art;
        for (uint32_t p : Pixels(dc, w, h)) {
            art += p == kWhite     ? '.'
                   : p == kBlack   ? '#'
                   : p == kRed     ? 'r'
                   : p == kBlue    ? 'b'
                   : p == 0x00FFFF ? 'c'
                                   : '?';
            // A finished row takes w + 1 characters with its newline, so the remainder is w just
            // when a row is full: for w = 8, at sizes 8, 17, 26.
            if (art.size() % (w + 1) == static_cast<std::size_t>(w))
                art += '\n';
        }
        return art;
    }
};

TEST_F(DrawTest, LinesLeaveOutTheirLastPoint) {
    HDC dc = Canvas();
    MoveTo(dc, 1, 1);
    // Draws x = 1 to 4 only; the pixel at (5, 1) comes from the next line, which starts there.
    LineTo(dc, 5, 1);
    LineTo(dc, 5, 4);
    LineTo(dc, 2, 7);
    // Each line starts where the last one stopped short, so the corners are drawn.
    EXPECT_EQ(Art(dc, 8, 8),
              "........\n"
              ".#####..\n"
              ".....#..\n"
              ".....#..\n"
              ".....#..\n"
              "....#...\n"
              "...#....\n"
              "........\n");
    // The current position is the end point given to LineTo, (2, 7), though that pixel stayed
    // white. MoveTo returns it with x in the low word.
    EXPECT_EQ(MoveTo(dc, 0, 0), static_cast<DWORD>(MAKELONG(2, 7)));
}

TEST_F(DrawTest, RectangleFramesWithThePenAndFillsWithTheBrush) {
    HDC dc = Canvas();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
    // Right and bottom are exclusive: the frame covers x 1 to 5 and y 1 to 4, which leaves x 2 to
    // 4 and y 2 to 3 for the brush.
    Rectangle(dc, 1, 1, 6, 5);
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 7, 1, 11, 5);  // without a pen: one pixel smaller each way
    EXPECT_EQ(Art(dc, 12, 6),
              "............\n"
              ".rrrrr.bbb..\n"
              ".rbbbr.bbb..\n"
              ".rbbbr.bbb..\n"
              ".rrrrr......\n"
              "............\n");
    SelectObject(dc, oldPen);
    // The brush is selected until here, and an object must be out of the context before it is
    // deleted.
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST_F(DrawTest, InsideFramePenStaysInsideTheRectangle) {
    HDC dc = Canvas();
    HPEN pen = CreatePen(PS_INSIDEFRAME, 2, RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    // The rectangle covers pixels 1 to 6 each way. The two-pixel frame takes 1, 2, 5 and 6,
    // leaving a 2 x 2 black middle; a pen centred on the edge would spill outside.
    Rectangle(dc, 1, 1, 7, 7);
    EXPECT_EQ(Art(dc, 8, 8),
              "........\n"
              ".rrrrrr.\n"
              ".rrrrrr.\n"
              ".rr##rr.\n"
              ".rr##rr.\n"
              ".rrrrrr.\n"
              ".rrrrrr.\n"
              "........\n");
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
}

TEST_F(DrawTest, PolygonFillsByTheAlternateRuleAndOutlines) {
    HDC dc = Canvas();
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    // Two overlapping squares as one polygon: the overlap is outside by the even-odd rule.
    const POINT squares[] = {{0, 0}, {6, 0}, {6, 6}, {2, 6}, {2, 2}, {8, 2}, {8, 8}, {0, 8}};
    // In row 3 the edges cross at x = 0, 2, 6 and 8, so the fill runs from 0 to 2 and from 6 to 8,
    // each without its right end.
    Polygon(dc, squares, 8);
    EXPECT_EQ(Art(dc, 9, 9),
              "######...\n"
              "######...\n"
              "##....##.\n"
              "##....##.\n"
              "##....##.\n"
              "##....##.\n"
              "########.\n"
              "########.\n"
              ".........\n");
    // With a pen the outline joins the corners and is drawn over the fill.
    HDC outlined = Canvas();
    // White on white hides the fill, so only the outline of the context's default black pen shows.
    SelectObject(outlined, GetStockObject(WHITE_BRUSH));
    const POINT triangle[] = {{1, 1}, {7, 1}, {1, 7}};
    // The closing edge from (1, 7) back to (1, 1) is drawn without repeating the first point.
    Polygon(outlined, triangle, 3);
    EXPECT_EQ(Art(outlined, 9, 9),
              ".........\n"
              ".#######.\n"
              ".#....#..\n"
              ".#...#...\n"
              ".#..#....\n"
              ".#.#.....\n"
              ".##......\n"
              ".#.......\n"
              ".........\n");
}

TEST_F(DrawTest, FillFrameAndInvertRect) {
    HDC dc = Canvas();
    RECT r{1, 1, 5, 4};
    EXPECT_TRUE(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    RECT f{6, 0, 10, 4};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    EXPECT_TRUE(FrameRect(dc, &f, red));
    RECT inv{3, 2, 8, 3};
    // Row 2, x 3 to 7: two black pixels turn white, the white ones at 5 and 7 turn black, and the
    // red frame pixel at 6 turns cyan.
    InvertRect(dc, &inv);
    EXPECT_EQ(Art(dc, 10, 5),
              "......rrrr\n"
              ".####.r..r\n"
              ".##..#c#.r\n"
              ".####.rrrr\n"
              "..........\n");
    // A null brush is refused with a zero result.
    EXPECT_FALSE(FillRect(dc, &r, 0));
    DeleteObject(red);
}

TEST_F(DrawTest, XorPenTwiceLeavesThePicture) {
    HDC dc = Canvas();
    SelectObject(dc, GetStockObject(WHITE_PEN));
    EXPECT_EQ(SetROP2(dc, R2_XORPEN), R2_COPYPEN);
    // White XOR white is black after the first pass, and black XOR white is white again after the
    // second.
    for (int pass = 0; pass < 2; ++pass) {
        MoveTo(dc, 0, 5);
        LineTo(dc, 11, 5);
        if (pass == 0) {
            EXPECT_EQ(GetPixel(dc, 3, 5), RGB(0, 0, 0));
        }
    }
    EXPECT_EQ(Pixels(dc, kSize, kSize), std::vector<uint32_t>(kSize * kSize, kWhite));
    // Zero is no valid drawing mode, so the call reports failure.
    EXPECT_EQ(SetROP2(dc, 0), 0);
}

// The spin arrow draws in a 15 x 15 logical space stretched over its window.
TEST_F(DrawTest, AnisotropicMappingScalesLogicalToDevice) {
    HDC dc = Memory(30, 45, false, std::vector<uint32_t>(30 * 45, kWhite));
    EXPECT_EQ(SetMapMode(dc, MM_ANISOTROPIC), MM_TEXT);
    SetWindowExt(dc, 15, 15);
    SetViewportExt(dc, 30, 45);
    // The scale is 30 / 15 = 2 across and 45 / 15 = 3 down, so (5, 10) maps to (10, 30).
    POINT p[2] = {{15, 15}, {5, 10}};
    EXPECT_TRUE(LPtoDP(dc, p, 2));
    EXPECT_EQ(p[0].x, 30);
    EXPECT_EQ(p[0].y, 45);
    EXPECT_EQ(p[1].x, 10);
    EXPECT_EQ(p[1].y, 30);
    EXPECT_TRUE(DPtoLP(dc, p, 2));
    EXPECT_EQ(p[1].x, 5);
    EXPECT_EQ(p[1].y, 10);
    RECT all{0, 0, 15, 15};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // In MM_TEXT the extents cannot be changed.
    SetMapMode(dc, MM_TEXT);
    EXPECT_EQ(Pixels(dc, 30, 45), std::vector<uint32_t>(30 * 45, kBlack));
    // The return value is the extent in force, 1 by 1, and the point below stays at 7 because no
    // scaling applies.
    EXPECT_EQ(SetWindowExt(dc, 15, 15), static_cast<DWORD>(MAKELONG(1, 1)));
    POINT q{7, 7};
    LPtoDP(dc, &q, 1);
    EXPECT_EQ(q.x, 7);
}

TEST_F(DrawTest, TestPictureOnTheScreen) {
    auto& screen = system_.system().display().screen();
    HDC dc = screen_;
    RECT back{0, 0, 200, 120};
    FillRect(dc, &back, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 128));
    HPEN thick = CreatePen(PS_SOLID, 3, RGB(200, 0, 0));
    HPEN dashed = CreatePen(PS_DASH, 1, RGB(0, 128, 0));
    HGDIOBJ oldBrush = SelectObject(dc, hatch), oldPen = SelectObject(dc, thick);
    Rectangle(dc, 10, 10, 90, 60);
    SelectObject(dc, dashed);
    // Joining every second tip makes the edges cross, which gives the star a middle enclosed
    // twice.
    const POINT star[] = {{140, 10}, {160, 70}, {110, 32}, {170, 32}, {120, 70}};
    SelectObject(dc, GetStockObject(GRAY_BRUSH));
    Polygon(dc, star, 5);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    for (int i = 0; i < 10; ++i) {
        MoveTo(dc, 10, 80);
        LineTo(dc, 10 + i * 20, 115);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(hatch);
    DeleteObject(thick);
    DeleteObject(dashed);
    Picture picture = CaptureScreen(screen, back);
    // Written before the comparison, so the picture is there to look at when the match fails.
    EXPECT_TRUE(WritePicture(picture, PicturePath("gdi_test_picture")));
    EXPECT_TRUE(MatchesGolden(picture, "tests/gdi/golden/test_picture.png"));
    // The centre of the star is outside by the alternate rule.
    EXPECT_EQ(GetPixel(dc, 140, 38), RGB(255, 255, 255));
    // This point lies in the top tip, between edges at about x = 137 and 143, so it is filled.
    EXPECT_EQ(GetPixel(dc, 140, 20), RGB(128, 128, 128));
}

}  // namespace
}  // namespace w16test
