// BitBlt, PatBlt and StretchBlt against the definition of the raster operations, the
// monochrome and colour rules, and clipping.
#include <algorithm>
#include <cstring>
#include <random>

#include "gdi_fixture.h"

namespace w16test {
namespace {

// The definition: bit (P * 4 + S * 2 + D) of the index byte, for each of the 24 bits.
uint32_t Ternary(BYTE index, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t r = 0;
    for (int bit = 0; bit < 24; ++bit) {
        int i = (((p >> bit) & 1) << 2) | (((s >> bit) & 1) << 1) | ((d >> bit) & 1);
        // For index 0xCC, which is 11001100 in binary, the set bits are 2, 3, 6 and 7, just those
        // whose i has the S bit, so r comes out equal to s.
        r |= static_cast<uint32_t>((index >> i) & 1) << bit;
    }
    return r;
}

// The index sits in bits 16 to 23 and the low word stays 0, unlike in a named code such as SRCCOPY
// (0x00CC0020), so the calls have to go by the index byte alone.
DWORD RopOf(int index) {
    return static_cast<DWORD>(index) << 16;
}

// Pixels are 0xRRGGBB with a zero top byte, the same form Ternary returns, so results compare
// exactly. A monochrome pixel is all 24 bits or none. The generator is passed by reference, so
// each call goes on with the sequence and two arrays of one test differ.
std::vector<uint32_t> Random(int n, std::mt19937& random, bool mono = false) {
    std::vector<uint32_t> v(n);
    for (auto& p : v) p = mono ? (random() & 1 ? 0xFFFFFF : 0) : random() & 0xFFFFFF;
    return v;
}

// Nine columns are one more than a pattern brush is wide, so the pattern has to start again at x =
// 8, and a monochrome row runs over its first byte.
constexpr int kW = 9, kH = 5;

class RasterTest : public GdiTest {
  protected:
    // Every operation, from random source and destination pixels, with a brush whose
    // pixel at (x, y) is pattern(x, y), checked against the definition.
    void CheckEveryOperation(HBRUSH hbr, uint32_t (*pattern)(int, int), std::mt19937& random) {
        auto source = Random(kW * kH, random), dest = Random(kW * kH, random);
        HDC src = Memory(kW, kH, false, source);
        HDC dst = Memory(kW, kH, false);
        HGDIOBJ oldBrush = SelectObject(dst, hbr);
        for (int index = 0; index < 256; ++index) {
            // The last operation left its result in the bitmap, so the destination pixels are put
            // back before each one.
            SetPixels(dst, kW, kH, dest);
            ASSERT_TRUE(BitBlt(dst, 0, 0, kW, kH, src, 0, 0, RopOf(index)));
            auto got = Pixels(dst, kW, kH);
            for (int i = 0; i < kW * kH; ++i) {
                ASSERT_EQ(got[i], Ternary(index, pattern(i % kW, i / kW), source[i], dest[i]))
                    << "rop 0x" << std::hex << index << " pixel " << std::dec << i;
            }
        }
        // The brush belongs to this method once passed in, so callers must not delete it. It has
        // to leave the context first, since a selected object cannot be deleted.
        SelectObject(dst, oldBrush);
        DeleteObject(hbr);
    }
};

// CheckEveryOperation takes a plain function pointer, which a lambda with captures cannot become,
// so the patterns read their colours from here. A test must fill these in before it makes the
// call.
uint32_t brushColour, patternPixels[64];

TEST_F(RasterTest, EveryOperationFollowsItsTruthTableInColour) {
    std::mt19937 random(1);
    brushColour = random() & 0xFFFFFF;
    // RGB wants red first and keeps the low byte of each argument, so the shifts take a 0xRRGGBB
    // pixel apart: 0x123456 gives 0x12, 0x34, 0x56.
    HBRUSH hbr = CreateSolidBrush(RGB(brushColour >> 16, brushColour >> 8, brushColour));
    CheckEveryOperation(
        hbr, [](int, int) { return brushColour; }, random);
}

TEST_F(RasterTest, EveryOperationWithAPatternBrush) {
    std::mt19937 random(2);
    auto pattern = Random(64, random);
    std::copy(pattern.begin(), pattern.end(), patternPixels);
    HBITMAP patternBitmap = CreateBitmap(8, 8, 1, 32, pattern.data());
    HBRUSH hbr = CreatePatternBrush(patternBitmap);
    DeleteObject(patternBitmap);  // the brush keeps its own copy
    // The pattern is expected to repeat from the bitmap's top left corner: pixel (8, 2) takes
    // patternPixels[16], the first of the pattern's third row.
    CheckEveryOperation(
        hbr, [](int x, int y) { return patternPixels[(y % 8) * 8 + x % 8]; }, random);
}

// Monochrome to colour: 0 bits take the destination's text colour, 1 bits its background
// colour. Colour to monochrome: the source's background colour becomes 1, all else 0.
TEST_F(RasterTest, MonochromeAndColourRulesUnderEveryOperation) {
    std::mt19937 random(3);
    auto monoBits = Random(kW * kH, random, true);
    auto colour = Random(kW * kH, random);
    const uint32_t background = 0x123456;
    // A random 24-bit colour would hardly ever equal the background, so every third pixel is set
    // to it. That gives 15 of the 45 pixels a 1 in the monochrome copy.
    for (int i = 0; i < kW * kH; i += 3) colour[i] = background;
    auto dest = Random(kW * kH, random), monoDest = Random(kW * kH, random, true);
    HDC monoSrc = Memory(kW, kH, true, monoBits);
    HDC colourSrc = Memory(kW, kH, false, colour);
    // This colour is set on the source context, because that is where the colour to monochrome
    // rule looks. The two colours for the other direction are set on the destination, colourDst.
    SetBkColor(colourSrc, RGB(0x12, 0x34, 0x56));
    HDC colourDst = Memory(kW, kH, false);
    SetTextColor(colourDst, RGB(0xAA, 0x00, 0x11));
    SetBkColor(colourDst, RGB(0x00, 0xBB, 0x22));
    HDC monoDst = Memory(kW, kH, true);
    SelectObject(colourDst, GetStockObject(LTGRAY_BRUSH));
    SelectObject(monoDst, GetStockObject(WHITE_BRUSH));
    for (int index = 0; index < 256; ++index) {
        SetPixels(colourDst, kW, kH, dest);
        SetPixels(monoDst, kW, kH, monoDest);
        ASSERT_TRUE(BitBlt(colourDst, 0, 0, kW, kH, monoSrc, 0, 0, RopOf(index)));
        ASSERT_TRUE(BitBlt(monoDst, 0, 0, kW, kH, colourSrc, 0, 0, RopOf(index)));
        auto gotColour = Pixels(colourDst, kW, kH), gotMono = Pixels(monoDst, kW, kH);
        for (int i = 0; i < kW * kH; ++i) {
            uint32_t s = monoBits[i] ? 0x00BB22 : 0xAA0011;
            ASSERT_EQ(gotColour[i], Ternary(index, 0xC0C0C0, s, dest[i])) << "rop " << index;
            uint32_t m = colour[i] == background ? 0xFFFFFF : 0;
            // A monochrome pixel reads back as 0 or 0xFFFFFF, so all 24 bits agree and the same
            // Ternary serves for one bit per pixel.
            ASSERT_EQ(gotMono[i], Ternary(index, 0xFFFFFF, m, monoDest[i])) << "rop " << index;
        }
    }
}

// What CreateCompatibleBitmap makes from a memory context depends on the bitmap selected there at
// that moment, and a new context holds a monochrome one.
TEST_F(RasterTest, FreshMemoryContextIsMonochromeScreenContextIsColour) {
    HDC dc = CreateCompatibleDC(screen_);
    HBITMAP mono = CreateCompatibleBitmap(dc, 4, 4);
    HBITMAP colour = CreateCompatibleBitmap(screen_, 4, 4);
    BITMAP info;
    ASSERT_EQ(GetObject(mono, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 1);
    ASSERT_EQ(GetObject(colour, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 32);
    // A memory context holding a colour bitmap makes colour bitmaps.
    HGDIOBJ stock = SelectObject(dc, colour);
    HBITMAP second = CreateCompatibleBitmap(dc, 2, 2);
    GetObject(second, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 32);
    // The colour bitmap must come out of the context here, or its DeleteObject on the next line
    // would fail.
    EXPECT_EQ(SelectObject(dc, stock), colour);
    for (HBITMAP b : {mono, colour, second}) EXPECT_TRUE(DeleteObject(b));
    DeleteDC(dc);
}

// The numbers are in the order BitBlt takes them: the destination's origin and size, then the
// source's origin.
struct ClipCase {
    const char* name;
    int x, y, w, h, xs, ys;
};

// A 6 x 6 source of distinct pixels copied to a 6 x 6 destination at every kind of
// offset: each destination pixel is the source pixel it maps to, or untouched.
TEST_F(RasterTest, ClipsAtEveryEdgeOfSourceAndDestination) {
    const ClipCase cases[] = {
        {"inside", 1, 1, 3, 3, 2, 2},
        {"left of destination", -2, 0, 6, 6, 0, 0},
        {"above destination", 0, -3, 6, 6, 0, 0},
        {"right of destination", 4, 1, 6, 6, 0, 0},
        {"below destination", 1, 5, 6, 6, 0, 0},
        {"source left", 0, 0, 6, 6, -2, 0},
        {"source above", 0, 0, 6, 6, 0, -4},
        {"source beyond", 0, 0, 6, 6, 3, 5},
        {"far away", 30000, -30000, 6, 6, 0, 0},
        {"huge", -32000, -32000, 32767, 32767, 0, 0},
        {"negative size", 3, 3, -3, -2, 0, 0},
        {"zero size", 0, 0, 0, 5, 0, 0},
    };
    std::vector<uint32_t> source(36), dest(36, 0x777777);
    // The source runs from 0x010101 to 0x242424 and so never holds 0x777777, the destination's
    // filling. A copied pixel cannot be taken for an untouched one.
    for (int i = 0; i < 36; ++i) source[i] = 0x010101 * (i + 1);
    HDC src = Memory(6, 6, false, source);
    HDC dst = Memory(6, 6, false);
    for (const ClipCase& c : cases) {
        SetPixels(dst, 6, 6, dest);
        BitBlt(dst, c.x, c.y, c.w, c.h, src, c.xs, c.ys, SRCCOPY);
        auto got = Pixels(dst, 6, 6);
        // A negative size is a mirrored copy, checked below; here only that nothing lands
        // outside the rectangle it names (its origin included).
        int left = c.w < 0 ? c.x + c.w + 1 : c.x, right = c.w < 0 ? c.x + 1 : c.x + c.w;
        // With a negative size the origin is the last pixel of the rectangle, not the first. For x
        // = 3 and w = -3 the columns are 1 to 3, so left is 1 and right is 4; for y = 3 and h = -2
        // the rows are 2 and 3.
        int top = c.h < 0 ? c.y + c.h + 1 : c.y, bottom = c.h < 0 ? c.y + 1 : c.y + c.h;
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                uint32_t want = 0x777777;
                // The source pixel that lands on (x, y). With xs = -2, column 0 would come from
                // source column -2 and stays untouched, while column 2 gets source column 0.
                int sx = x - c.x + c.xs, sy = y - c.y + c.ys;
                bool inRect = x >= left && x < right && y >= top && y < bottom;
                // A destination pixel changes only if it lies in the rectangle and its source
                // pixel exists. In the "huge" case the rectangle covers the whole bitmap, yet x =
                // 0 maps to source column 32000, so nothing is copied.
                if (c.w > 0 && c.h > 0 && inRect && sx >= 0 && sx < 6 && sy >= 0 && sy < 6) {
                    want = source[sy * 6 + sx];
                }
                // A zero size falls to the other branch, where its rectangle is empty, so every
                // pixel must be untouched.
                if (c.w > 0 && c.h > 0) {
                    EXPECT_EQ(got[y * 6 + x], want) << c.name << " at " << x << "," << y;
                } else if (!inRect) {
                    EXPECT_EQ(got[y * 6 + x], 0x777777u) << c.name << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST_F(RasterTest, WindowContextDrawsOnlyInsideItsVisibleRectanglesAndMarksThemDirty) {
    auto& screen = system_.system().display().screen();
    // Taking the list empties it, so the count checked below holds only what this test's PatBlt
    // marks.
    screen.TakeDirty();
    HDC window =
        w16::gdi::CreateWindowDC(POINT{100, 50}, {RECT{100, 50, 140, 70}, RECT{150, 50, 160, 60}});
    SelectObject(window, GetStockObject(BLACK_BRUSH));
    // The fill spans screen (80, 30) to (280, 230), far beyond both rectangles on every side, so
    // only the clip can keep it in.
    EXPECT_TRUE(PatBlt(window, -20, -20, 200, 200, PATCOPY));
    for (int y = 40; y < 80; ++y) {
        for (int x = 90; x < 170; ++x) {
            bool inside = (x >= 100 && x < 140 && y >= 50 && y < 70) ||
                          (x >= 150 && x < 160 && y >= 50 && y < 60);
            EXPECT_EQ(screen.Row(y)[x], inside ? 0u : 0xC0C0C0u) << x << "," << y;
        }
    }
    auto dirty = screen.TakeDirty();
    // One dirty rectangle for each visible piece, not a single one around both.
    ASSERT_EQ(dirty.size(), 2u);
    // Device (5, 5) is screen (105, 55).
    EXPECT_EQ(GetPixel(window, 5, 5), RGB(0, 0, 0));
    // Device x 45 is screen x 145, past the first piece's right edge at 140 and short of the
    // second's left edge at 150.
    EXPECT_EQ(GetPixel(window, 45, 5), CLR_INVALID);  // between the two pieces
    // The window moves: the same context draws at its new place, clipped anew.
    EXPECT_TRUE(w16::gdi::UpdateWindowDC(window, POINT{300, 200}, {RECT{300, 200, 305, 203}}));
    SelectObject(window, GetStockObject(WHITE_BRUSH));
    PatBlt(window, 0, 0, 50, 50, PATCOPY);
    // (304, 202) is the last pixel inside the new rectangle, as right and bottom are exclusive;
    // row 203 is the first one below it.
    EXPECT_EQ(screen.Row(202)[304], 0xFFFFFFu);
    EXPECT_EQ(screen.Row(203)[304], 0xC0C0C0u);
    EXPECT_EQ(screen.Row(55)[105], 0u);  // the old place keeps what it was given
    EXPECT_TRUE(w16::gdi::IsWindowDC(window));
    // Being made from a window's context does not make it one, so the window functions refuse this
    // context, and it is still there for DeleteDC.
    HDC memory = CreateCompatibleDC(window);
    EXPECT_FALSE(w16::gdi::IsWindowDC(memory));
    EXPECT_FALSE(w16::gdi::UpdateWindowDC(memory, POINT{0, 0}, {}));
    EXPECT_FALSE(w16::gdi::DestroyWindowDC(memory));
    DeleteDC(memory);
    EXPECT_TRUE(w16::gdi::DestroyWindowDC(window));
    EXPECT_FALSE(w16::gdi::IsWindowDC(window));
}

TEST_F(RasterTest, CopiesWithinOneBitmapWhereSourceAndDestinationOverlap) {
    std::vector<uint32_t> source(64);
    for (int i = 0; i < 64; ++i) source[i] = 0x030201 * (i + 1);
    // The shifts go both ways on each axis. Moving by (2, 1), a copy from the top left onwards
    // would overwrite source pixels before it had read them; by (-2, -1), one from the bottom
    // right would.
    for (auto [dx, dy] : {std::pair{2, 1}, {-2, -1}, {1, 0}, {-1, 2}}) {
        // Each shift starts from a fresh bitmap, and the expected pixels come from the source
        // vector, since the copy changes part of the bitmap it reads.
        HDC dc = Memory(8, 8, false, source);
        BitBlt(dc, 2 + dx, 2 + dy, 4, 4, dc, 2, 2, SRCCOPY);
        auto got = Pixels(dc, 8, 8);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                EXPECT_EQ(got[(2 + dy + y) * 8 + 2 + dx + x], source[(2 + y) * 8 + 2 + x])
                    << dx << "," << dy;
            }
        }
    }
}

TEST_F(RasterTest, StretchBltScalesAndMirrors) {
    HDC src = Memory(2, 2, false, {0x000001, 0x000002, 0x000003, 0x000004});
    HDC dst = Memory(4, 4, false);
    EXPECT_TRUE(StretchBlt(dst, 0, 0, 4, 4, src, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(Pixels(dst, 4, 4),
              (std::vector<uint32_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
    HDC small = Memory(2, 2, false);
    EXPECT_TRUE(StretchBlt(small, 0, 0, 2, 2, src, 1, 0, -2, 2, SRCCOPY));  // x 1, then 0
    EXPECT_EQ(Pixels(small, 2, 2), (std::vector<uint32_t>{2, 1, 4, 3}));
}

TEST_F(RasterTest, BadHandlesFailAndAreReported) {
    auto& debug = system_.system().kernel().debug();
    HDC dst = Memory(4, 4, false);
    // Each failing call below must add exactly one report. The successful BLACKNESS comes after
    // the count, so its missing source is not covered by it.
    std::size_t before = debug.reports().size();
    EXPECT_FALSE(BitBlt(dst, 0, 0, 4, 4, 0, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(0x1235, 0, 0, 4, 4, dst, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(GetStockObject(WHITE_BRUSH), 0, 0, 4, 4, dst, 0, 0, SRCCOPY));
    EXPECT_FALSE(PatBlt(dst, 0, 0, 4, 4, SRCCOPY));  // needs a source
    EXPECT_EQ(debug.reports().size(), before + 4);
    EXPECT_TRUE(BitBlt(dst, 0, 0, 4, 4, 0, 0, 0, BLACKNESS));  // needs none
}

}  // namespace
}  // namespace w16test

namespace w16test {
namespace {

// Calls with every kind of wrong coordinate and size never touch memory outside a bitmap
// (the sanitizer build checks, on a memory context) and never draw outside the destination's
// clip: a window context's two small pieces of the screen, whose every other pixel stays as
// it was.
TEST_F(RasterTest, WildCoordinatesNeverWriteOutside) {
    // The list crosses both ends of the signed 16-bit range and mixes in values around the edges
    // of the small bitmaps.
    const int values[] = {-40000, -32768, -32767, -7, -1, 0, 1, 3, 7, 32767, 40000};
    std::mt19937 random(11);
    auto pick = [&] {
        // Two picks in three come from the list, the rest from -10 to 9. Extremes alone would
        // seldom meet a target a few pixels wide.
        return random() % 3 ? values[random() % std::size(values)] : int(random() % 20) - 10;
    };
    HDC src = Memory(7, 5, false, Random(35, random));
    HDC mono = Memory(7, 5, true, Random(35, random, true));
    // Header, two colour entries, then four rows of three 1-bit pixels, each padded to 4 bytes.
    // The bits start at 48, and the array ends with the last row, so a read beyond them leaves it.
    BYTE dib[40 + 8 + 4 * 4] = {};
    BITMAPINFOHEADER h{40, 3, 4, 1, 1, BI_RGB, 0, 0, 0, 2, 0};
    std::memcpy(dib, &h, sizeof h);
    // Each of the five kinds of drawing gets 600 turns. Return values are ignored, because such
    // arguments may rightly fail or clip to nothing.
    auto drawWildly = [&](HDC dst) {
        for (int i = 0; i < 3000; ++i) {
            switch (i % 5) {
                case 0:
                    BitBlt(dst, pick(), pick(), pick(), pick(), src, pick(), pick(),
                           RopOf(random() % 256));
                    break;
                case 1:
                    StretchBlt(dst, pick(), pick(), pick(), pick(), mono, pick(), pick(), pick(),
                               pick(), SRCCOPY);
                    break;
                case 2:
                    PatBlt(dst, pick(), pick(), pick(), pick(), PATINVERT);
                    break;
                case 3:
                    StretchDIBits(dst, pick(), pick(), pick(), pick(), pick(), pick(), pick(),
                                  pick(), dib + 48, reinterpret_cast<BITMAPINFO*>(dib),
                                  DIB_RGB_COLORS, SRCINVERT);
                    break;
                default: {
                    // The casts wrap values that do not fit: 40000 becomes -25536. The fixed
                    // corner (3, 3) lies inside both the 6 x 4 bitmap and the window's first
                    // piece.
                    POINT pts[3] = {{int16_t(pick()), int16_t(pick())},
                                    {int16_t(pick()), int16_t(pick())},
                                    {3, 3}};
                    Polygon(dst, pts, 3);
                    MoveTo(dst, pick(), pick());
                    LineTo(dst, pick(), pick());
                }
            }
        }
    };
    drawWildly(Memory(6, 4, false));

    // Every pixel of the screen its own colour, so that a stray copy shows as well as a fill.
    auto& screen = system_.system().display().screen();
    std::span<uint32_t> pixels = screen.Pixels();
    // The multiplier is odd, so its products differ in their low 24 bits for any two indices below
    // 2^24, and the 640 x 480 screen has 307200 pixels.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i * 2654435761u) & 0xFFFFFF;
    // This has to be a copy made before drawing: the span looks at the live screen and changes
    // with it.
    const std::vector<uint32_t> before(pixels.begin(), pixels.end());
    const RECT pieces[] = {{302, 201, 308, 205}, {310, 203, 313, 206}};
    HDC window = w16::gdi::CreateWindowDC(POINT{300, 200}, {pieces[0], pieces[1]});
    drawWildly(window);
    EXPECT_TRUE(w16::gdi::DestroyWindowDC(window));
    int outside = 0, drawn = 0;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            bool inside = std::any_of(std::begin(pieces), std::end(pieces), [&](const RECT& r) {
                return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            });
            bool changed = screen.Row(y)[x] != before[std::size_t(y) * screen.width() + x];
            // The counter only moves for a changed pixel outside the pieces, and only the first is
            // reported by place, so a large spill does not flood the output.
            if (changed && !inside && outside++ == 0)
                ADD_FAILURE() << "drawn outside the clip at " << x << "," << y;
            drawn += changed && inside;
        }
    }
    EXPECT_EQ(outside, 0) << "pixels drawn outside the clip";
    // Without this check, a context that drew nothing at all would pass the one above.
    EXPECT_GT(drawn, 0) << "nothing reached the clip: the calls drew nowhere";
}

}  // namespace
}  // namespace w16test
