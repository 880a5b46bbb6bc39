// Drawing device-independent bitmaps: StretchDIBits and SetDIBitsToDevice, and the masks
// they hold back for the image painted over them (gdi/held_mask.h).
//
// The caller does not say how many bytes it hands over, so reads are bounded by what the
// header promises: a header that is absurd is refused, and a header whose image size
// (biSizeImage, when not 0) holds fewer rows than its height claims draws the rows that
// are there and no more.
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "gdi/gdi_state.h"
#include "gdi/held_mask.h"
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
        BuildTables();
    }

    std::size_t stride() const { return stride_; }

    const uint32_t* Row(int y, int x0, int count) override {
        const BYTE* in = StoredRow(y);
        row_.resize(width_);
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
    // the saver's frames and masks are drawn with every step; and paints over a held
    // mask (see OverMask).
    bool RowsOnto(int y, int rows, int x0, int count, uint32_t* dst, std::ptrdiff_t stride,
                  BYTE rop) override {
        if (mask_) {
            for (int k = 0; k < rows; ++k, dst += stride)
                OverMask(*mask_, mask_->StoredRow(y + k), StoredRow(y + k), x0, count, dst);
            return true;
        }
        if (depth_ != 1 && depth_ != 4)
            return false;
        switch (rop) {
            case 0xCC:
                return RowsOnto<0xCC>(y, rows, x0, count, dst, stride);
            case 0x88:
                return RowsOnto<0x88>(y, rows, x0, count, dst, stride);
            case 0xEE:
                return RowsOnto<0xEE>(y, rows, x0, count, dst, stride);
            default:
                return false;
        }
    }

    void SetMono24(bool mono) { mono24_ = mono; }

    // Makes this source, a 1, 4 or 8-bit image drawn with SRCPAINT and without stretching,
    // draw every row over the same row of `mask`, a 1-bit mask of the same size and rows
    // drawn with SRCAND onto the same rectangle: the two operations in one pass.
    void SetMask(const DibRowSource* mask) { mask_ = mask; }

  private:
    const BYTE* StoredRow(int y) const {
        int stored = bottomUp_ ? height_ - 1 - y : y;
        return bits_ + static_cast<std::size_t>(stored - firstStored_) * stride_;
    }

    // Pixel x of a stored row of 1, 4 or 8 bits a pixel.
    template <int Depth>
    uint32_t PixelAt(const BYTE* in, int x) const {
        if constexpr (Depth == 1)
            return colours_[(in[x >> 3] >> (7 - (x & 7))) & 1];
        else if constexpr (Depth == 4)
            return colours_[(in[x >> 1] >> (x & 1 ? 0 : 4)) & 15];
        else
            return colours_[in[x]];
    }

    // Eight pixels of a stored row, from the byte `p` of the first of them (the first
    // of the byte).
    template <int Depth>
    void Eight(const BYTE* p, Quad& low, Quad& high) const {
        uint32_t four[4];
        if constexpr (Depth == 1) {
            low = Load(nibbles_[*p >> 4]);
            high = Load(nibbles_[*p & 15]);
            return;
        }
        for (int half = 0; half < 2; ++half) {
            if constexpr (Depth == 4) {
                std::memcpy(four, pairs_[p[2 * half]], 8);
                std::memcpy(four + 2, pairs_[p[2 * half + 1]], 8);
            } else {
                for (int i = 0; i < 4; ++i) four[i] = colours_[p[4 * half + i]];
            }
            (half ? high : low) = Load(four);
        }
    }

    // Whether those eight pixels are all black.
    template <int Depth>
    bool EightBlack(const BYTE* p) const {
        if constexpr (Depth == 1) {
            return byteShade_[*p] == Shade::Black;
        } else {
            uint64_t indices = 0;
            std::memcpy(&indices, p, Depth);
            return indices == 0 && colours_[0] == 0;
        }
    }

    // The mask's SRCAND and then this image's SRCPAINT in one pass: each pixel becomes
    // (pixel AND mask) OR image. Eight pixels at a time over a whole byte of the mask:
    // where that byte is all black the image's pixels are stored without reading the
    // destination, and where it is all white and the image's pixels black, nothing changes
    // (pixels hold nothing above their colour bits).
    void OverMask(const DibRowSource& mask, const BYTE* maskIn, const BYTE* in, int x, int count,
                  uint32_t* dst) const {
        switch (depth_) {
            case 1:
                return OverMask<1>(mask, maskIn, in, x, count, dst);
            case 4:
                return OverMask<4>(mask, maskIn, in, x, count, dst);
            default:
                return OverMask<8>(mask, maskIn, in, x, count, dst);
        }
    }
    template <int Depth>
    void OverMask(const DibRowSource& mask, const BYTE* maskIn, const BYTE* in, int x, int count,
                  uint32_t* dst) const {
        auto one = [&](int at, uint32_t* d) {
            *d = ((*d & mask.PixelAt<1>(maskIn, at)) | PixelAt<Depth>(in, at)) & kColourBits;
        };
        for (; (x & 7) && count > 0; ++x, --count) one(x, dst++);
        const Shade* shades = mask.byteShade_;
        const BYTE* m = maskIn + (x >> 3);
        const BYTE* p = in + (x >> 3) * Depth;
        for (; count >= 8; count -= 8, x += 8, dst += 8, ++m, p += Depth) {
            Shade shade = shades[*m];
            if (shade == Shade::White && EightBlack<Depth>(p))
                continue;
            Quad low, high;
            Eight<Depth>(p, low, high);
            if (shade == Shade::Black) {
                Store(dst, low);
                Store(dst + 4, high);
                continue;
            }
            Store(dst, ((Load(dst) & Load(mask.nibbles_[*m >> 4])) | low) & kColourQuad);
            Store(dst + 4, ((Load(dst + 4) & Load(mask.nibbles_[*m & 15])) | high) & kColourQuad);
        }
        for (int i = 0; i < count; ++i) one(x + i, dst + i);
    }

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
    bool RowsOnto(int y, int rows, int x0, int count, uint32_t* dst, std::ptrdiff_t stride) const {
        for (int k = 0; k < rows; ++k, dst += stride) Onto<R>(StoredRow(y + k), x0, count, dst);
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
    const DibRowSource* mask_ = nullptr;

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

// Draws a held mask from its own copy of its rows.
void DrawMask(HeldMask& mask) {
    DibRowSource rows(mask.header, mask.colours, mask.bits.data(), mask.firstStored,
                      mask.storedCount);
    Blit blit{mask.dc, mask.to};
    blit.from = mask.from;
    blit.source = &rows;
    blit.rop = 0x88;
    RunBlit(blit);
}

// The mask held for a context's bitmap, taken from GDI for the length of one call and
// drawn when the call ends, unless the call draws it first or draws it with its image.
class TakenMask {
  public:
    explicit TakenMask(const DeviceContext& dc) {
        std::unique_ptr<HeldMask>& held = TheGdi().heldMask();
        if (held && dc.kind == DcKind::Memory && held->dc.state.bitmap == dc.state.bitmap)
            mask_ = std::move(held);
    }
    ~TakenMask() { Draw(); }
    TakenMask(const TakenMask&) = delete;
    TakenMask& operator=(const TakenMask&) = delete;

    const HeldMask* get() const { return mask_.get(); }
    void Draw() {
        if (mask_)
            DrawMask(*mask_);
        mask_.reset();
    }
    // After the call has drawn the mask with its image.
    void Drawn() { mask_.reset(); }

  private:
    std::unique_ptr<HeldMask> mask_;
};

bool Unstretched(const Blit& blit) {
    return !blit.mirrorX && !blit.mirrorY &&
           blit.to.right - blit.to.left == blit.from.right - blit.from.left &&
           blit.to.bottom - blit.to.top == blit.from.bottom - blit.from.top;
}

// Whether an image drawn with SRCPAINT goes exactly where a held mask goes: the same
// rectangles, the DIBs of the same size with the same rows present, no stretching.
bool PaintsOver(const HeldMask& mask, const DibRowSource& maskRows, const Blit& blit,
                const DibRowSource& rows, WORD depth) {
    auto same = [](const Box& a, const Box& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    return blit.rop == 0xEE && depth != 24 && Unstretched(blit) && same(blit.to, mask.to) &&
           same(blit.from, mask.from) && rows.width() == maskRows.width() &&
           rows.height() == maskRows.height() && rows.firstRow() == maskRows.firstRow() &&
           rows.endRow() == maskRows.endRow();
}

// Whether a call draws a mask that is held back: a 1-bit DIB drawn with SRCAND onto a
// memory context, without stretching.
bool HoldsMask(const DeviceContext& dc, const BITMAPINFOHEADER& header, const Blit& blit) {
    return dc.kind == DcKind::Memory && blit.rop == 0x88 && header.biBitCount == 1 &&
           Unstretched(blit);
}

// Holds the mask back with a copy of its rows, first drawing any mask held before it.
void HoldMask(const DeviceContext& dc, const BITMAPINFOHEADER& header,
              const uint32_t (&colours)[256], const DibRowSource& rows, const BYTE* bits,
              int firstStored, int storedCount, const Blit& blit) {
    if (std::unique_ptr<HeldMask> earlier = std::move(TheGdi().heldMask()))
        DrawMask(*earlier);
    auto mask = std::make_unique<HeldMask>();
    mask->dc.state.bitmap = dc.state.bitmap;
    mask->header = header;
    std::copy(std::begin(colours), std::end(colours), mask->colours);
    mask->bits.assign(bits, bits + rows.stride() * storedCount);
    mask->firstStored = firstStored;
    mask->storedCount = storedCount;
    mask->to = blit.to;
    mask->from = blit.from;
    TheGdi().heldMask() = std::move(mask);
}

int DrawDib(HDC hdc, int xDest, int yDest, int cxDest, int cyDest, int xSrc, int ySrc, int cxSrc,
            int cySrc, const void* bits, const BITMAPINFO* info, UINT colourUse, DWORD rop,
            int firstStored, int storedCount, const char* function) {
    DeviceContext* dc = FindDc(hdc, function);
    if (!dc)
        return 0;
    TakenMask held(*dc);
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
    // A mask held for this bitmap is drawn now, before this call draws, or together with
    // this call's image where that paints over it.
    std::optional<DibRowSource> maskRows;
    if (held.get()) {
        const HeldMask& mask = *held.get();
        maskRows.emplace(mask.header, mask.colours, mask.bits.data(), mask.firstStored,
                         mask.storedCount);
        if (PaintsOver(mask, *maskRows, blit, rows, header.biBitCount))
            rows.SetMask(&*maskRows);
        else
            held.Draw();
    }
    if (HoldsMask(*dc, header, blit)) {
        HoldMask(*dc, header, colours, rows, static_cast<const BYTE*>(bits), firstStored,
                 storedCount, blit);
        return std::abs(cySrc);
    }
    bool drawn = RunBlit(blit);
    held.Drawn();
    return drawn ? std::abs(cySrc) : 0;
}

}  // namespace

void DrawHeldMask(HBITMAP bitmap) {
    std::unique_ptr<HeldMask>& held = TheGdi().heldMask();
    if (held && held->dc.state.bitmap == bitmap) {
        std::unique_ptr<HeldMask> mask = std::move(held);
        DrawMask(*mask);
    }
}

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
