// A mask drawn with SRCAND and an image drawn over it with SRCPAINT on a memory bitmap, the
// masked draw that GDI does in one pass: the pixels are exactly what the two operations
// give one after the other, for masks and images of any colours at any place, and the
// mask drawn is the one of the moment of its call, whatever the program does to its DIB
// and whatever reads or draws on the bitmap next.
#include <cstring>
#include <functional>

#include "gdi_fixture.h"

namespace w16test {
namespace {

// 45 pixels: five whole mask bytes and five pixels more; bands of eight pixels that are
// all 0, all 1 and mixed, and image bytes of colour 0 throughout.
constexpr int kW = 45, kH = 4;
constexpr int kDW = 64, kDH = 7;  // the destination

bool MaskBit(int x, int y) {
    switch ((x / 8 + y) % 3) {
        case 0:
            return false;
        case 1:
            return true;
        default:
            return (x * 5 + y) % 3 == 0;
    }
}

int ImageIndex(int depth, int x, int y) {
    if ((x / 8 + y) % 4 == 1)
        return 0;
    return (x * 7 + y * 3 + 1) % (1 << depth);
}

uint32_t ColourAt(int i) {
    return ((i * 37 + 11) & 0xFF) << 16 | ((i * 91 + 5) & 0xFF) << 8 | ((255 - i * 3) & 0xFF);
}

uint32_t Under(int x, int y) {
    return (x * 0x010203u + y * 0x302010u) & 0xFFFFFFu;
}

// A bottom-up packed DIB of `depth` bits whose pixel (x, y) has index pick(x, y).
std::vector<BYTE> MakeDib(int depth, const std::vector<uint32_t>& colours,
                          const std::function<int(int, int)>& pick) {
    int stride = (kW * depth + 31) / 32 * 4;
    std::vector<BYTE> dib(40 + 4 * colours.size() + stride * kH, 0);
    BITMAPINFOHEADER h{40,     kW, kH, 1, static_cast<WORD>(depth),
                       BI_RGB, 0,  0,  0, static_cast<DWORD>(colours.size()),
                       0};
    std::memcpy(dib.data(), &h, sizeof h);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        BYTE* e = dib.data() + 40 + 4 * i;
        e[0] = colours[i] & 0xFF, e[1] = (colours[i] >> 8) & 0xFF, e[2] = colours[i] >> 16;
    }
    BYTE* bits = dib.data() + 40 + 4 * colours.size();
    for (int y = 0; y < kH; ++y) {
        BYTE* row = bits + stride * (kH - 1 - y);
        for (int x = 0; x < kW; ++x) {
            int i = pick(x, y);
            if (depth == 8)
                row[x] = static_cast<BYTE>(i);
            else
                row[x * depth / 8] |= i << (8 - depth - x * depth % 8);
        }
    }
    return dib;
}

struct Dib {
    std::vector<BYTE> bytes;
    std::vector<uint32_t> colours;
    std::function<int(int, int)> pick;

    Dib(int depth, std::vector<uint32_t> table, std::function<int(int, int)> picker)
        : bytes(MakeDib(depth, table, picker)),
          colours(std::move(table)),
          pick(std::move(picker)) {}
    const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(bytes.data()); }
    BYTE* bits() { return bytes.data() + 40 + 4 * colours.size(); }
    uint32_t At(int x, int y) const { return colours[pick(x, y)]; }

    void Draw(HDC dc, int x, int y, DWORD rop) {
        StretchDIBits(dc, x, y, kW, kH, 0, 0, kW, kH, bits(), info(), DIB_RGB_COLORS, rop);
    }
    // What drawing it at (x, y) with SRCAND or SRCPAINT does to pixels of kDW x kDH.
    void Apply(std::vector<uint32_t>& pixels, int x, int y, DWORD rop) const {
        for (int sy = 0; sy < kH; ++sy) {
            for (int sx = 0; sx < kW; ++sx) {
                int dx = x + sx, dy = y + sy;
                if (dx < 0 || dy < 0 || dx >= kDW || dy >= kDH)
                    continue;
                uint32_t& p = pixels[dy * kDW + dx];
                p = rop == SRCAND ? p & At(sx, sy) : p | At(sx, sy);
            }
        }
    }
};

Dib Mask(uint32_t zero, uint32_t one) {
    return Dib(1, {zero, one}, [](int x, int y) { return MaskBit(x, y) ? 1 : 0; });
}

Dib Image(int depth, uint32_t zero) {
    std::vector<uint32_t> table{zero};
    for (int i = 1; i < 1 << depth; ++i) table.push_back(ColourAt(i));
    return Dib(depth, table, [depth](int x, int y) { return ImageIndex(depth, x, y); });
}

std::vector<uint32_t> Start() {
    std::vector<uint32_t> pixels(kDW * kDH);
    for (int i = 0; i < kDW * kDH; ++i) pixels[i] = Under(i % kDW, i / kDW);
    return pixels;
}

class MaskedDrawTest : public GdiTest {
  protected:
    HDC Destination() { return Memory(kDW, kDH, false, Start()); }
};

TEST_F(MaskedDrawTest, GivesWhatTheTwoOperationsGiveForEveryPaletteAndPlace) {
    const struct {
        const char* name;
        uint32_t zero, one;
    } masks[] = {{"black and white", 0, 0xFFFFFF},
                 {"white and black", 0xFFFFFF, 0},
                 {"two colours", 0x123456, 0xFEDCBA},
                 {"black only", 0, 0}};
    const struct {
        const char* name;
        int x, y;
    } places[] = {{"whole bytes", 0, 0},
                  {"odd place", 3, 1},
                  {"cut at the left", -5, 0},
                  {"cut at the right and bottom", 22, 4}};
    for (const auto& m : masks) {
        for (int depth : {1, 4, 8}) {
            for (uint32_t zero : {0u, 0x204060u}) {
                for (const auto& place : places) {
                    Dib mask = Mask(m.zero, m.one);
                    Dib image = Image(depth, zero);
                    HDC dc = Destination();
                    mask.Draw(dc, place.x, place.y, SRCAND);
                    image.Draw(dc, place.x, place.y, SRCPAINT);
                    auto want = Start();
                    mask.Apply(want, place.x, place.y, SRCAND);
                    image.Apply(want, place.x, place.y, SRCPAINT);
                    ASSERT_EQ(Pixels(dc, kDW, kDH), want)
                        << m.name << ", " << depth << " bits, colour 0 " << std::hex << zero << ", "
                        << place.name;
                }
            }
        }
    }
}

// After the mask's call the program turns its DIB's bits and colours round; then it, or
// GDI on its behalf, does one of these with the bitmap. Each sees the mask as it was.
TEST_F(MaskedDrawTest, DrawsTheMaskAsItWasWhenItWasDrawn) {
    const struct {
        const char* name;
        std::function<void(HDC screen, HDC dc, Dib& mask, std::vector<uint32_t>& want)> next;
    } cases[] = {
        {"the image over it",
         [](HDC, HDC dc, Dib&, std::vector<uint32_t>& want) {
             Dib image = Image(4, 0);
             image.Draw(dc, 3, 1, SRCPAINT);
             image.Apply(want, 3, 1, SRCPAINT);
         }},
        {"the image elsewhere",
         [](HDC, HDC dc, Dib&, std::vector<uint32_t>& want) {
             Dib image = Image(4, 0);
             image.Draw(dc, 5, 2, SRCPAINT);
             image.Apply(want, 5, 2, SRCPAINT);
         }},
        {"the changed mask again, then the image",
         [](HDC, HDC dc, Dib& mask, std::vector<uint32_t>& want) {
             mask.Draw(dc, 3, 1, SRCAND);
             Dib changed(1, {0x555555, 0x555555}, [](int, int) { return 0; });
             changed.Apply(want, 3, 1, SRCAND);
             Dib image = Image(8, 0);
             image.Draw(dc, 3, 1, SRCPAINT);
             image.Apply(want, 3, 1, SRCPAINT);
         }},
        {"nothing but a read", [](HDC, HDC, Dib&, std::vector<uint32_t>&) {}},
        {"a copy from it",
         [](HDC screen, HDC dc, Dib&, std::vector<uint32_t>&) {
             BitBlt(screen, 0, 0, kDW, kDH, dc, 0, 0, SRCCOPY);
             BitBlt(dc, 0, 0, kDW, kDH, screen, 0, 0, SRCCOPY);
         }},
        {"a pattern brush of it",
         [](HDC, HDC dc, Dib&, std::vector<uint32_t>& want) {
             HBITMAP bitmap = static_cast<HBITMAP>(SelectObject(dc, CreateBitmap(1, 1, 1, 1, 0)));
             HBRUSH brush = CreatePatternBrush(bitmap);
             DeleteObject(SelectObject(dc, bitmap));
             HGDIOBJ old = SelectObject(dc, brush);
             PatBlt(dc, 8, 0, 8, kDH, PATCOPY);
             DeleteObject(SelectObject(dc, old));
             for (int y = 0; y < kDH; ++y) {
                 for (int x = 0; x < 8; ++x) want[y * kDW + 8 + x] = want[y * kDW + x];
             }
         }},
        {"its deletion, its storage handed out again",
         [](HDC screen, HDC dc, Dib&, std::vector<uint32_t>&) {
             DeleteObject(SelectObject(dc, CreateBitmap(1, 1, 1, 1, 0)));
             DeleteObject(SelectObject(dc, CreateCompatibleBitmap(screen, kDW, kDH)));
         }},
        {"another context",
         [](HDC screen, HDC dc, Dib&, std::vector<uint32_t>&) {
             HBITMAP bitmap = static_cast<HBITMAP>(SelectObject(dc, CreateBitmap(1, 1, 1, 1, 0)));
             HDC other = CreateCompatibleDC(screen);
             HGDIOBJ old = SelectObject(other, bitmap);
             PatBlt(other, 0, 0, 1, 1, DSTINVERT);
             PatBlt(other, 0, 0, 1, 1, DSTINVERT);
             SelectObject(other, old);
             DeleteDC(other);
             DeleteObject(SelectObject(dc, bitmap));
         }},
    };
    for (const auto& c : cases) {
        HDC dc = Destination();
        Dib mask = Mask(0x00FFFF, 0xFFFF00);
        mask.Draw(dc, 3, 1, SRCAND);
        auto want = Start();
        mask.Apply(want, 3, 1, SRCAND);
        int stride = (kW + 31) / 32 * 4;
        for (int i = 0; i < stride * kH; ++i) mask.bits()[i] ^= 0xFF;
        std::memset(mask.bytes.data() + 40, 0x55, 8);
        c.next(screen_, dc, mask, want);
        ASSERT_EQ(Pixels(dc, kDW, kDH), want) << c.name;
    }
}

}  // namespace
}  // namespace w16test
