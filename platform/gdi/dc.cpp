// Device contexts: memory and window contexts, their targets, attributes and saved states,
// device capabilities, and the two primitives that text output builds on.
#include "gdi/dc.h"

#include <algorithm>
#include <utility>

#include "display/screen.h"
#include "gdi/gdi_state.h"
#include "kernel/services.h"

namespace w16::gdi {
namespace {

// Manages the records behind context handles and turns a context into a Target, the pixel block
// that drawing writes to. A context enters the table through AddDc and leaves through RemoveDc,
// and these, with SaveDC and RestoreDC, keep one hold on each object for each state that names it.
// Drawing calls TargetOf first, then PixelOf for the colour, then ForEachClipped, which cuts the
// work to the clip and marks screen changes. A Target borrows the context's clip list, so it must
// be taken afresh for each operation.
constexpr int kLogPixels = 96;

// Takes no holds on the stock objects; AddDc does that once the context has a handle. The bitmap
// stays 0, which suits a window context, and CreateCompatibleDC fills it in for a memory one.
DcState DefaultState() {
    Gdi& gdi = TheGdi();
    DcState state;
    state.pen = gdi.stock(BLACK_PEN);
    state.brush = gdi.stock(WHITE_BRUSH);
    state.font = gdi.stock(SYSTEM_FONT);
    state.palette = gdi.stock(DEFAULT_PALETTE);
    return state;
}

// The list must match the one in ReleaseState: a handle retained here but not released there would
// stay held after its context is gone.
void RetainState(const DcState& state, HDC holder) {
    for (HGDIOBJ handle : {state.pen, state.brush, state.font, state.bitmap, state.palette}) {
        Retain(handle, holder);
    }
}

void ReleaseState(const DcState& state) {
    for (HGDIOBJ handle : {state.pen, state.brush, state.font, state.bitmap, state.palette}) {
        Release(handle);
    }
}

// The visible rectangles of a window, cut to the screen; empty pieces dropped.
ClipRects CutToScreen(const ClipRects& clip) {
    const display::Screen& screen = TheGdi().screen();
    ClipRects cut;
    for (const RECT& r : clip) {
        // On a 640 x 480 screen, {-10, 20, 700, 100} becomes {0, 20, 640, 100}. A rectangle wholly
        // to the right ends up with left >= right and is dropped below.
        RECT piece{std::max<int16_t>(r.left, 0), std::max<int16_t>(r.top, 0),
                   std::min<int16_t>(r.right, static_cast<int16_t>(screen.width())),
                   std::min<int16_t>(r.bottom, static_cast<int16_t>(screen.height()))};
        if (piece.left < piece.right && piece.top < piece.bottom)
            cut.push_back(piece);
    }
    return cut;
}

HDC AddDc(std::unique_ptr<DeviceContext> dc) {
    // Copied before the move, since dc is empty afterwards. Holds are taken only when the table
    // gave a handle, so a failed add leaves none behind.
    DcState state = dc->state;
    HDC hdc = TheGdi().dcs().Add(std::move(dc));
    if (hdc)
        RetainState(state, hdc);
    return hdc;
}

// The handle must be live, as the removed record is used unchecked; both callers look it up first.
// Saved states carry holds of their own, so each is released as well.
void RemoveDc(HDC hdc) {
    auto dc = TheGdi().dcs().Remove(hdc);
    ReleaseState(dc->state);
    for (const DcState& saved : dc->saved) ReleaseState(saved);
}

}  // namespace

DeviceContext* FindDc(HDC hdc) {
    return TheGdi().dcs().Find(hdc);
}

DeviceContext* FindDc(HDC hdc, const char* function) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc)
        kernel::ReportInvalidHandle(function, hdc);
    return dc;
}

namespace {

RECT ScreenRectOf(const Box& box) {
    // Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would give -25536 and
    // turn the rectangle inside out.
    auto held = [](int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
    return RECT{held(box.left), held(box.top), held(box.right), held(box.bottom)};
}

}  // namespace

void Target::Changed(const Box& box) const {
    if (screen)
        screen->MarkDirty(ScreenRectOf(box));
}

void Target::Reading(const Box& box) const {
    if (screen)
        screen->BeforeRead(ScreenRectOf(box));
}

bool TargetOf(DeviceContext& dc, Target& target) {
    if (dc.kind == DcKind::Window) {
        display::Screen& screen = TheGdi().screen();
        target.bits = screen.Pixels().data();
        target.stride = screen.width();
        target.width = screen.width();
        target.height = screen.height();
        target.mono = false;
        target.origin = dc.origin;
        // A span over dc.clip, not a copy: replacing the context's clip, as UpdateWindowDC does,
        // leaves an earlier Target stale.
        target.clip = dc.clip;
        target.screen = &screen;
        return true;
    }
    GdiObject* object = FindObject(dc.state.bitmap, ObjectKind::Bitmap);
    if (!object)
        return false;
    // Runs before the pixel pointer and the size are taken, so that the target describes the
    // bitmap as this call leaves it.
    TheGdi().BeforeBitmapUse(dc.state.bitmap);
    BitmapObject& bitmap = object->bitmap;
    target.bits = bitmap.pixels.data();
    target.stride = bitmap.width;
    target.width = bitmap.width;
    target.height = bitmap.height;
    target.mono = bitmap.mono;
    target.origin = POINT{0, 0};
    // Rebuilt on each call, because another bitmap of another size may have been selected since
    // the last one.
    dc.clip.assign(
        1, RECT{0, 0, static_cast<int16_t>(bitmap.width), static_cast<int16_t>(bitmap.height)});
    target.clip = dc.clip;
    target.screen = nullptr;
    return true;
}

uint32_t PixelOf(const DeviceContext& dc, COLORREF colour, bool mono) {
    if ((colour >> 24) == 0x01) {
        // PALETTEINDEX: the entry of the context's palette (the first for one past its end).
        const GdiObject* palette = FindObject(dc.state.palette, ObjectKind::Palette);
        WORD index = LOWORD(colour);
        // Black stands when the context has no live palette or an empty one.
        colour = 0;
        if (palette && !palette->palette.entries.empty()) {
            const auto& entries = palette->palette.entries;
            const PALETTEENTRY& e = entries[index < entries.size() ? index : 0];
            colour = RGB(e.peRed, e.peGreen, e.peBlue);
        }
    }
    uint32_t r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    // Grey (128, 128, 128) sums to 384 and turns white, (127, 128, 128) sums to 383 and turns
    // black; pure red, at 255, is black too.
    if (mono)
        return r + g + b >= 384 ? 0xFFFFFF : 0;
    // A COLORREF has red in its low byte, a pixel has it in bits 16 to 23, so red 0x0000FF becomes
    // 0xFF0000. A high byte other than 0x01 is ignored.
    return (r << 16) | (g << 8) | b;
}

COLORREF ColourOf(uint32_t pixel) {
    // Relies on RGB keeping only the low byte of each argument: pixel 0x123456 gives red 0x12,
    // green 0x34, blue 0x56.
    return RGB(pixel >> 16, pixel >> 8, pixel);
}

void FillDeviceRect(DeviceContext& dc, const RECT& rect, COLORREF colour) {
    Target target;
    if (!TargetOf(dc, target))
        return;
    uint32_t pixel = PixelOf(dc, colour, target.mono);
    // An empty or inverted rectangle gives only empty pieces, so nothing is drawn or marked.
    ForEachClipped(target, DeviceBox(target, rect.left, rect.top, rect.right, rect.bottom),
                   [&](const Box& piece) {
                       for (int y = piece.top; y < piece.bottom; ++y) {
                           std::fill(target.Row(y) + piece.left, target.Row(y) + piece.right,
                                     pixel);
                       }
                   });
}

void DrawDeviceMask(DeviceContext& dc, POINT at, int width, int height,
                    std::span<const uint8_t> mask, COLORREF colour) {
    // The signs are tested first, since a negative size cast to size_t would become huge. A mask
    // too short for its size draws nothing at all.
    if (width <= 0 || height <= 0 ||
        mask.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return;
    }
    Target target;
    if (!TargetOf(dc, target))
        return;
    uint32_t pixel = PixelOf(dc, colour, target.mono);
    Box box = DeviceBox(target, at.x, at.y, at.x + width, at.y + height);
    ForEachClipped(target, box, [&](const Box& piece) {
        for (int y = piece.top; y < piece.bottom; ++y) {
            // Offset so that block x indexes the mask directly, even when clipping cut the left or
            // top. With box.left 10, box.top 5 and width 8, the pixel (12, 6) reads byte 8 - 10 +
            // 12 = 10: row 1, column 2.
            const uint8_t* coverage =
                mask.data() + static_cast<std::size_t>(y - box.top) * width - box.left;
            uint32_t* row = target.Row(y);
            for (int x = piece.left; x < piece.right; ++x) {
                if (coverage[x])
                    row[x] = pixel;
            }
        }
    });
}

HDC CreateWindowDC(POINT origin, ClipRects clip) {
    auto dc = std::make_unique<DeviceContext>();
    dc->kind = DcKind::Window;
    dc->state = DefaultState();
    dc->origin = origin;
    dc->clip = CutToScreen(clip);
    return AddDc(std::move(dc));
}

// Moves a live window context in place: its handle, attributes and saved states stay as they are.
bool UpdateWindowDC(HDC hdc, POINT origin, ClipRects clip) {
    DeviceContext* dc = FindDc(hdc);
    if (!dc || dc->kind != DcKind::Window)
        return false;
    dc->origin = origin;
    dc->clip = CutToScreen(clip);
    return true;
}

bool DestroyWindowDC(HDC hdc) {
    if (!IsWindowDC(hdc))
        return false;
    RemoveDc(hdc);
    return true;
}

bool IsWindowDC(HDC hdc) {
    // The lookup without a report, so asking about a dead handle is no misuse.
    DeviceContext* dc = FindDc(hdc);
    return dc && dc->kind == DcKind::Window;
}

}  // namespace w16::gdi

using namespace w16::gdi;

HDC WINAPI CreateCompatibleDC(HDC hdc) {
    // A null handle is accepted. The given context is only checked, and the new one starts from
    // the defaults, not from its attributes.
    if (hdc && !FindDc(hdc, "CreateCompatibleDC"))
        return 0;
    auto dc = std::make_unique<DeviceContext>();
    dc->kind = DcKind::Memory;
    dc->state = DefaultState();
    // Without a bitmap TargetOf would fail, so a new memory context starts with the stock one.
    dc->state.bitmap = TheGdi().stockBitmap();
    return AddDc(std::move(dc));
}

BOOL WINAPI DeleteDC(HDC hdc) {
    DeviceContext* dc = FindDc(hdc, "DeleteDC");
    if (!dc)
        return FALSE;
    if (dc->kind == DcKind::Window) {
        w16::kernel::ReportMisuse(
            "DeleteDC: a window's device context is released with ReleaseDC or EndPaint");
        return FALSE;
    }
    RemoveDc(hdc);
    return TRUE;
}

int WINAPI SaveDC(HDC hdc) {
    DeviceContext* dc = FindDc(hdc, "SaveDC");
    if (!dc)
        return 0;
    dc->saved.push_back(dc->state);
    // The saved copy needs its own holds, so that an object later replaced in the context stays
    // held for RestoreDC. The result is the new depth, counted from 1, which leaves 0 for failure.
    RetainState(dc->state, hdc);
    return static_cast<int>(dc->saved.size());
}

BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC) {
    DeviceContext* dc = FindDc(hdc, "RestoreDC");
    if (!dc)
        return FALSE;
    int depth = static_cast<int>(dc->saved.size());
    // Negative values count back from the top: at depth 3, -1 is level 3 and -3 is level 1. Both 0
    // and -4 fall outside the range and change nothing.
    int level = nSavedDC < 0 ? depth + nSavedDC + 1 : nSavedDC;
    if (level < 1 || level > depth)
        return FALSE;
    // The states above the one restored are dropped; the restored one's holds pass to the
    // context, whose current holds end.
    ReleaseState(dc->state);
    dc->state = dc->saved[level - 1];
    // Level n sits at index n - 1, so this starts just above the restored one. At depth 3 and
    // level 2, saved[1] is restored, saved[2] is released and one state remains.
    for (int i = level; i < depth; ++i) ReleaseState(dc->saved[i]);
    dc->saved.resize(level - 1);
    return TRUE;
}

int WINAPI GetDeviceCaps(HDC hdc, int iCapability) {
    if (!FindDc(hdc, "GetDeviceCaps"))
        return 0;
    // Memory contexts report the display they are compatible with, as on the real system.
    const w16::display::Screen& screen = TheGdi().screen();
    switch (iCapability) {
        case DRIVERVERSION:
            return 0x030A;
        case TECHNOLOGY:
            return DT_RASDISPLAY;
        case HORZSIZE:
            // Millimetres at 25.4 to the inch, scaled by ten to stay in integers: 640 * 254 / 960
            // gives 169.
            return screen.width() * 254 / (kLogPixels * 10);
        case VERTSIZE:
            return screen.height() * 254 / (kLogPixels * 10);
        case HORZRES:
            return screen.width();
        case VERTRES:
            return screen.height();
        case BITSPIXEL:
            return 32;
        case PLANES:
            return 1;
        case NUMBRUSHES:
            return -1;
        case NUMPENS:
            return -1;
        case NUMFONTS:
            return 0;
        case NUMCOLORS:
            return -1;  // more colours than a table could list
        case RASTERCAPS:
            return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHDIB;
        case LOGPIXELSX:
            return kLogPixels;
        case LOGPIXELSY:
            return kLogPixels;
        case SIZEPALETTE:
            return 0;  // true colour: no hardware palette
        case NUMRESERVED:
            return 0;
        case COLORRES:
            return 24;
        default:
            return 0;
    }
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF clrref) {
    // Stored as given; PixelOf resolves a palette index when drawing, against the palette the
    // context has then.
    return ExchangeState(hdc, &DcState::textColour, clrref, CLR_INVALID, "SetTextColor");
}

COLORREF WINAPI GetTextColor(HDC hdc) {
    return ReadState(hdc, &DcState::textColour, CLR_INVALID, "GetTextColor");
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF clrref) {
    return ExchangeState(hdc, &DcState::bkColour, clrref, CLR_INVALID, "SetBkColor");
}

COLORREF WINAPI GetBkColor(HDC hdc) {
    return ReadState(hdc, &DcState::bkColour, CLR_INVALID, "GetBkColor");
}

int WINAPI SetBkMode(HDC hdc, int fnBkMode) {
    // Checked before the handle, so a bad mode returns 0 without an invalid-handle report.
    if (fnBkMode != TRANSPARENT && fnBkMode != OPAQUE)
        return 0;
    return ExchangeState(hdc, &DcState::bkMode, fnBkMode, 0, "SetBkMode");
}

int WINAPI GetBkMode(HDC hdc) {
    return ReadState(hdc, &DcState::bkMode, 0, "GetBkMode");
}
