// Bitmaps and the blits between device contexts: CreateBitmap, CreateCompatibleBitmap,
// BitBlt, PatBlt, StretchBlt, SetPixel and GetPixel.
#include <cstring>

#include "gdi/gdi_state.h"
#include "gdi/raster.h"
#include "kernel/services.h"

namespace w16::gdi {
namespace {

// The largest bitmap made: 64 MiB of pixels, the size of the largest global block.
constexpr long long kMaxPixels = (64ll << 20) / 4;

HBITMAP AddBitmap(int width, int height, bool mono, bool reuse) {
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767 ||
        static_cast<long long>(width) * height > kMaxPixels) {
        return 0;
    }
    auto object = std::make_unique<GdiObject>();
    object->kind = ObjectKind::Bitmap;
    object->bitmap.width = width;
    object->bitmap.height = height;
    object->bitmap.mono = mono;
    object->bitmap.pixels = TheGdi().pixels().Take(static_cast<std::size_t>(width) * height, reuse);
    return AddObject(std::move(object));
}

// A logical rectangle of a context in device coordinates, and whether it runs backwards
// on either axis (a negative extent, or a mapping that turns the axis round).
struct Mapped {
    Box box;
    bool flipX = false;
    bool flipY = false;
};

Mapped MapRect(const DeviceContext& dc, int x, int y, int width, int height) {
    POINT a = LogicalToDevice(dc, x, y);
    POINT b = LogicalToDevice(dc, x + width, y + height);
    return Mapped{OrientedBox(a.x, a.y, b.x, b.y), b.x < a.x, b.y < a.y};
}

// The blit under BitBlt, StretchBlt and PatBlt: logical rectangles of both contexts, a
// raster operation, and the monochrome and colour rules of DcRowSource.
BOOL Stretch(HDC hdcDest, int x, int y, int width, int height, HDC hdcSrc, int xSrc, int ySrc,
             int widthSrc, int heightSrc, DWORD rop, const char* function) {
    DeviceContext* dest = FindDc(hdcDest, function);
    if (!dest)
        return FALSE;
    BYTE index = RopIndex(rop);
    Mapped to = MapRect(*dest, x, y, width, height);
    Blit blit{*dest, to.box};
    blit.rop = index;
    blit.mirrorX = to.flipX;
    blit.mirrorY = to.flipY;
    if (!RopUsesSource(index))
        return RunBlit(blit);

    DeviceContext* source = FindDc(hdcSrc, function);
    if (!source)
        return FALSE;
    Target sourceTarget, destTarget;
    if (!TargetOf(*source, sourceTarget) || !TargetOf(*dest, destTarget))
        return FALSE;
    Mapped from = MapRect(*source, xSrc, ySrc, widthSrc, heightSrc);
    blit.from =
        Box{from.box.left + sourceTarget.origin.x, from.box.top + sourceTarget.origin.y,
            from.box.right + sourceTarget.origin.x, from.box.bottom + sourceTarget.origin.y};
    sourceTarget.Reading(blit.from);
    blit.mirrorX = to.flipX != from.flipX;
    blit.mirrorY = to.flipY != from.flipY;
    DcRowSource rows(*source, sourceTarget, *dest, destTarget);
    blit.source = &rows;
    return RunBlit(blit);
}

// The block position of a logical point when it lies inside the context's clip.
bool PixelAt(DeviceContext& dc, int x, int y, Target& target, int& bx, int& by) {
    if (!TargetOf(dc, target))
        return false;
    POINT p = LogicalToDevice(dc, x, y);
    bx = p.x + target.origin.x;
    by = p.y + target.origin.y;
    for (const RECT& clip : target.clip) {
        if (bx >= clip.left && bx < clip.right && by >= clip.top && by < clip.bottom)
            return true;
    }
    return false;
}

}  // namespace
}  // namespace w16::gdi

using namespace w16::gdi;

HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT cbPlanes, UINT cbBits,
                            const void FAR* lpvBits) {
    // Device bitmaps come in the two formats of this display: 1 bit and 32 bits a pixel.
    UINT depth = cbPlanes * cbBits;
    if (depth != 1 && depth != 32)
        return 0;
    bool mono = depth == 1;
    HBITMAP hbm = AddBitmap(nWidth, nHeight, mono, false);
    if (!hbm || !lpvBits)
        return hbm;
    BitmapObject& bitmap = FindObject(hbm)->bitmap;
    const BYTE* bits = static_cast<const BYTE*>(lpvBits);
    if (mono) {
        // Rows of the 16-bit system's monochrome bitmaps: the first pixel in the high
        // bit, each row padded to a whole word.
        int rowBytes = (nWidth + 15) / 16 * 2;
        for (int y = 0; y < nHeight; ++y) {
            const BYTE* row = bits + static_cast<std::size_t>(y) * rowBytes;
            for (int x = 0; x < nWidth; ++x) {
                bool one = (row[x >> 3] >> (7 - (x & 7))) & 1;
                bitmap.pixels[static_cast<std::size_t>(y) * nWidth + x] = one ? 0xFFFFFF : 0;
            }
        }
    } else {
        std::memcpy(bitmap.pixels.data(), bits, bitmap.pixels.size() * 4);
        for (auto& pixel : bitmap.pixels) pixel &= 0x00FFFFFF;
    }
    return hbm;
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int nWidth, int nHeight) {
    DeviceContext* dc = FindDc(hdc, "CreateCompatibleBitmap");
    if (!dc)
        return 0;
    Target target;
    if (!TargetOf(*dc, target))
        return 0;
    return AddBitmap(nWidth, nHeight, target.mono, true);
}

BOOL WINAPI BitBlt(HDC hdcDest, int nXDest, int nYDest, int nWidth, int nHeight, HDC hdcSrc,
                   int nXSrc, int nYSrc, DWORD dwRop) {
    return Stretch(hdcDest, nXDest, nYDest, nWidth, nHeight, hdcSrc, nXSrc, nYSrc, nWidth, nHeight,
                   dwRop, "BitBlt");
}

BOOL WINAPI PatBlt(HDC hdc, int nLeftRect, int nTopRect, int nWidth, int nHeight, DWORD fdwRop) {
    if (RopUsesSource(RopIndex(fdwRop))) {
        if (FindDc(hdc, "PatBlt")) {
            w16::kernel::ReportMisuse("PatBlt: the raster operation needs a source");
        }
        return FALSE;
    }
    return Stretch(hdc, nLeftRect, nTopRect, nWidth, nHeight, 0, 0, 0, 0, 0, fdwRop, "PatBlt");
}

BOOL WINAPI StretchBlt(HDC hdcDest, int nXOriginDest, int nYOriginDest, int nWidthDest,
                       int nHeightDest, HDC hdcSrc, int nXOriginSrc, int nYOriginSrc, int nWidthSrc,
                       int nHeightSrc, DWORD dwRop) {
    return Stretch(hdcDest, nXOriginDest, nYOriginDest, nWidthDest, nHeightDest, hdcSrc,
                   nXOriginSrc, nYOriginSrc, nWidthSrc, nHeightSrc, dwRop, "StretchBlt");
}

COLORREF WINAPI SetPixel(HDC hdc, int nXPos, int nYPos, COLORREF clrref) {
    DeviceContext* dc = FindDc(hdc, "SetPixel");
    Target target;
    int x, y;
    if (!dc || !PixelAt(*dc, nXPos, nYPos, target, x, y))
        return CLR_INVALID;
    uint32_t pixel = PixelOf(*dc, clrref, target.mono);
    target.Row(y)[x] = pixel;
    target.Changed(Box{x, y, x + 1, y + 1});
    return ColourOf(pixel);
}

COLORREF WINAPI GetPixel(HDC hdc, int nXPos, int nYPos) {
    DeviceContext* dc = FindDc(hdc, "GetPixel");
    Target target;
    int x, y;
    if (!dc || !PixelAt(*dc, nXPos, nYPos, target, x, y))
        return CLR_INVALID;
    target.Reading(Box{x, y, x + 1, y + 1});
    return ColourOf(target.Row(y)[x]);
}
