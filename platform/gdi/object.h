// GDI objects inside the platform: pens, brushes, bitmaps, palettes and fonts.
//
// Every object lives in GDI's one object table behind a 16-bit handle of kind Gdi. An
// object counts the device contexts it is selected into; DeleteObject refuses it while
// that count is not 0, and refuses a stock object always. Bitmap pixels are 32-bit words
// in the screen's format (0x00RRGGBB); a monochrome bitmap holds only 0x000000 (a 0 bit)
// and 0xFFFFFF (a 1 bit), so that one raster engine serves both formats.
//
// Fonts belong to the text files of this folder: GDI keeps the handle, the selection count
// and the stock slots; the text code derives its own record from FontObject and hands it
// over with CreateFontObject (a stock font's with StockFontRecord, as GDI is made).
//
// The functions declared here are the object table's (object_table.cpp), below the device
// contexts; the API calls on objects (object.cpp) are above them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "wintypes.h"
#include "gdi/gdi.h"

namespace w16::gdi {

enum class ObjectKind { Pen, Brush, Bitmap, Palette, Font };

// The text code's record for a font; GDI only owns, counts and destroys it.
struct FontObject {
    virtual ~FontObject() = default;
    // What GetObject copies out for the font (a LOGFONT), at most cbBuffer bytes; the
    // number of bytes copied.
    virtual int GetObjectData(int cbBuffer, void* buffer) const { return 0; }
    // A short description for the list of live objects.
    virtual std::string Describe() const { return "font"; }
};

struct PenObject {
    UINT style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
};

struct BrushObject {
    UINT style = BS_SOLID;
    COLORREF colour = 0;
    int hatch = 0;
    // BS_PATTERN: the 8 x 8 pattern copied from the bitmap when the brush was made (the
    // bitmap may be deleted afterwards), and whether it was monochrome (then its 0 bits
    // take the text colour and its 1 bits the background colour of the context it draws
    // in). BS_HATCHED: the hatch as a monochrome pattern, 0 bits the hatch lines.
    bool monoPattern = false;
    uint32_t pattern[64] = {};
};

struct BitmapObject {
    int width = 0;
    int height = 0;
    bool mono = false;
    std::vector<uint32_t> pixels;  // width * height, row after row, top row first
    HDC selectedInto = 0;          // a bitmap is selected into at most one context
};

struct PaletteObject {
    std::vector<PALETTEENTRY> entries;
};

struct GdiObject {
    ObjectKind kind;
    bool stock = false;
    int selections = 0;  // device contexts (and saved states) holding it
    PenObject pen;
    BrushObject brush;
    BitmapObject bitmap;
    PaletteObject palette;
    std::unique_ptr<FontObject> font;
};

// The live object behind a handle when it is of the given kind; null otherwise. Neither
// reports: the API functions do, naming themselves.
GdiObject* FindObject(HGDIOBJ handle);
GdiObject* FindObject(HGDIOBJ handle, ObjectKind kind);

// Stores a new object; its handle, or 0 when the table is full.
HGDIOBJ AddObject(std::unique_ptr<GdiObject> object);
// The same as FindObject, reporting an invalid handle under the caller's name.
GdiObject* FindObject(HGDIOBJ handle, const char* function);
GdiObject* FindObject(HGDIOBJ handle, ObjectKind kind, const char* function);

// Counts one more holder of an object (a context it is selected into, or a saved state
// of one), and one fewer. A bitmap remembers the one context that holds it.
void Retain(HGDIOBJ handle, HDC holder);
void Release(HGDIOBJ handle);
// Puts a new object into one of a context's slots, holding it and letting go of the old
// one, which it returns.
HGDIOBJ Reselect(HDC holder, HGDIOBJ& slot, HGDIOBJ handle);

// Fonts, for the text code. CreateFontObject stores a font and returns its handle (0 when
// no handle is free); FindFontObject gives a font handle's record (null for any other
// handle). GDI makes the stock fonts with the records gdi::StockFontRecord gives.
HFONT CreateFontObject(std::unique_ptr<FontObject> font);
FontObject* FindFontObject(HFONT hfont);
// The handle of a stock object (the index GetStockObject takes), without a report.
HGDIOBJ StockObject(int index);

}  // namespace w16::gdi
