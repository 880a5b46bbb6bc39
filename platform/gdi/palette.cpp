// Logical palettes. The screen is true colour, so a palette never changes what a colour
// shows as: it holds entries for PALETTEINDEX colours and DIB_PAL_COLORS tables, and
// realizing it maps nothing.
#include <cstring>

#include "gdi/gdi_state.h"

using namespace w16::gdi;

namespace {

constexpr WORD kPaletteVersion = 0x300;
constexpr WORD kMaxEntries = 1024;

}  // namespace

HPALETTE WINAPI CreatePalette(const LOGPALETTE FAR* lplgpl) {
    if (!lplgpl || lplgpl->palVersion != kPaletteVersion || lplgpl->palNumEntries > kMaxEntries) {
        return 0;
    }
    auto object = std::make_unique<GdiObject>();
    object->kind = ObjectKind::Palette;
    object->palette.entries.assign(lplgpl->palPalEntry,
                                   lplgpl->palPalEntry + lplgpl->palNumEntries);
    return AddObject(std::move(object));
}

HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hpal, BOOL fPalBack) {
    DeviceContext* dc = FindDc(hdc, "SelectPalette");
    if (!dc || !FindObject(hpal, ObjectKind::Palette, "SelectPalette"))
        return 0;
    return Reselect(hdc, dc->state.palette, hpal);
}

UINT WINAPI RealizePalette(HDC hdc) {
    FindDc(hdc, "RealizePalette");
    return 0;  // no entry of the system palette changes on a true-colour screen
}

UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, PALETTEENTRY FAR* lppe) {
    GdiObject* object = FindObject(hpal, ObjectKind::Palette, "GetPaletteEntries");
    if (!object)
        return 0;
    const auto& entries = object->palette.entries;
    if (!lppe)
        return static_cast<UINT>(entries.size());
    if (iStart >= entries.size())
        return 0;
    UINT count = std::min<UINT>(cEntries, static_cast<UINT>(entries.size() - iStart));
    std::memcpy(lppe, entries.data() + iStart, count * sizeof *lppe);
    return count;
}
