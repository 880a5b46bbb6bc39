// Drawing device-independent bitmaps: StretchDIBits and SetDIBitsToDevice.
//
// The caller does not say how many bytes it hands over, so reads are bounded by what the
// header promises: a header that is absurd is refused, and a header whose image size
// (biSizeImage, when not 0) holds fewer rows than its height claims draws the rows that
// are there and no more.
#include <algorithm>
#include <cstring>

#include "gdi/gdi_state.h"
#include "gdi/raster.h"

namespace w16::gdi {
namespace {

// A DIB's rows, decoded into the destination's format. The stored rows present are
// stored rows `firstStored` .. `firstStored + storedCount - 1` (bottom-up numbering for a
// bottom-up DIB), the first of them at `bits`.
class DibRowSource : public RowSource {
  public:
    DibRowSource(const BITMAPINFOHEADER& header, const uint32_t (&colours)[256], const BYTE* bits,
                 int firstStored, int storedCount)
        : bits_(bits), depth_(header.biBitCount), colours_(colours) {
        width_ = header.biWidth;
        height_ = std::abs(header.biHeight);
        bottomUp_ = header.biHeight > 0;
        stride_ = (static_cast<std::size_t>(width_) * depth_ + 31) / 32 * 4;
        firstStored_ = firstStored;
        int endStored = firstStored + storedCount;
        firstRow_ = bottomUp_ ? height_ - endStored : firstStored;
        endRow_ = bottomUp_ ? height_ - firstStored : endStored;
        row_.resize(width_);
        BuildTables();
    }

    std::size_t stride() const { return stride_; }

    const uint32_t* Row(int y, int x0, int count) override {
        int stored = bottomUp_ ? height_ - 1 - y : y;
        const BYTE* in = bits_ + static_cast<std::size_t>(stored - firstStored_) * stride_;
        uint32_t* out = row_.data();
        switch (depth_) {
            case 1:
                Decode1(in, x0, count, out);
                break;
            case 4:
                Decode4(in, x0, count, out);
                break;
            case 8:
                for (int i = 0; i < count; ++i) out[i] = colours_[in[x0 + i]];
                break;
            default:  // 24: blue, green, red bytes
                for (int i = 0; i < count; ++i) {
                    const BYTE* p = in + static_cast<std::size_t>(x0 + i) * 3;
                    out[i] = mono24_ ? Mono(p) : (p[2] << 16) | (p[1] << 8) | p[0];
                }
        }
        return out;
    }

    // Copies, masks and paints (SRCCOPY, SRCAND, SRCPAINT) of 4-bit and 1-bit rows: what
    // the saver's frames and masks are drawn with every step.
    bool RowOnto(int y, int x0, int count, uint32_t* dst, BYTE rop) override {
        if (depth_ != 1 && depth_ != 4)
            return false;
        int stored = bottomUp_ ? height_ - 1 - y : y;
        const BYTE* in = bits_ + static_cast<std::size_t>(stored - firstStored_) * stride_;
        switch (rop) {
            case 0xCC:
                Onto<0xCC>(in, x0, count, dst);
                return true;
            case 0x88:
                Onto<0x88>(in, x0, count, dst);
                return true;
            case 0xEE:
                Onto<0xEE>(in, x0, count, dst);
                return true;
            default:
                return false;
        }
    }

    void SetMono24(bool mono) { mono24_ = mono; }

  private:
    static uint32_t Mono(const BYTE* p) { return p[0] + p[1] + p[2] >= 384 ? 0xFFFFFF : 0; }

    // Whole bytes go through tables of what a byte's pixels become (the saver's frames
    // are 4-bit images and 1-bit masks, drawn every step); the odd pixels at either end
    // one at a time. Where a mask's byte is all black or all white, and where a frame's
    // eight pixels are colour 0 and that is black, the destination need not be read, or
    // not even touched (see Shaded).
    void BuildTables() {
        if (depth_ == 4) {
            for (int b = 0; b < 256; ++b) {
                pairs_[b][0] = colours_[b >> 4];
                pairs_[b][1] = colours_[b & 15];
            }
            blackZero_ = colours_[0] == 0;
        } else if (depth_ == 1) {
            for (int n = 0; n < 16; ++n) {
                for (int i = 0; i < 4; ++i) nibbles_[n][i] = colours_[(n >> (3 - i)) & 1];
            }
            Shade zero = ShadeOf(colours_[0]), one = ShadeOf(colours_[1]);
            byteShade_[0] = zero;
            byteShade_[255] = one;
            std::fill(byteShade_ + 1, byteShade_ + 255, zero == one ? zero : Shade::Mixed);
        }
    }

    enum class Shade : BYTE { Mixed, Black, White };
    static Shade ShadeOf(uint32_t pixel) {
        return pixel == 0 ? Shade::Black : pixel == kColourBits ? Shade::White : Shade::Mixed;
    }

    void Decode4(const BYTE* in, int x, int count, uint32_t* out) const {
        const BYTE* p = in + (x >> 1);
        if ((x & 1) && count > 0) {
            *out++ = colours_[*p++ & 15];
            --count;
        }
        for (; count >= 2; count -= 2, out += 2) std::memcpy(out, pairs_[*p++], 8);
        if (count > 0)
            *out = colours_[*p >> 4];
    }

    void Decode1(const BYTE* in, int x, int count, uint32_t* out) const {
        for (; (x & 7) && count > 0; ++x, --count)
            *out++ = colours_[(in[x >> 3] >> (7 - (x & 7))) & 1];
        const BYTE* p = in + (x >> 3);
        for (; count >= 8; count -= 8, out += 8, ++p) {
            std::memcpy(out, nibbles_[*p >> 4], 16);
            std::memcpy(out + 4, nibbles_[*p & 15], 16);
        }
        for (int i = 0; i < count; ++i) out[i] = colours_[(*p >> (7 - i)) & 1];
    }

    template <unsigned R>
    static void Pixel(uint32_t* dst, uint32_t source) {
        *dst = Apply<R>(0u, source, *dst) & kColourBits;
    }
    template <unsigned R>
    static void Quads(uint32_t* dst, const uint32_t (&source)[4]) {
        Store(dst, Apply<R>(Quad{}, Load(source), Load(dst)) & kColourQuad);
    }

    // Whether `count` pixels of one shade leave the destination as it is under R (AND
    // with white, OR with black: pixels hold nothing above their colour bits), or set it
    // to that shade without reading it (copy, AND with black, OR with white); false for
    // mixed pixels, which take the general way.
    template <unsigned R>
    static bool Shaded(Shade shade, uint32_t* dst, int count) {
        if (shade == Shade::Mixed)
            return false;
        bool white = shade == Shade::White;
        if ((R == 0x88 && white) || (R == 0xEE && !white))
            return true;
        std::fill_n(dst, count, white ? kColourBits : 0u);
        return true;
    }

    template <unsigned R>
    void Onto(const BYTE* in, int x, int count, uint32_t* dst) const {
        uint32_t four[4];
        if (depth_ == 4) {
            const BYTE* p = in + (x >> 1);
            if ((x & 1) && count > 0) {
                Pixel<R>(dst++, colours_[*p++ & 15]);
                --count;
            }
            for (; count >= 8; count -= 8, dst += 8, p += 4) {
                uint32_t word;
                std::memcpy(&word, p, 4);
                if (word == 0 && blackZero_ && Shaded<R>(Shade::Black, dst, 8))
                    continue;
                std::memcpy(four, pairs_[p[0]], 8);
                std::memcpy(four + 2, pairs_[p[1]], 8);
                Quads<R>(dst, four);
                std::memcpy(four, pairs_[p[2]], 8);
                std::memcpy(four + 2, pairs_[p[3]], 8);
                Quads<R>(dst + 4, four);
            }
            for (; count >= 4; count -= 4, dst += 4, p += 2) {
                std::memcpy(four, pairs_[p[0]], 8);
                std::memcpy(four + 2, pairs_[p[1]], 8);
                Quads<R>(dst, four);
            }
            for (int i = 0; i < count; ++i)
                Pixel<R>(dst + i, colours_[(p[i / 2] >> (i % 2 ? 0 : 4)) & 15]);
            return;
        }
        for (; (x & 7) && count > 0; ++x, --count)
            Pixel<R>(dst++, colours_[(in[x >> 3] >> (7 - (x & 7))) & 1]);
        const BYTE* p = in + (x >> 3);
        for (; count >= 8; count -= 8, dst += 8, ++p) {
            if (Shaded<R>(byteShade_[*p], dst, 8))
                continue;
            Quads<R>(dst, nibbles_[*p >> 4]);
            Quads<R>(dst + 4, nibbles_[*p & 15]);
        }
        for (int i = 0; i < count; ++i) Pixel<R>(dst + i, colours_[(*p >> (7 - i)) & 1]);
    }

    uint32_t pairs_[256][2];
    uint32_t nibbles_[16][4];
    Shade byteShade_[256];
    bool blackZero_ = false;

    const BYTE* bits_;
    int depth_;
    const uint32_t (&colours_)[256];
    bool bottomUp_ = true;
    bool mono24_ = false;
    std::size_t stride_ = 0;
    int firstStored_ = 0;
    std::vector<uint32_t> row_;
};

// A checked header with its colour table in the destination's format; false for a header
// this platform refuses.
bool ReadHeader(const DeviceContext& dc, bool mono, const BITMAPINFO* info, UINT colourUse,
                BITMAPINFOHEADER& header, uint32_t (&colours)[256]) {
    if (!info || (colourUse != DIB_RGB_COLORS && colourUse != DIB_PAL_COLORS))
        return false;
    std::memcpy(&header, info, sizeof header);
    WORD depth = header.biBitCount;
    // Only the 40-byte header: the colour table is read right after it, and a larger size
    // would send that read past what callers lay out (their tables sit at offset 40).
    if (header.biSize != sizeof header || header.biWidth <= 0 || header.biWidth > 32767 ||
        header.biHeight == 0 || header.biHeight > 32767 || header.biHeight < -32767 ||
        header.biPlanes != 1 || (depth != 1 && depth != 4 && depth != 8 && depth != 24) ||
        header.biCompression != BI_RGB) {
        return false;
    }
    std::fill(std::begin(colours), std::end(colours), PixelOf(dc, RGB(0, 0, 0), mono));
    if (depth == 24)
        return true;
    DWORD count = 1u << depth;
    if (header.biClrUsed != 0)
        count = std::min<DWORD>(header.biClrUsed, count);
    const BYTE* table = reinterpret_cast<const BYTE*>(info) + sizeof header;
    std::size_t entrySize = colourUse == DIB_RGB_COLORS ? 4 : 2;
    for (DWORD i = 0; i < count; ++i) {
        const BYTE* e = table + i * entrySize;
        COLORREF colour = colourUse == DIB_RGB_COLORS
                              ? RGB(e[2], e[1], e[0])
                              : PALETTEINDEX(static_cast<WORD>(e[0] | (e[1] << 8)));
        colours[i] = PixelOf(dc, colour, mono);
    }
    return true;
}

// The stored rows that can be read: no more than the header's image size holds, when it
// gives one.
int RowsPresent(const BITMAPINFOHEADER& header, int wanted) {
    if (header.biSizeImage == 0)
        return wanted;
    std::size_t stride =
        (static_cast<std::size_t>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
    return static_cast<int>(std::min<std::size_t>(wanted, header.biSizeImage / stride));
}

// The source rectangle of a DIB in top-down rows: the DIB's own coordinates count rows
// from the bottom for a bottom-up DIB.
Box SourceBox(const BITMAPINFOHEADER& header, int x, int y, int width, int height, bool& flipX,
              bool& flipY) {
    flipX = width < 0;
    flipY = height < 0;
    Box box = OrientedBox(x, y, x + width, y + height);
    if (header.biHeight > 0) {
        int h = header.biHeight;
        return Box{box.left, h - box.bottom, box.right, h - box.top};
    }
    return box;
}

int DrawDib(HDC hdc, int xDest, int yDest, int cxDest, int cyDest, int xSrc, int ySrc, int cxSrc,
            int cySrc, const void* bits, const BITMAPINFO* info, UINT colourUse, DWORD rop,
            int firstStored, int storedCount, const char* function) {
    DeviceContext* dc = FindDc(hdc, function);
    if (!dc)
        return 0;
    Target target;
    if (!TargetOf(*dc, target))
        return 0;
    BITMAPINFOHEADER header;
    uint32_t colours[256];
    if (!bits || !ReadHeader(*dc, target.mono, info, colourUse, header, colours))
        return 0;
    int height = std::abs(header.biHeight);
    if (firstStored < 0 || firstStored >= height || cxSrc == 0 || cySrc == 0)
        return 0;
    storedCount = RowsPresent(header, std::min(storedCount, height - firstStored));
    DibRowSource rows(header, colours, static_cast<const BYTE*>(bits), firstStored, storedCount);
    rows.SetMono24(target.mono);

    POINT a = LogicalToDevice(*dc, xDest, yDest);
    POINT b = LogicalToDevice(*dc, xDest + cxDest, yDest + cyDest);
    bool flipX, flipY;
    Blit blit{*dc, OrientedBox(a.x, a.y, b.x, b.y)};
    blit.from = SourceBox(header, xSrc, ySrc, cxSrc, cySrc, flipX, flipY);
    blit.mirrorX = (b.x < a.x) != flipX;
    blit.mirrorY = (b.y < a.y) != flipY;
    blit.source = &rows;
    blit.rop = RopIndex(rop);
    if (!RunBlit(blit))
        return 0;
    return std::abs(cySrc);
}

}  // namespace
}  // namespace w16::gdi

using namespace w16::gdi;

int WINAPI StretchDIBits(HDC hdc, int XDest, int YDest, int cxDest, int cyDest, int XSrc, int YSrc,
                         int cxSrc, int cySrc, const void FAR* lpvBits, const BITMAPINFO FAR* lpbmi,
                         UINT fuColorUse, DWORD fdwRop) {
    return DrawDib(hdc, XDest, YDest, cxDest, cyDest, XSrc, YSrc, cxSrc, cySrc, lpvBits, lpbmi,
                   fuColorUse, fdwRop, 0, 32767, "StretchDIBits");
}

int WINAPI SetDIBitsToDevice(HDC hdc, int XDest, int YDest, int cx, int cy, int XSrc, int YSrc,
                             UINT uStartScan, UINT cScanLines, const void FAR* lpvBits,
                             const BITMAPINFO FAR* lpbmi, UINT fuColorUse) {
    if (uStartScan > 32767 || cScanLines == 0 || cScanLines > 32767)
        return 0;
    return DrawDib(hdc, XDest, YDest, cx, cy, XSrc, YSrc, cx, cy, lpvBits, lpbmi, fuColorUse,
                   SRCCOPY, static_cast<int>(uStartScan), static_cast<int>(cScanLines),
                   "SetDIBitsToDevice")
               ? static_cast<int>(cScanLines)
               : 0;
}
