// Making and tearing down GDI's state, and the list of what is still alive.
#include "gdi/gdi_state.h"

#include <cstdio>

#include "gdi/font.h"

namespace w16::gdi {
namespace {

// Builds the objects GDI starts with and lists what is still alive. Each helper fills one
// GdiObject of a single kind; the constructor passes the results through MakeStock, which marks
// them and moves them into the object table, and keeps the handles by stock index. ReportLive
// walks the same object table, skipping what MakeStock marked, and then the device context table.
std::unique_ptr<GdiObject> SolidBrush(COLORREF colour, UINT style = BS_SOLID) {
    auto object = std::make_unique<GdiObject>();
    object->kind = ObjectKind::Brush;
    object->brush.style = style;
    object->brush.colour = colour;
    return object;
}

std::unique_ptr<GdiObject> Pen(COLORREF colour, UINT style = PS_SOLID) {
    auto object = std::make_unique<GdiObject>();
    object->kind = ObjectKind::Pen;
    object->pen.style = style;
    object->pen.colour = colour;
    return object;
}

std::unique_ptr<GdiObject> StockFont(int index) {
    auto object = std::make_unique<GdiObject>();
    object->kind = ObjectKind::Font;
    object->font = StockFontRecord(index);
    return object;
}

// The twenty static colours of the system palette: what DEFAULT_PALETTE holds.
std::unique_ptr<GdiObject> DefaultPalette() {
    static constexpr DWORD kColours[20] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                           0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0,
                                           0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                           0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    auto object = std::make_unique<GdiObject>();
    object->kind = ObjectKind::Palette;
    for (DWORD rgb : kColours) {
        // An entry's position is its palette index, so the order of the table matters. 0xA6CAF0
        // becomes red 0xA6, green 0xCA, blue 0xF0, with flags 0.
        object->palette.entries.push_back(PALETTEENTRY{
            static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb), 0});
    }
    return object;
}

const char* KindName(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Pen:
            return "pen";
        case ObjectKind::Brush:
            return "brush";
        case ObjectKind::Bitmap:
            return "bitmap";
        case ObjectKind::Palette:
            return "palette";
        case ObjectKind::Font:
            return "font";
    }
    // Reached only by a value outside the enumerators, since the switch covers each of them.
    return "object";
}

// Every line is cut to fit the buffer, and returning it copies the text into a std::string before
// the buffer goes.
std::string Describe(WORD handle, const GdiObject& object) {
    char line[128];
    switch (object.kind) {
        case ObjectKind::Bitmap:
            std::snprintf(line, sizeof line, "GDI bitmap 0x%04X %dx%d %s", handle,
                          object.bitmap.width, object.bitmap.height,
                          object.bitmap.mono ? "monochrome" : "colour");
            return line;
        case ObjectKind::Font:
            // The temporary string from the record lives until the call ends, so its c_str() stays
            // valid while it is formatted.
            std::snprintf(line, sizeof line, "GDI font 0x%04X %s", handle,
                          object.font ? object.font->Describe().c_str() : "");
            return line;
        default:
            std::snprintf(line, sizeof line, "GDI %s 0x%04X", KindName(object.kind), handle);
            return line;
    }
}

}  // namespace

// The tables are members, so they exist before this body runs, as MakeStock needs. Slots of stock_
// not filled here stay 0, which stock() then returns.
Gdi::Gdi(display::Screen& screen) : screen_(screen), beforeBitmapUse_(DrawHeldMask) {
    stock_[WHITE_BRUSH] = MakeStock(SolidBrush(RGB(255, 255, 255)));
    stock_[LTGRAY_BRUSH] = MakeStock(SolidBrush(RGB(192, 192, 192)));
    stock_[GRAY_BRUSH] = MakeStock(SolidBrush(RGB(128, 128, 128)));
    stock_[DKGRAY_BRUSH] = MakeStock(SolidBrush(RGB(64, 64, 64)));
    stock_[BLACK_BRUSH] = MakeStock(SolidBrush(RGB(0, 0, 0)));
    stock_[NULL_BRUSH] = MakeStock(SolidBrush(0, BS_NULL));
    stock_[WHITE_PEN] = MakeStock(Pen(RGB(255, 255, 255)));
    stock_[BLACK_PEN] = MakeStock(Pen(RGB(0, 0, 0)));
    stock_[NULL_PEN] = MakeStock(Pen(0, PS_NULL));
    for (int font : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT,
                     DEVICE_DEFAULT_FONT, SYSTEM_FIXED_FONT}) {
        stock_[font] = MakeStock(StockFont(font));
    }
    stock_[DEFAULT_PALETTE] = MakeStock(DefaultPalette());
    auto bitmap = std::make_unique<GdiObject>();
    bitmap->kind = ObjectKind::Bitmap;
    bitmap->bitmap.width = 1;
    bitmap->bitmap.height = 1;
    bitmap->bitmap.mono = true;
    // One pixel for the 1 x 1 size; 0 is one of the two values a monochrome bitmap may hold.
    bitmap->bitmap.pixels.assign(1, 0);
    stockBitmap_ = MakeStock(std::move(bitmap));
}

Gdi::~Gdi() = default;

HGDIOBJ Gdi::MakeStock(std::unique_ptr<GdiObject> object) {
    // Set before the move, because the pointer is given up to the table on the next line.
    object->stock = true;
    return objects_.Add(std::move(object));
}

// Appends to the caller's lines without clearing them.
void Gdi::ReportLive(std::vector<std::string>& lines) const {
    objects_.ForEach([&](WORD handle, const GdiObject& object) {
        if (!object.stock)
            lines.push_back(Describe(handle, object));
    });
    // Contexts carry no stock mark here, so every one in the table is listed.
    dcs_.ForEach([&](WORD handle, const DeviceContext& dc) {
        char line[64];
        std::snprintf(line, sizeof line, "GDI %s device context 0x%04X",
                      dc.kind == DcKind::Memory ? "memory" : "window", handle);
        lines.push_back(line);
    });
}

}  // namespace w16::gdi
