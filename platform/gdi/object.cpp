// Pens and brushes, and the object calls of the API (SelectObject, DeleteObject,
// GetStockObject, GetObject).
#include "gdi/object.h"

#include <cstring>

#include "gdi/dc.h"
#include "gdi/gdi_state.h"
#include "kernel/services.h"

namespace w16::gdi {
namespace {

// Makes pens and brushes and carries out the calls that act on any kind of object. Creation fills
// a GdiObject and hands it to the handle table; the later calls look the handle up again and
// branch on the object's kind. An object's selection count and stock flag decide whether it may be
// selected or deleted, and misuse is reported before the failure result is returned. A bitmap's
// held mask is drawn before its pixels are copied into a brush or given up on deletion.
void Report(const char* message) {
    kernel::ReportMisuse(message);
}

// The hatch lines of a BS_HATCHED brush as a monochrome 8 x 8 pattern: 1 where a line is.
bool HatchLine(int style, int x, int y) {
    bool horizontal = y == 7, vertical = x == 7, forward = x == y, backward = x + y == 7;
    switch (style) {
        case HS_HORIZONTAL:
            return horizontal;
        case HS_VERTICAL:
            return vertical;
        case HS_FDIAGONAL:
            return forward;
        case HS_BDIAGONAL:
            return backward;
        case HS_CROSS:
            return horizontal || vertical;
        case HS_DIAGCROSS:
            return forward || backward;
    }
    return false;
}

HBRUSH AddBrush(const BrushObject& brush) {
    auto object = std::make_unique<GdiObject>();
    object->kind = ObjectKind::Brush;
    object->brush = brush;
    return AddObject(std::move(object));
}

HBRUSH HatchBrush(int style, COLORREF colour) {
    if (style < HS_HORIZONTAL || style > HS_DIAGCROSS)
        return 0;
    BrushObject brush;
    brush.style = BS_HATCHED;
    brush.colour = colour;
    brush.hatch = style;
    // Row by row: i = 10 is x = 2, y = 1, which lies on no diagonal, while i = 9 is x = 1, y = 1
    // and is set for HS_FDIAGONAL.
    for (int i = 0; i < 64; ++i) brush.pattern[i] = HatchLine(style, i % 8, i / 8) ? 1 : 0;
    return AddBrush(brush);
}

HBRUSH PatternBrush(HBITMAP hbmp, const char* function) {
    GdiObject* object = FindObject(hbmp, ObjectKind::Bitmap, function);
    if (!object)
        return 0;
    // Must come before the pixels are read below; otherwise the brush would be made from the
    // bitmap without a mask the program has already drawn.
    TheGdi().BeforeBitmapUse(hbmp);
    const BitmapObject& bitmap = object->bitmap;
    BrushObject brush;
    brush.style = BS_PATTERN;
    // The pattern values are copied as the bitmap stores them, so the brush has to remember
    // whether they are monochrome bits or colours.
    brush.monoPattern = bitmap.mono;
    // The pattern is the bitmap's top-left 8 x 8 pixels, repeated where it is smaller.
    for (int i = 0; i < 64; ++i) {
        // The remainder wraps small bitmaps: at a width of 5, pattern column 6 takes bitmap column
        // 1.
        int x = (i % 8) % bitmap.width, y = (i / 8) % bitmap.height;
        brush.pattern[i] = bitmap.pixels[static_cast<std::size_t>(y) * bitmap.width + x];
    }
    return AddBrush(brush);
}

template <class T>
int CopyOut(const T& value, int cbBuffer, void* buffer) {
    // A null buffer asks for the size needed, and cbBuffer is then ignored.
    if (!buffer)
        return static_cast<int>(sizeof value);
    // Copies no more than the value holds or the buffer takes, so a short buffer gets the leading
    // bytes only; a negative size counts as 0.
    int n = std::min<int>(std::max(cbBuffer, 0), sizeof value);
    std::memcpy(buffer, &value, n);
    return n;
}

}  // namespace

}  // namespace w16::gdi

using namespace w16::gdi;

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ hgdiobj) {
    DeviceContext* dc = FindDc(hdc, "SelectObject");
    if (!dc)
        return 0;
    GdiObject* object = FindObject(hgdiobj, "SelectObject");
    if (!object)
        return 0;
    switch (object->kind) {
        case ObjectKind::Pen:
            return Reselect(hdc, dc->state.pen, hgdiobj);
        case ObjectKind::Brush:
            return Reselect(hdc, dc->state.brush, hgdiobj);
        case ObjectKind::Font:
            return Reselect(hdc, dc->state.font, hgdiobj);
        case ObjectKind::Bitmap:
            // Only memory contexts draw on a selected bitmap.
            if (dc->kind != DcKind::Memory) {
                Report("SelectObject: a bitmap can be selected only into a memory context");
                return 0;
            }
            // Selecting a bitmap again into the context that already holds it is allowed. Stock
            // bitmaps are exempt because fresh memory contexts share the same 1 x 1 one.
            if (!object->stock && object->selections > 0 && object->bitmap.selectedInto != hdc) {
                Report("SelectObject: the bitmap is selected into another context");
                return 0;
            }
            return Reselect(hdc, dc->state.bitmap, hgdiobj);
        case ObjectKind::Palette:
            Report("SelectObject: palettes are selected with SelectPalette");
            return 0;
    }
    return 0;
}

BOOL WINAPI DeleteObject(HGDIOBJ hgdiobj) {
    GdiObject* object = FindObject(hgdiobj, "DeleteObject");
    if (!object)
        return FALSE;
    if (object->stock)
        return FALSE;
    // A context still refers to the object by handle, so it stays alive until another is selected
    // in its place.
    if (object->selections > 0) {
        Report("DeleteObject: the object is selected into a device context");
        return FALSE;
    }
    // Has to run before Remove, while the handle still finds the bitmap and its pixels.
    if (object->kind == ObjectKind::Bitmap)
        TheGdi().BeforeBitmapUse(hgdiobj);
    // Takes the object out of the table and owns it from here, so the pixel buffer can be moved to
    // the pixel store before the rest is freed on return.
    auto removed = TheGdi().objects().Remove(hgdiobj);
    if (removed->kind == ObjectKind::Bitmap)
        TheGdi().pixels().Give(std::move(removed->bitmap.pixels));
    return TRUE;
}

HGDIOBJ WINAPI GetStockObject(int fnObject) {
    return TheGdi().stock(fnObject);
}

int WINAPI GetObject(HGDIOBJ hgdiobj, int cbBuffer, void FAR* lpvObject) {
    GdiObject* object = FindObject(hgdiobj, "GetObject");
    if (!object)
        return 0;
    switch (object->kind) {
        case ObjectKind::Pen: {
            const PenObject& pen = object->pen;
            // CreatePen stores a width of at least 1, so a pen made with width 0 is reported as 1.
            LOGPEN log{pen.style, POINT{static_cast<int16_t>(pen.width), 0}, pen.colour};
            return CopyOut(log, cbBuffer, lpvObject);
        }
        case ObjectKind::Brush: {
            const BrushObject& brush = object->brush;
            LOGBRUSH log{brush.style, brush.colour, static_cast<int16_t>(brush.hatch)};
            return CopyOut(log, cbBuffer, lpvObject);
        }
        case ObjectKind::Bitmap: {
            const BitmapObject& bitmap = object->bitmap;
            // The width in bytes of the 16-bit system's rows: words for monochrome rows.
            int widthBytes = bitmap.mono ? (bitmap.width + 15) / 16 * 2 : bitmap.width * 4;
            // A monochrome bitmap 17 pixels wide reports (17 + 15) / 16 * 2 = 4 bytes per row; a
            // colour one 10 wide reports 40.
            BITMAP log{0,
                       static_cast<int16_t>(bitmap.width),
                       static_cast<int16_t>(bitmap.height),
                       static_cast<int16_t>(widthBytes),
                       1,
                       static_cast<BYTE>(bitmap.mono ? 1 : 32),
                       nullptr};
            return CopyOut(log, cbBuffer, lpvObject);
        }
        case ObjectKind::Palette: {
            // A palette yields just its entry count, as a two-byte WORD; the colours are read with
            // GetPaletteEntries.
            WORD count = static_cast<WORD>(object->palette.entries.size());
            return CopyOut(count, cbBuffer, lpvObject);
        }
        case ObjectKind::Font:
            return object->font ? object->font->GetObjectData(cbBuffer, lpvObject) : 0;
    }
    return 0;
}

BOOL WINAPI UnrealizeObject(HGDIOBJ hgdiobj) {
    GdiObject* object = FindObject(hgdiobj, "UnrealizeObject");
    if (!object)
        return FALSE;
    // A true-colour screen keeps no realization of a palette and no brush origin to reset.
    return object->kind == ObjectKind::Palette || object->kind == ObjectKind::Brush;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF clrref) {
    // The style is left at BrushObject's default, so that default must stay BS_SOLID.
    BrushObject brush;
    brush.colour = clrref;
    return AddBrush(brush);
}

HBRUSH WINAPI CreatePatternBrush(HBITMAP hbmp) {
    return PatternBrush(hbmp, "CreatePatternBrush");
}

HBRUSH WINAPI CreateHatchBrush(int fnStyle, COLORREF clrref) {
    return HatchBrush(fnStyle, clrref);
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH FAR* lplb) {
    if (!lplb)
        return 0;
    switch (lplb->lbStyle) {
        case BS_SOLID:
            return CreateSolidBrush(lplb->lbColor);
        case BS_NULL: {
            BrushObject brush;
            brush.style = BS_NULL;
            return AddBrush(brush);
        }
        case BS_HATCHED:
            return HatchBrush(lplb->lbHatch, lplb->lbColor);
        case BS_PATTERN:
            // For this style lbHatch carries the bitmap's handle; the function name is passed
            // along so that a bad handle is reported against the call the program made.
            return PatternBrush(static_cast<HBITMAP>(lplb->lbHatch), "CreateBrushIndirect");
    }
    return 0;
}

HPEN WINAPI CreatePen(int fnPenStyle, int nWidth, COLORREF clrref) {
    // The upper limit lets GetObject return the width in LOGPEN's 16-bit field unchanged.
    if (fnPenStyle < PS_SOLID || fnPenStyle > PS_INSIDEFRAME || nWidth < 0 || nWidth > 32767) {
        return 0;
    }
    auto object = std::make_unique<GdiObject>();
    object->kind = ObjectKind::Pen;
    object->pen.style = static_cast<UINT>(fnPenStyle);
    // Width 0 asks for the thinnest pen and is stored as one pixel.
    object->pen.width = std::max(nWidth, 1);
    object->pen.colour = clrref;
    return AddObject(std::move(object));
}

HPEN WINAPI CreatePenIndirect(const LOGPEN FAR* lplgpn) {
    if (!lplgpn)
        return 0;
    // CreatePen checks the style and width, so a record with a bad value gives 0 here too.
    return CreatePen(static_cast<int>(lplgpn->lopnStyle), lplgpn->lopnWidth.x, lplgpn->lopnColor);
}
