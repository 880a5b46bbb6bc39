// Text output: GetTextExtent, TextOut and DrawText over the laid-out lines.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "gdi/dc.h"
#include "gdi/font.h"
#include "gdi/text_layout.h"

namespace w16::gdi {
namespace {

// The longest string a call draws or measures: the 16-bit system's counts were 16-bit.
constexpr std::size_t kLongestText = 0x7FFF;

std::string_view Bounded(const char* text, std::size_t count) {
    return std::string_view(text, std::min(count, kLongestText));
}

// A device box as a RECT, cut to `clip` when one is given; false when nothing is left.
bool ClipBox(int left, int top, int right, int bottom, const RECT* clip, RECT& out) {
    if (clip) {
        left = std::max<int>(left, clip->left);
        top = std::max<int>(top, clip->top);
        right = std::min<int>(right, clip->right);
        bottom = std::min<int>(bottom, clip->bottom);
    }
    out = RECT{Clamp16(left), Clamp16(top), Clamp16(right), Clamp16(bottom)};
    return out.left < out.right && out.top < out.bottom;
}

// The device rectangle drawing may touch: the target's bounds, cut to `clip` when one is
// given; false when nothing is left.
bool DrawableArea(DeviceContext& dc, const RECT* clip, RECT& area) {
    Target target;
    if (!TargetOf(dc, target))
        return false;
    int left = -target.origin.x, top = -target.origin.y;
    return ClipBox(left, top, left + target.width, top + target.height, clip, area);
}

// The pixels of one laid-out line between the columns `from` and `to` (relative to the
// line's pen start): a cell-high coverage mask whose column 0 lies `left` pixels right of
// the pen start, covering only where there is ink.
struct LineMask {
    int left = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits;
};

LineMask RenderLine(Font& font, const TextLine& line, int from, int to) {
    const TEXTMETRIC& tm = font.metrics();
    // Glyphs may reach past the pen positions on either side.
    int inkLeft = 0, inkRight = line.width;
    for (const PlacedChar& placed : line.chars) {
        const Glyph& glyph = font.GlyphOf(placed.ch);
        if (glyph.width == 0)
            continue;
        inkLeft = std::min(inkLeft, placed.x + glyph.left);
        inkRight = std::max(inkRight, placed.x + glyph.left + glyph.width);
    }
    LineMask mask;
    mask.left = std::max(from, inkLeft);
    int right = std::min(to, inkRight);
    if (right <= mask.left)
        return mask;
    mask.width = right - mask.left;
    mask.height = tm.tmHeight;
    mask.bits.assign(static_cast<std::size_t>(mask.width) * mask.height, 0);
    auto out = [&](int x, int y) {
        return mask.bits.data() + static_cast<std::size_t>(y) * mask.width + (x - mask.left);
    };
    for (const PlacedChar& placed : line.chars) {
        const Glyph& glyph = font.GlyphOf(placed.ch);
        int gx = placed.x + glyph.left;
        int x0 = std::max(gx, mask.left), x1 = std::min(gx + glyph.width, right);
        for (int row = 0; row < glyph.height && x0 < x1; ++row) {
            int y = glyph.top + row;
            if (y < 0 || y >= mask.height)
                continue;
            const uint8_t* ink = glyph.ink.data() + static_cast<std::size_t>(row) * glyph.width;
            uint8_t* pixels = out(x0, y);
            for (int x = x0; x < x1; ++x) *pixels++ |= ink[x - gx];
        }
    }
    auto rule = [&](int y, int left, int end) {
        left = std::max(left, mask.left);
        end = std::min(end, right);
        if (y >= 0 && y < mask.height && left < end)
            std::fill(out(left, y), out(end, y), 1);
    };
    if (tm.tmUnderlined)
        rule(font.UnderlineRow(), 0, line.width);
    if (tm.tmStruckOut)
        rule(font.StrikeOutRow(), 0, line.width);
    for (const Span& span : line.mnemonics) rule(font.UnderlineRow(), span.left, span.right);
    return mask;
}

// Draws a line with its pen starting at device `at` (the top of the cell): the cell
// behind its extent in the background colour when the mode is OPAQUE, then its pixels in
// the text colour, all inside `clip` (device coordinates) when one is given.
void DrawLine(DeviceContext& dc, Font& font, const TextLine& line, POINT at, const RECT* clip) {
    RECT area;
    if (!DrawableArea(dc, clip, area))
        return;
    int height = font.metrics().tmHeight;
    RECT cell;
    if (dc.state.bkMode == OPAQUE &&
        ClipBox(at.x, at.y, at.x + line.width, at.y + height, &area, cell)) {
        FillDeviceRect(dc, cell, dc.state.bkColour);
    }
    int firstRow = std::max(0, area.top - at.y), endRow = std::min(height, area.bottom - at.y);
    if (firstRow >= endRow)
        return;
    LineMask mask = RenderLine(font, line, area.left - at.x, area.right - at.x);
    if (mask.width == 0)
        return;
    std::span<const uint8_t> rows(
        mask.bits.data() + static_cast<std::size_t>(firstRow) * mask.width,
        static_cast<std::size_t>(endRow - firstRow) * mask.width);
    DrawDeviceMask(dc, POINT{Clamp16(at.x + mask.left), Clamp16(at.y + firstRow)}, mask.width,
                   endRow - firstRow, rows, dc.state.textColour);
}

// A device extent as the logical extent it covers under the context's mapping.
POINT LogicalExtent(const DeviceContext& dc, int cx, int cy) {
    POINT origin = DeviceToLogical(dc, 0, 0);
    POINT corner = DeviceToLogical(dc, cx, cy);
    return POINT{Clamp16(corner.x - origin.x), Clamp16(corner.y - origin.y)};
}

}  // namespace
}  // namespace w16::gdi

using namespace w16::gdi;

DWORD WINAPI GetTextExtent(HDC hdc, LPCSTR lpszString, int cbString) {
    DeviceContext* dc = FindDc(hdc, "GetTextExtent");
    if (!dc || cbString < 0 || (!lpszString && cbString > 0))
        return 0;
    std::shared_ptr<Font> font = SelectedFont(*dc);
    int width = cbString ? font->Extent(Bounded(lpszString, cbString)) : 0;
    POINT extent = LogicalExtent(*dc, width, font->metrics().tmHeight);
    return MAKELONG(std::abs(extent.x), std::abs(extent.y));
}

BOOL WINAPI TextOut(HDC hdc, int nXStart, int nYStart, LPCSTR lpszString, int cbString) {
    DeviceContext* dc = FindDc(hdc, "TextOut");
    if (!dc || cbString < 0 || (!lpszString && cbString > 0))
        return FALSE;
    if (cbString == 0)
        return TRUE;
    std::shared_ptr<Font> font = SelectedFont(*dc);
    TextLine line = LayoutPlainLine(*font, Bounded(lpszString, cbString));
    DrawLine(*dc, *font, line, LogicalToDevice(*dc, nXStart, nYStart), nullptr);
    return TRUE;
}

// DrawText lays out and places in device pixels; the rectangle it is given and the one
// DT_CALCRECT gives back are logical. Without DT_NOCLIP nothing is drawn outside the
// rectangle. The result is the height of the text, in logical units.
int WINAPI DrawText(HDC hdc, LPCSTR lpsz, int cb, RECT FAR* lprc, UINT fuFormat) {
    DeviceContext* dc = FindDc(hdc, "DrawText");
    if (!dc || !lpsz || !lprc)
        return 0;
    // A negative count (the documented -1) means a string that ends with its zero byte.
    std::string_view text =
        Bounded(lpsz, cb < 0 ? std::strlen(lpsz) : static_cast<std::size_t>(cb));
    UINT flags = EffectiveFormat(fuFormat);
    if (text.empty()) {
        if (flags & DT_CALCRECT) {
            lprc->right = lprc->left;
            lprc->bottom = lprc->top;
        }
        return 0;
    }
    std::shared_ptr<Font> font = SelectedFont(*dc);
    const TEXTMETRIC& tm = font->metrics();
    RECT box = LogicalToDeviceRect(*dc, lprc->left, lprc->top, lprc->right, lprc->bottom);
    int boxWidth = box.right - box.left;
    std::vector<TextLine> lines = LayoutText(*font, text, fuFormat, boxWidth);
    int lineHeight = tm.tmHeight + ((flags & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    int height = static_cast<int>(lines.size()) * lineHeight;
    if (flags & DT_CALCRECT) {
        int widest = 0;
        for (const TextLine& line : lines) widest = std::max(widest, line.width);
        POINT extent = LogicalExtent(*dc, widest, height);
        lprc->right = Clamp16(lprc->left + extent.x);
        lprc->bottom = Clamp16(lprc->top + extent.y);
        return std::abs(extent.y);
    }
    int y = box.top;
    if (flags & DT_SINGLELINE) {
        if (flags & DT_VCENTER)
            y = box.top + (box.bottom - box.top - lineHeight) / 2;
        if (flags & DT_BOTTOM)
            y = box.bottom - lineHeight;
    }
    const RECT* clip = (flags & DT_NOCLIP) ? nullptr : &box;
    for (const TextLine& line : lines) {
        int x = box.left;
        if (flags & DT_CENTER)
            x = box.left + (boxWidth - line.width) / 2;
        if (flags & DT_RIGHT)
            x = box.right - line.width;
        DrawLine(*dc, *font, line, POINT{Clamp16(x), Clamp16(y)}, clip);
        y += lineHeight;
    }
    return std::abs(LogicalExtent(*dc, 0, height).y);
}
