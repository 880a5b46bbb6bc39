// The text API on a device context: fonts as objects, metrics and extents, TextOut's
// colours, modes and clipping, and DrawText's alignment, wrapping, DT_CALCRECT and
// mnemonic underlines, drawn on the in-memory screen through window contexts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "display/display.h"
#include "display/screen.h"
#include "gdi/window_dc.h"
#include "kernel/kernel_state.h"
#include "support/golden.h"
#include "support/test_system.h"
#include "windows.h"

namespace {

// Screen pixels are 0xRRGGBB, unlike a COLORREF, so text drawn with RGB(255, 0, 0) is found as
// kRed.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kWhite = 0xFFFFFF;

const char kPrompt[] =
    "The screen saver you are using is password protected.  You must type in the screen "
    "saver password to turn off the screen saver.";
// The two line breaks in a row make an empty line, which the DT_CALCRECT test looks for.
const char kIncorrect[] = "Incorrect password;\n\nCheck your screen saver password and try again.";

// Where pixels differ from the white the screen was painted: the bounding box of the ink.
struct Ink {
    // The start values lie beyond any screen position, so the first pixel found replaces all four.
    // Right and bottom are one past the last pixel. While count is 0 the box means nothing, so
    // check Empty first.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int count = 0;
    bool Empty() const { return count == 0; }
};

class TextDrawTest : public ::testing::Test {
  protected:
    // Paints the screen white, the colour the tests take as no ink, then opens a window context
    // over all 640 x 480 pixels, so that device and screen coordinates are the same.
    TextDrawTest() {
        auto pixels = screen.Pixels();
        std::fill(pixels.begin(), pixels.end(), kWhite);
        hdc = w16::gdi::CreateWindowDC(POINT{0, 0}, {RECT{0, 0, 640, 480}});
    }
    ~TextDrawTest() override {
        w16::gdi::DestroyWindowDC(hdc);
        // The fixture's own context is destroyed first; after that no object may be left. A test
        // that forgets to delete a font, bitmap or context therefore fails here, at its end.
        EXPECT_TRUE(platform.system().LiveObjects().empty());
    }

    // Counts pixels of exactly this colour and boxes them. The area is half-open like any RECT and
    // isn't clipped, so it must lie on the screen.
    Ink InkIn(const RECT& area, uint32_t colour) const {
        Ink ink;
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                if (screen.Row(y)[x] != colour)
                    continue;
                ++ink.count;
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
        }
        return ink;
    }
    Ink AllInk(uint32_t colour) const { return InkIn(RECT{0, 0, 640, 480}, colour); }
    // Counts the pixels that have neither colour, to show that nothing else was drawn.
    int CountNot(uint32_t a, uint32_t b) const {
        int n = 0;
        for (uint32_t pixel : screen.Pixels()) n += (pixel != a && pixel != b) ? 1 : 0;
        return n;
    }
    // Creates a font and selects it, keeping the replaced one in previous. There is one such slot,
    // so each call needs its DropFont before the next; a second call in between would lose the
    // original font.
    HFONT SelectNew(const char* face, int height, int weight = FW_NORMAL) {
        HFONT font = CreateFont(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
        previous = SelectObject(hdc, font);
        return font;
    }
    // Puts the earlier font back first, because the font must be out of the context for the
    // deletion to succeed.
    void DropFont(HFONT font) {
        SelectObject(hdc, previous);
        EXPECT_TRUE(DeleteObject(font));
    }

    w16test::TestSystem platform;
    // Refers into platform, so it has to be declared after it: members are initialised in the
    // order of their declaration.
    w16::display::Screen& screen = platform.system().display().screen();
    HDC hdc = 0;
    HGDIOBJ previous = 0;
};

TEST_F(TextDrawTest, FontsAreObjectsWithTheirLogicalFontAndFace) {
    struct Case {
        const char* face;
        int height;
        const char* shown;
        int cell;
    };
    // A negative height asks for a character height, without the internal leading, so -11 gives a
    // cell of 13; 0 asks for the default size. "Helv" is drawn with another face, which is why the
    // face asked for and the face shown are separate columns.
    const Case cases[] = {
        {"MS Sans Serif", -11, "MS Sans Serif", 13},
        {"Helv", -11, "MS Sans Serif", 13},
        {"System", 0, "System", 16},
    };
    for (const Case& c : cases) {
        HFONT font = SelectNew(c.face, c.height);
        ASSERT_NE(font, 0);
        char face[LF_FACESIZE];
        // The result counts the characters copied without the terminating null, hence strlen.
        EXPECT_EQ(GetTextFace(hdc, sizeof face, face), static_cast<int>(std::strlen(c.shown)));
        EXPECT_STREQ(face, c.shown);
        TEXTMETRIC tm;
        ASSERT_TRUE(GetTextMetrics(hdc, &tm));
        EXPECT_EQ(tm.tmHeight, c.cell) << c.face;
        LOGFONT lf;
        EXPECT_EQ(GetObject(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
        EXPECT_STREQ(lf.lfFaceName, c.face) << "the logical font is kept as asked";
        EXPECT_EQ(lf.lfHeight, c.height);
        DropFont(font);
    }
}

TEST_F(TextDrawTest, StockFonts) {
    struct Case {
        int index;
        const char* face;
        int cell;
        bool fixed;
    };
    // The cell height serves twice: as the metrics' tmHeight and as the positive lfHeight that the
    // stock font reports.
    const Case cases[] = {
        {SYSTEM_FONT, "System", 16, false},
        {ANSI_VAR_FONT, "MS Sans Serif", 13, false},
        {ANSI_FIXED_FONT, "Courier", 13, true},
        {SYSTEM_FIXED_FONT, "Fixedsys", 15, true},
    };
    for (const Case& c : cases) {
        HGDIOBJ old = SelectObject(hdc, GetStockObject(c.index));
        char face[LF_FACESIZE];
        GetTextFace(hdc, sizeof face, face);
        EXPECT_STREQ(face, c.face);
        TEXTMETRIC tm;
        GetTextMetrics(hdc, &tm);
        EXPECT_EQ(tm.tmHeight, c.cell) << c.face;
        // In a fixed-pitch font the average width is also the largest one, and four narrow letters
        // take as much room as four wide ones; a proportional font must fail both.
        EXPECT_EQ(tm.tmAveCharWidth == tm.tmMaxCharWidth, c.fixed) << c.face;
        EXPECT_EQ(LOWORD(GetTextExtent(hdc, "iiii", 4)) == LOWORD(GetTextExtent(hdc, "WWWW", 4)),
                  c.fixed);
        LOGFONT lf;
        EXPECT_EQ(GetObject(GetStockObject(c.index), sizeof lf, &lf), static_cast<int>(sizeof lf));
        EXPECT_STREQ(lf.lfFaceName, c.face);
        EXPECT_EQ(lf.lfHeight, c.cell);
        // Besides ending the case, this returns the context to the font it was created with, which
        // the checks after the loop depend on.
        SelectObject(hdc, old);
    }
    // A fresh context draws with the system font.
    TEXTMETRIC tm;
    GetTextMetrics(hdc, &tm);
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
}

TEST_F(TextDrawTest, TextExtentSumsTheAdvancesAndHasTheCellHeight) {
    HFONT font = SelectNew("MS Sans Serif", -11);
    DWORD whole = GetTextExtent(hdc, "Set Password...", 15);
    int sum = 0;
    // Measures each character alone. The sum can match the whole only if nothing is added or taken
    // away between characters. The width is in the low word of the result and the height in the
    // high word.
    for (char c : std::string("Set Password...")) sum += LOWORD(GetTextExtent(hdc, &c, 1));
    EXPECT_EQ(LOWORD(whole), sum);
    EXPECT_EQ(HIWORD(whole), 13);
    // An empty string has no width but keeps the height of the cell.
    EXPECT_EQ(GetTextExtent(hdc, "", 0), MAKELONG(0, 13));
    DropFont(font);
}

TEST_F(TextDrawTest, TextOutDrawsInTheTextColourOnlyInsideTheClip) {
    // Text at (0, 0) starts at screen (10, 10), while the visible rectangle starts at (20, 15), so
    // the first ten columns and five rows of the text must be cut away.
    HDC clipped = w16::gdi::CreateWindowDC(POINT{10, 10}, {RECT{20, 15, 60, 30}});
    SetBkMode(clipped, TRANSPARENT);
    SetTextColor(clipped, RGB(255, 0, 0));
    EXPECT_TRUE(TextOut(clipped, 0, 0, "Set Password...", 15));
    Ink ink = AllInk(kRed);
    ASSERT_FALSE(ink.Empty());
    EXPECT_GE(ink.left, 20);
    EXPECT_GE(ink.top, 15);
    EXPECT_LE(ink.right, 60);
    EXPECT_LE(ink.bottom, 30);
    EXPECT_EQ(CountNot(kWhite, kRed), 0) << "transparent: only text pixels change";
    // The destructor destroys just the fixture's own context, so this second one has to go here.
    w16::gdi::DestroyWindowDC(clipped);
}

TEST_F(TextDrawTest, TextOutDrawsIntoMemoryBitmapsOfEitherFormat) {
    struct Case {
        bool mono;
        COLORREF text;
        COLORREF background;
    };
    // The monochrome case uses black on white, the two colours such a bitmap can return exactly.
    const Case cases[] = {{false, RGB(255, 0, 0), RGB(0, 0, 255)},
                          {true, RGB(0, 0, 0), RGB(255, 255, 255)}};
    for (const Case& c : cases) {
        HDC mem = CreateCompatibleDC(c.mono ? 0 : hdc);
        HBITMAP bitmap =
            c.mono ? CreateBitmap(40, 20, 1, 1, nullptr) : CreateCompatibleBitmap(hdc, 40, 20);
        HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
        HGDIOBJ oldFont = SelectObject(mem, GetStockObject(ANSI_VAR_FONT));
        // A new bitmap's contents can't be relied on; filling it with white gives the pixels
        // outside the cell a known value to keep.
        PatBlt(mem, 0, 0, 40, 20, WHITENESS);
        SetTextColor(mem, c.text);
        SetBkColor(mem, c.background);
        EXPECT_TRUE(TextOut(mem, 2, 3, "OK", 2));
        int width = LOWORD(GetTextExtent(mem, "OK", 2));
        int text = 0, background = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 40; ++x) {
                COLORREF pixel = GetPixel(mem, x, y);
                // The cell starts at (2, 3) and is 13 rows high, so it ends before row 16.
                bool inCell = x >= 2 && x < 2 + width && y >= 3 && y < 16;
                if (!inCell) {
                    EXPECT_EQ(pixel, RGB(255, 255, 255)) << x << "," << y;
                    continue;
                }
                text += pixel == c.text;
                background += pixel == c.background;
            }
        }
        EXPECT_GT(text, 0);
        // Each pixel of the cell must be one of the two colours; a third would make the sum too
        // small.
        EXPECT_EQ(text + background, width * 13);
        // Font and bitmap are taken out of the context before the bitmap and the context are
        // deleted.
        SelectObject(mem, oldFont);
        SelectObject(mem, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(mem);
    }
}

TEST_F(TextDrawTest, OpaqueTextFillsItsCellWithTheBackgroundColour) {
    HFONT font = SelectNew("MS Sans Serif", -11);
    SetTextColor(hdc, RGB(255, 0, 0));
    SetBkColor(hdc, RGB(0, 0, 255));
    // Opaque is the mode a context starts with, so it isn't set here.
    EXPECT_EQ(GetBkMode(hdc), OPAQUE);
    TextOut(hdc, 30, 40, "Cancel", 6);
    int width = LOWORD(GetTextExtent(hdc, "Cancel", 6));
    // The bottom is 40 plus the cell height of 13.
    RECT cell{30, 40, static_cast<int16_t>(30 + width), 53};
    Ink blue = AllInk(kBlue), red = AllInk(kRed);
    EXPECT_EQ(blue.count + red.count, width * 13) << "the cell is covered, nothing more";
    // The background alone reaches all four sides, so the box of the blue pixels is that of the
    // whole cell.
    EXPECT_EQ(blue.left, cell.left);
    EXPECT_EQ(blue.top, cell.top);
    EXPECT_EQ(blue.right, cell.right);
    EXPECT_EQ(blue.bottom, cell.bottom);
    EXPECT_GT(red.count, 0);
    DropFont(font);
}

TEST_F(TextDrawTest, TextOutPositionFollowsTheMapping) {
    HFONT font = SelectNew("MS Sans Serif", -11);
    SetBkMode(hdc, TRANSPARENT);
    TextOut(hdc, 0, 0, "OK", 2);
    Ink at = AllInk(0x000000);
    // Wipes the first text, so that the second scan sees only the moved one.
    std::fill(screen.Pixels().begin(), screen.Pixels().end(), kWhite);
    SetViewportOrg(hdc, 100, 50);
    TextOut(hdc, 0, 0, "OK", 2);
    Ink moved = AllInk(0x000000);
    // The two drawings are compared with each other, so the test needn't know where in its cell
    // the first glyph begins. An equal count shows that the shape arrived whole.
    EXPECT_EQ(moved.left, at.left + 100);
    EXPECT_EQ(moved.top, at.top + 50);
    EXPECT_EQ(moved.count, at.count);
    DropFont(font);
}

TEST_F(TextDrawTest, CalcRectMeasuresWhatDrawingShows) {
    HFONT font = SelectNew("MS Sans Serif", -11);
    for (const char* text : {kPrompt, kIncorrect}) {
        // The width of 175 is the limit for wrapping; the height is zero on purpose, since
        // DT_CALCRECT has to set the bottom itself.
        RECT calc{10, 20, 185, 20};
        int height = DrawText(hdc, text, -1, &calc, DT_LEFT | DT_WORDBREAK | DT_CALCRECT);
        // The height is a whole number of 13-pixel lines, and both texts need at least three of
        // them.
        EXPECT_EQ(height % 13, 0);
        EXPECT_GE(height, 3 * 13);
        EXPECT_EQ(calc.left, 10);
        EXPECT_EQ(calc.top, 20);
        EXPECT_EQ(calc.bottom, 20 + height);
        // The right edge may move in to the longest line but must not pass the width that was
        // given.
        EXPECT_LE(calc.right, 185);
        EXPECT_TRUE(AllInk(0x000000).Empty()) << "DT_CALCRECT draws nothing";

        RECT box{10, 20, 185, 300};
        SetBkMode(hdc, TRANSPARENT);
        // The box is deeper than the text, so nothing is cut off, and the drawing must return the
        // height that was measured before.
        EXPECT_EQ(DrawText(hdc, text, -1, &box, DT_LEFT | DT_WORDBREAK), height);
        Ink ink = AllInk(0x000000);
        EXPECT_GE(ink.left, calc.left);
        EXPECT_LE(ink.right, calc.right);
        EXPECT_GE(ink.top, calc.top);
        EXPECT_LE(ink.bottom, calc.bottom);
        // The next round expects a blank screen when it measures, and so does the check after the
        // loop.
        std::fill(screen.Pixels().begin(), screen.Pixels().end(), kWhite);
    }
    // The blank line of the incorrect-password text stays blank.
    RECT box{10, 20, 185, 300};
    DrawText(hdc, kIncorrect, -1, &box, DT_LEFT | DT_WORDBREAK);
    // With lines of 13 pixels from row 20, the first line takes rows 20 to 32, the empty one 33 to
    // 45 and the third 46 to 58.
    EXPECT_FALSE(InkIn(RECT{10, 20, 185, 33}, 0).Empty());
    EXPECT_TRUE(InkIn(RECT{10, 33, 185, 46}, 0).Empty());
    EXPECT_FALSE(InkIn(RECT{10, 46, 185, 59}, 0).Empty());
    DropFont(font);
}

TEST_F(TextDrawTest, SingleLineAlignment) {
    HFONT font = SelectNew("MS Sans Serif", -11);
    SetBkMode(hdc, TRANSPARENT);
    const RECT box{100, 100, 300, 160};
    const int width = LOWORD(GetTextExtent(hdc, "Password:", 9));
    RECT left = box;
    DrawText(hdc, "Password:", -1, &left, DT_SINGLELINE);
    // Without alignment flags the text stands at the top left of the box; the cases below are
    // measured as shifts from this.
    const Ink reference = AllInk(0);
    struct Case {
        UINT format;
        int dx;
        int dy;
    };
    const Case cases[] = {
        {DT_CENTER, (200 - width) / 2, 0},
        {DT_RIGHT, 200 - width, 0},
        {DT_VCENTER, 0, (60 - 13) / 2},
        {DT_BOTTOM, 0, 60 - 13},
        {DT_CENTER | DT_VCENTER, (200 - width) / 2, (60 - 13) / 2},
    };
    for (const Case& c : cases) {
        std::fill(screen.Pixels().begin(), screen.Pixels().end(), kWhite);
        // DrawText takes a pointer it may write through, so it gets a copy of the constant box.
        RECT r = box;
        // The result is the height of the line, 13, however far down the line is placed.
        EXPECT_EQ(DrawText(hdc, "Password:", -1, &r, DT_SINGLELINE | c.format), 13);
        Ink ink = AllInk(0);
        EXPECT_EQ(ink.left, reference.left + c.dx) << c.format;
        EXPECT_EQ(ink.top, reference.top + c.dy) << c.format;
        EXPECT_EQ(ink.count, reference.count) << c.format;
    }
    DropFont(font);
}

TEST_F(TextDrawTest, DrawTextClipsToItsRectangleUnlessNoClip) {
    HFONT font = SelectNew("MS Sans Serif", -11);
    SetBkMode(hdc, TRANSPARENT);
    // 20 x 10 pixels is too narrow for the text and too low for its 13-pixel cell, so it is
    // clipped on the right and at the bottom.
    RECT narrow{50, 50, 70, 60};
    DrawText(hdc, "Password Protected", -1, &narrow, DT_SINGLELINE);
    Ink clipped = AllInk(0);
    EXPECT_GE(clipped.left, 50);
    EXPECT_LE(clipped.right, 70);
    EXPECT_LE(clipped.bottom, 60);
    // This draws over the first result without wiping it, so the clipped case has to be measured
    // before.
    DrawText(hdc, "Password Protected", -1, &narrow, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(AllInk(0).right, 70);
    DropFont(font);
}

TEST_F(TextDrawTest, PrefixUnderlinesTheMnemonic) {
    HFONT font = SelectNew("MS Sans Serif", -11);
    SetBkMode(hdc, TRANSPARENT);
    TEXTMETRIC tm;
    GetTextMetrics(hdc, &tm);
    // The text starts at row 10 and its baseline lies tm.tmAscent rows lower; the underline is
    // expected one row beyond that.
    const int row = 10 + tm.tmAscent + 1;
    const int s = LOWORD(GetTextExtent(hdc, "S", 1));
    RECT r{10, 10, 300, 40};
    DrawText(hdc, "Set Password...", -1, &r, DT_SINGLELINE);
    // None of these letters reaches below the baseline, so the row is blank without a mnemonic,
    // and ink found there later can only be the underline.
    EXPECT_TRUE(
        InkIn(RECT{10, static_cast<int16_t>(row), 300, static_cast<int16_t>(row + 1)}, 0).Empty());
    DrawText(hdc, "&Set Password...", -1, &r, DT_SINGLELINE);
    Ink underline =
        InkIn(RECT{0, static_cast<int16_t>(row), 300, static_cast<int16_t>(row + 1)}, 0);
    // The ampersand takes no room: the line starts where the text does and runs for the advance of
    // the S. A count equal to that width means it has no gaps.
    EXPECT_EQ(underline.left, 10);
    EXPECT_EQ(underline.right, 10 + s);
    EXPECT_EQ(underline.count, s);
    DropFont(font);
}

TEST_F(TextDrawTest, UnderlineAndStrikeOutFontsRuleTheWholeExtent) {
    for (bool underline : {true, false}) {
        std::fill(screen.Pixels().begin(), screen.Pixels().end(), kWhite);
        // The first pass asks for underline alone, the second for strike-out alone, so that the
        // one rule found must be the one asked for.
        HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, underline, !underline, ANSI_CHARSET, 0,
                                0, 0, 0, "MS Sans Serif");
        HGDIOBJ old = SelectObject(hdc, font);
        SetBkMode(hdc, TRANSPARENT);
        TEXTMETRIC tm;
        GetTextMetrics(hdc, &tm);
        EXPECT_EQ(tm.tmUnderlined, underline ? 1 : 0);
        EXPECT_EQ(tm.tmStruckOut, underline ? 0 : 1);
        // The space matters: the letters leave a gap in each row, so just a rule can fill the
        // extent.
        TextOut(hdc, 20, 20, "a b", 3);
        int width = LOWORD(GetTextExtent(hdc, "a b", 3));
        // The rule is the one row inked straight across, blank included.
        int full = 0;
        for (int y = 20; y < 20 + tm.tmHeight; ++y) {
            // Scans the full width of the screen, so ink beside the text would spoil the count
            // too.
            Ink row = InkIn(RECT{0, static_cast<int16_t>(y), 640, static_cast<int16_t>(y + 1)}, 0);
            if (row.count == width && row.left == 20) {
                ++full;
                // Rows are counted from the top of the cell, so those beyond the ascent lie under
                // the text. An underline must be there and a strike-out must not.
                EXPECT_EQ(y - 20 > tm.tmAscent, underline) << "below the baseline when underlined";
            }
        }
        // The rule is exactly one row thick.
        EXPECT_EQ(full, 1);
        SelectObject(hdc, old);
        DeleteObject(font);
    }
}

TEST_F(TextDrawTest, MissingFaceStillDraws) {
    // An unknown face is no error: the font is created and another face stands in. The test
    // doesn't say which, just that something is drawn.
    HFONT font = SelectNew("No Such Face", -11);
    TextOut(hdc, 5, 5, "Grallix", 7);
    EXPECT_FALSE(AllInk(0).Empty());
    DropFont(font);
}

TEST_F(TextDrawTest, BadInputGivesTheFailureResult) {
    // A reference to the live list, so the check further down sees the reports added by the calls
    // in between.
    const std::deque<std::string>& reports = w16::kernel::TheKernel().debug().reports();
    EXPECT_FALSE(TextOut(0, 0, 0, "x", 1));
    EXPECT_FALSE(TextOut(hdc, 0, 0, "x", -1));
    // A null string fails when characters are asked for, but with a count of 0 it is never needed
    // and the call succeeds.
    EXPECT_FALSE(TextOut(hdc, 0, 0, nullptr, 3));
    EXPECT_TRUE(TextOut(hdc, 0, 0, nullptr, 0));
    EXPECT_EQ(GetTextExtent(hdc, "x", -2), 0u);
    EXPECT_EQ(GetTextExtent(0x1234, "x", 1), 0u);
    RECT r{0, 0, 10, 10};
    EXPECT_EQ(DrawText(hdc, nullptr, 3, &r, 0), 0);
    EXPECT_EQ(DrawText(hdc, "x", 1, nullptr, 0), 0);
    EXPECT_EQ(CreateFontIndirect(nullptr), 0);
    EXPECT_FALSE(GetTextMetrics(hdc, nullptr));
    char face[4] = "zzz";
    EXPECT_EQ(GetTextFace(hdc, 0, face), 0);
    // The buffer holds 4 bytes, so "System" is cut to three letters and a terminating null; the
    // result leaves out the null.
    EXPECT_EQ(GetTextFace(hdc, sizeof face, face), 3);
    EXPECT_STREQ(face, "Sys");
    EXPECT_FALSE(reports.empty()) << "bad handles are reported";
    // Coordinates far off the screen draw nothing and write nowhere.
    EXPECT_TRUE(TextOut(hdc, 32000, -32000, "x", 1));
    EXPECT_TRUE(TextOut(hdc, -32768, 32767, "x", 1));
    // This rectangle is 65535 wide and high, more than a signed 16-bit number holds, so centring
    // in it needs wider arithmetic.
    RECT far{-32768, -32768, 32767, 32767};
    DrawText(hdc, kPrompt, -1, &far, DT_WORDBREAK | DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // A string longer than the 16-bit system could pass is cut to its longest count.
    std::string huge(100000, 'W');
    // Even the shortened string is wider than 32767 pixels, as each W takes more than one, so the
    // width stops at that value as well.
    EXPECT_EQ(LOWORD(GetTextExtent(hdc, huge.data(), static_cast<int>(huge.size()))), 32767);
    EXPECT_TRUE(TextOut(hdc, -5000, 0, huge.data(), static_cast<int>(huge.size())));
    EXPECT_FALSE(AllInk(0).Empty());
}

TEST_F(TextDrawTest, AnyTextFormatAndPlaceStaysInsideTheClip) {
    HDC clipped = w16::gdi::CreateWindowDC(POINT{100, 100}, {RECT{120, 120, 300, 200}});
    const char* faces[] = {"MS Sans Serif", "System", "Courier", "No Such Face"};
    // Mixes letters with what DrawText treats specially: spaces, tabs, line breaks and the
    // ampersand. A control character and two bytes above 0x7F are there too.
    const char alphabet[] = "ab &\t\r\nW.\x01\xE9\x80";
    uint32_t seed = 12345;
    // A small linear generator with a fixed seed, so each run takes the same path. The
    // multiplication wraps, which is well defined for unsigned numbers, and the lowest 8 bits are
    // dropped because they repeat after few steps. The result is 0 to n - 1, so n must be above 0.
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
    };
    for (int round = 0; round < 300; ++round) {
        // Heights go from -30 to 29, covering both meanings of the sign and the default at 0.
        HFONT font = CreateFont(next(60) - 30, 0, 0, 0, next(2) ? FW_BOLD : FW_NORMAL, next(2),
                                next(2), next(2), ANSI_CHARSET, 0, 0, 0, 0, faces[next(4)]);
        HGDIOBJ old = SelectObject(clipped, font);
        SetBkMode(clipped, next(2) ? OPAQUE : TRANSPARENT);
        SetTextColor(clipped, RGB(next(256), 0, 0));
        std::string text;
        // The text has 0 to 79 characters; sizeof - 1 leaves out the terminating null of the
        // alphabet.
        for (int n = next(80); n > 0; --n) text += alphabet[next(sizeof alphabet - 1)];
        // The edges are drawn independently from -100 to 299, so a rectangle may be empty or have
        // its left edge beyond its right one.
        RECT r{static_cast<int16_t>(next(400) - 100), static_cast<int16_t>(next(300) - 100),
               static_cast<int16_t>(next(400) - 100), static_cast<int16_t>(next(300) - 100)};
        // Any 16 format bits may be set, contradictory ones and DT_CALCRECT included, so some
        // rounds draw nothing with this call.
        DrawText(clipped, text.data(), static_cast<int>(text.size()), &r,
                 static_cast<UINT>(next(0x10000)));
        TextOut(clipped, next(500) - 250, next(500) - 250, text.data(),
                static_cast<int>(text.size()));
        SelectObject(clipped, old);
        DeleteObject(font);
    }
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (x >= 120 && x < 300 && y >= 120 && y < 200)
                continue;
            // ASSERT stops at the first stray pixel instead of reporting thousands.
            ASSERT_EQ(screen.Row(y)[x], kWhite) << x << "," << y;
        }
    }
    // Fewer white pixels than the 180 x 80 of the clip means that some text got through; without
    // this the test would also pass if nothing were ever drawn.
    EXPECT_FALSE(InkIn(RECT{120, 120, 300, 200}, kWhite).count == 180 * 80) << "something drew";
    w16::gdi::DestroyWindowDC(clipped);
}

TEST_F(TextDrawTest, DialogTextSample) {
    // The captions and labels of the saver's dialogs at 8 points, regular and bold, for a
    // person to look at.
    HBRUSH face = CreateSolidBrush(RGB(192, 192, 192));
    RECT all{0, 0, 640, 480};
    FillRect(hdc, &all, face);
    // FillRect takes the brush as an argument and it is never selected, so it can be deleted at
    // once.
    DeleteObject(face);
    SetBkMode(hdc, TRANSPARENT);
    const char* texts[] = {"Grallix",
                           "Change Password",
                           "OK",
                           "Cancel",
                           "&Help",
                           "&Set Password...",
                           "&Password Protected",
                           "&Clear Screen First",
                           "Password Options",
                           "&Old Password:",
                           "&New Password:",
                           "&Retype New Password:",
                           "Password:"};
    int y = 8;
    for (int weight : {FW_NORMAL, FW_BOLD}) {
        for (const char* name : {"MS Sans Serif", "Helv", "System"}) {
            // Of the three names just "System" begins with S; it is asked for at its default
            // height, the others at -11.
            HFONT font = SelectNew(name, name[0] == 'S' ? 0 : -11, weight);
            int x = 8;
            for (const char* text : texts) {
                RECT r{static_cast<int16_t>(x), static_cast<int16_t>(y), 640, 480};
                DrawText(hdc, text, -1, &r, DT_SINGLELINE | DT_NOCLIP);
                // Measures a copy, so that calc.right tells where this text ends; the next one
                // starts 8 pixels further on.
                RECT calc = r;
                DrawText(hdc, text, -1, &calc, DT_SINGLELINE | DT_CALCRECT);
                x = calc.right + 8;
                // Starts a new row once the next text would begin beyond column 520.
                if (x > 520) {
                    x = 8;
                    y += 18;
                }
            }
            y += 22;
            DropFont(font);
        }
    }
    HFONT font = SelectNew("MS Sans Serif", -11, FW_NORMAL);
    for (const char* text : {kPrompt, kIncorrect}) {
        RECT r{8, static_cast<int16_t>(y), 183, 480};
        // DrawText returns the height it used, so the second paragraph starts 10 rows beneath the
        // first, whatever the number of lines.
        y += DrawText(hdc, text, -1, &r, DT_WORDBREAK) + 10;
    }
    DropFont(font);
    // Just the writing of the file is checked; the picture isn't compared with anything.
    EXPECT_TRUE(w16::display::WritePng(screen, w16test::PicturePath("text_sample")));
    // The top-left corner four times as large, to see single pixels.
    w16::display::Screen zoom(640, 480, 0);
    for (int y = 0; y < 480; ++y) {
        // Dividing by 4 repeats each pixel in a 4 x 4 block, so the picture shows the first 160
        // columns and 120 rows.
        for (int x = 0; x < 640; ++x) zoom.Row(y)[x] = screen.Row(y / 4)[x / 4];
    }
    EXPECT_TRUE(w16::display::WritePng(zoom, w16test::PicturePath("text_sample_zoom")));
}

}  // namespace
