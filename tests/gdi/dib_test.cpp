// StretchDIBits and SetDIBitsToDevice against small hand-made DIBs: every depth, both row
// orders, clipping at each edge, stretching, raster operations, and headers that lie.
#include <cstring>

#include "gdi_fixture.h"

namespace w16test {
namespace {

constexpr int kW = 21, kH = 3;    // the DIBs' size: whole bytes and odd ends at each depth
constexpr int kDW = 27, kDH = 7;  // the destination's
constexpr uint32_t kGrey = 0x808080;

// The picture every DIB shows, top row first: a colour-table index per pixel.
int IndexAt(int depth, int x, int y) {
    int colours = depth == 1 ? 2 : depth == 4 ? 16 : 256;
    return (x * 7 + y * 3 + (depth == 8 ? 200 : 0)) % colours;
}

// Colour-table entry i as 0x00RRGGBB.
uint32_t ColourAt(int i) {
    return ((i * 37) & 0xFF) << 16 | ((i * 91 + 5) & 0xFF) << 8 | (255 - i);
}

// The pixel the picture shows at (x, y).
uint32_t Expected(int depth, int x, int y) {
    if (depth == 24)
        return (x * 12) << 16 | (y * 60) << 8 | (x + y) * 10;
    return ColourAt(IndexAt(depth, x, y));
}

// A packed DIB (header, colour table, rows) of the picture.
std::vector<BYTE> MakeDib(int depth, bool topDown) {
    int colours = depth == 24 ? 0 : 1 << depth;
    int stride = (kW * depth + 31) / 32 * 4;
    std::vector<BYTE> dib(40 + 4 * colours + stride * kH, 0);
    BITMAPINFOHEADER h{40, kW, topDown ? -kH : kH, 1, static_cast<WORD>(depth), BI_RGB, 0, 0, 0,
                       0,  0};
    std::memcpy(dib.data(), &h, sizeof h);
    for (int i = 0; i < colours; ++i) {
        uint32_t c = ColourAt(i);
        BYTE* e = dib.data() + 40 + 4 * i;
        e[0] = c & 0xFF, e[1] = (c >> 8) & 0xFF, e[2] = c >> 16;
    }
    BYTE* bits = dib.data() + 40 + 4 * colours;
    for (int y = 0; y < kH; ++y) {
        BYTE* row = bits + stride * (topDown ? y : kH - 1 - y);
        for (int x = 0; x < kW; ++x) {
            int i = IndexAt(depth, x, y);
            switch (depth) {
                case 1:
                    row[x / 8] |= i << (7 - x % 8);
                    break;
                case 4:
                    row[x / 2] |= i << (x % 2 ? 0 : 4);
                    break;
                case 8:
                    row[x] = i;
                    break;
                default: {
                    uint32_t c = Expected(24, x, y);
                    row[3 * x] = c & 0xFF, row[3 * x + 1] = (c >> 8) & 0xFF,
                            row[3 * x + 2] = c >> 16;
                }
            }
        }
    }
    return dib;
}

const BITMAPINFO* Info(const std::vector<BYTE>& dib) {
    return reinterpret_cast<const BITMAPINFO*>(dib.data());
}
const BYTE* Bits(const std::vector<BYTE>& dib, int depth) {
    return dib.data() + 40 + 4 * (depth == 24 ? 0 : 1 << depth);
}

struct Placement {
    const char* name;
    int x, y;
};

class DibTest : public GdiTest, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

// The DIB drawn 1:1 at places that cut it at each edge of the destination: every pixel
// inside is the picture's, every other stays grey.
TEST_P(DibTest, DrawsEveryPixelClippedAtEachEdge) {
    auto [depth, topDown] = GetParam();
    auto dib = MakeDib(depth, topDown);
    const Placement places[] = {{"inside", 2, 2},      {"left edge", -3, 1},  {"top edge", 1, -2},
                                {"right edge", 13, 3}, {"bottom edge", 3, 5}, {"outside", 20, 20}};
    HDC dc = Memory(kDW, kDH, false);
    for (const Placement& p : places) {
        SetPixels(dc, kDW, kDH, std::vector<uint32_t>(kDW * kDH, kGrey));
        EXPECT_EQ(StretchDIBits(dc, p.x, p.y, kW, kH, 0, 0, kW, kH, Bits(dib, depth), Info(dib),
                                DIB_RGB_COLORS, SRCCOPY),
                  kH);
        auto got = Pixels(dc, kDW, kDH);
        for (int y = 0; y < kDH; ++y) {
            for (int x = 0; x < kDW; ++x) {
                int sx = x - p.x, sy = y - p.y;
                bool in = sx >= 0 && sx < kW && sy >= 0 && sy < kH;
                ASSERT_EQ(got[y * kDW + x], in ? Expected(depth, sx, sy) : kGrey)
                    << p.name << " at " << x << "," << y;
            }
        }
    }
}

TEST_P(DibTest, StretchesAndTakesSourceRowsFromTheBottomOfABottomUpDib) {
    auto [depth, topDown] = GetParam();
    auto dib = MakeDib(depth, topDown);
    HDC dc = Memory(kDW, kDH, false);
    // Twice the size: each picture pixel becomes 2 x 2.
    StretchDIBits(dc, 0, 0, 2 * kW, 2 * kH, 0, 0, kW, kH, Bits(dib, depth), Info(dib),
                  DIB_RGB_COLORS, SRCCOPY);
    auto got = Pixels(dc, kDW, kDH);
    for (int y = 0; y < 2 * kH && y < kDH; ++y) {
        for (int x = 0; x < kDW; ++x) ASSERT_EQ(got[y * kDW + x], Expected(depth, x / 2, y / 2));
    }
    // A source rectangle of 2 x 1 at (1, 1): the middle row either way for a 3-row DIB;
    // at (1, 0), the bottom row of a bottom-up DIB and the top row of a top-down one.
    SetPixels(dc, kDW, kDH, std::vector<uint32_t>(kDW * kDH, kGrey));
    StretchDIBits(dc, 0, 0, 2, 1, 1, 0, 2, 1, Bits(dib, depth), Info(dib), DIB_RGB_COLORS, SRCCOPY);
    int row = topDown ? 0 : kH - 1;
    EXPECT_EQ(
        GetPixel(dc, 0, 0) & 0xFFFFFF,
        RGB(Expected(depth, 1, row) >> 16, Expected(depth, 1, row) >> 8, Expected(depth, 1, row)));
    EXPECT_EQ(GetPixel(dc, 2, 0), RGB(0x80, 0x80, 0x80));
}

INSTANTIATE_TEST_SUITE_P(Depths, DibTest,
                         ::testing::Combine(::testing::Values(1, 4, 8, 24), ::testing::Bool()));

class DibEdgeTest : public GdiTest {};

TEST_F(DibEdgeTest, AppliesTheRasterOperation) {
    auto dib = MakeDib(4, false);
    HDC dc = Memory(kW, kH, false);
    const uint32_t under = 0x0F0F0F;
    for (auto [rop, name] : {std::pair{SRCPAINT, "or"}, {SRCAND, "and"}, {SRCINVERT, "xor"}}) {
        SetPixels(dc, kW, kH, std::vector<uint32_t>(kW * kH, under));
        StretchDIBits(dc, 0, 0, kW, kH, 0, 0, kW, kH, Bits(dib, 4), Info(dib), DIB_RGB_COLORS, rop);
        auto got = Pixels(dc, kW, kH);
        for (int i = 0; i < kW * kH; ++i) {
            uint32_t s = Expected(4, i % kW, i / kW);
            uint32_t want = rop == SRCPAINT ? (s | under)
                            : rop == SRCAND ? (s & under)
                                            : (s ^ under);
            ASSERT_EQ(got[i], want) << name;
        }
    }
}

// SetDIBitsToDevice draws a band of scan lines: here stored line 1 of 3 (counted from the
// bottom of a bottom-up DIB), the picture's middle row, given alone.
TEST_F(DibEdgeTest, SetDIBitsToDeviceDrawsOneBand) {
    auto dib = MakeDib(8, false);
    int stride = (kW * 8 + 31) / 32 * 4;
    HDC dc = Memory(kW, kH, false, std::vector<uint32_t>(kW * kH, kGrey));
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, kW, kH, 0, 0, 1, 1, Bits(dib, 8) + stride, Info(dib),
                                DIB_RGB_COLORS),
              1);
    auto got = Pixels(dc, kW, kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            ASSERT_EQ(got[y * kW + x], y == 1 ? Expected(8, x, y) : kGrey) << x << "," << y;
        }
    }
    EXPECT_EQ(
        SetDIBitsToDevice(dc, 0, 0, kW, kH, 0, 0, 3, 1, Bits(dib, 8), Info(dib), DIB_RGB_COLORS),
        0);  // no such band
}

// The header claims three rows and an image size of one: only that row (the bottom one,
// in a bottom-up DIB) is drawn, and nothing is read beyond it (the sanitizer build checks:
// the bits are a block of exactly that size).
TEST_F(DibEdgeTest, DrawsOnlyTheRowsItsImageSizeHolds) {
    auto dib = MakeDib(8, false);
    int stride = (kW * 8 + 31) / 32 * 4;
    reinterpret_cast<BITMAPINFOHEADER*>(dib.data())->biSizeImage = stride;
    std::vector<BYTE> bits(Bits(dib, 8), Bits(dib, 8) + stride);
    HDC dc = Memory(kW, kH, false, std::vector<uint32_t>(kW * kH, kGrey));
    StretchDIBits(dc, 0, 0, kW, kH, 0, 0, kW, kH, bits.data(), Info(dib), DIB_RGB_COLORS, SRCCOPY);
    auto got = Pixels(dc, kW, kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            ASSERT_EQ(got[y * kW + x], y == kH - 1 ? Expected(8, x, y) : kGrey) << x << "," << y;
        }
    }
}

TEST_F(DibEdgeTest, RefusesHeadersItCannotDraw) {
    HDC dc = Memory(kW, kH, false, std::vector<uint32_t>(kW * kH, kGrey));
    struct Case {
        const char* name;
        void (*spoil)(BITMAPINFOHEADER&);
    };
    const Case cases[] = {
        {"no width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
        {"negative width", [](BITMAPINFOHEADER& h) { h.biWidth = -5; }},
        {"huge width", [](BITMAPINFOHEADER& h) { h.biWidth = 40000; }},
        {"no height", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }},
        {"huge height", [](BITMAPINFOHEADER& h) { h.biHeight = -40000; }},
        {"16 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 16; }},
        {"run-length", [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; }},
        {"two planes", [](BITMAPINFOHEADER& h) { h.biPlanes = 2; }},
        {"core header", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
        {"header of 41", [](BITMAPINFOHEADER& h) { h.biSize = 41; }},
        {"header of 1024", [](BITMAPINFOHEADER& h) { h.biSize = 1024; }},
        {"huge header", [](BITMAPINFOHEADER& h) { h.biSize = 0x7FFFFFFF; }},
    };
    for (const Case& c : cases) {
        auto dib = MakeDib(8, false);
        c.spoil(*reinterpret_cast<BITMAPINFOHEADER*>(dib.data()));
        EXPECT_EQ(StretchDIBits(dc, 0, 0, kW, kH, 0, 0, kW, kH, Bits(dib, 8), Info(dib),
                                DIB_RGB_COLORS, SRCCOPY),
                  0)
            << c.name;
    }
    auto dib = MakeDib(8, false);
    EXPECT_EQ(
        StretchDIBits(dc, 0, 0, kW, kH, 0, 0, kW, kH, nullptr, Info(dib), DIB_RGB_COLORS, SRCCOPY),
        0);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, kW, kH, 0, 0, kW, kH, Bits(dib, 8), Info(dib), 7, SRCCOPY),
              0);
    EXPECT_EQ(Pixels(dc, kW, kH), std::vector<uint32_t>(kW * kH, kGrey));
}

// DIB_PAL_COLORS: the colour table holds indices into the context's palette.
TEST_F(DibEdgeTest, PaletteIndicesComeFromTheSelectedPalette) {
    std::vector<BYTE> dib(40 + 2 * 2 + 4, 0);
    BITMAPINFOHEADER h{40, 2, 1, 1, 1, BI_RGB, 0, 0, 0, 2, 0};
    std::memcpy(dib.data(), &h, sizeof h);
    dib[40] = 1;     // entry 0: palette index 1
    dib[42] = 0;     // entry 1: palette index 0
    dib[44] = 0x40;  // pixels 0, 1
    std::vector<BYTE> logical(4 + 2 * 4);
    auto* lp = reinterpret_cast<LOGPALETTE*>(logical.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 2;
    lp->palPalEntry[0] = PALETTEENTRY{10, 20, 30, 0};
    (&lp->palPalEntry[0])[1] = PALETTEENTRY{200, 100, 50, 0};
    HPALETTE palette = CreatePalette(lp);
    HDC dc = Memory(2, 1, false);
    HPALETTE old = SelectPalette(dc, palette, FALSE);
    EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
    StretchDIBits(dc, 0, 0, 2, 1, 0, 0, 2, 1, dib.data() + 44,
                  reinterpret_cast<BITMAPINFO*>(dib.data()), DIB_PAL_COLORS, SRCCOPY);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(200, 100, 50));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(10, 20, 30));
    EXPECT_FALSE(DeleteObject(palette));  // still selected
    EXPECT_EQ(SelectPalette(dc, old, FALSE), palette);
    EXPECT_TRUE(DeleteObject(palette));
}

TEST_F(DibEdgeTest, MaskOntoMonochromeTargetKeepsItsBits) {
    auto dib = MakeDib(1, false);  // colour table: entry 0 dark, entry 1 light
    HDC dc = Memory(kW, kH, true);
    StretchDIBits(dc, 0, 0, kW, kH, 0, 0, kW, kH, Bits(dib, 1), Info(dib), DIB_RGB_COLORS, SRCCOPY);
    auto got = Pixels(dc, kW, kH);
    for (int i = 0; i < kW * kH; ++i) {
        uint32_t c = Expected(1, i % kW, i / kW);
        bool light = ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) >= 384;
        ASSERT_EQ(got[i], light ? 0xFFFFFFu : 0u);
    }
}

}  // namespace
}  // namespace w16test
