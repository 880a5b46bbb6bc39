// Realized fonts: metrics and mono glyph bitmaps of bitmap strikes, outline faces and boxes.
#include "gdi/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_WINFONTS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>

#include "kernel/ansi.h"

namespace w16::gdi {
namespace {

// Rounds a 26.6 fixed-point value up to whole pixels.
int CeilPixels(FT_Pos value) {
    return static_cast<int>((value + 63) >> 6);
}
int RoundPixels(FT_Pos value) {
    return static_cast<int>((value + 32) >> 6);
}

// Copies a rendered FreeType bitmap (mono, or grey thresholded at half) into a glyph.
void CopyInk(const FT_Bitmap& bitmap, Glyph& glyph) {
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.ink.assign(static_cast<std::size_t>(glyph.width) * glyph.height, 0);
    if (!bitmap.buffer) {
        glyph.width = glyph.height = 0;
        glyph.ink.clear();
        return;
    }
    int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
    for (int y = 0; y < glyph.height; ++y) {
        // A negative pitch means the rows run bottom-up in memory.
        int memoryRow = bitmap.pitch < 0 ? glyph.height - 1 - y : y;
        const unsigned char* row = bitmap.buffer + static_cast<std::size_t>(memoryRow) * pitch;
        for (int x = 0; x < glyph.width; ++x) {
            bool inked = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                             ? (row[x >> 3] & (0x80 >> (x & 7))) != 0
                             : row[x] >= 128;
            glyph.ink[static_cast<std::size_t>(y) * glyph.width + x] = inked ? 1 : 0;
        }
    }
}

}  // namespace

Font::Font(FontSource source, Library library, FT_FaceRec_* face, FontStyle style)
    : source_(source), library_(std::move(library)), face_(face), style_(style) {}

Font::~Font() {
    if (face_)
        FT_Done_Face(face_);
}

std::unique_ptr<Font> Font::FromStrike(Library library, FT_FaceRec_* face, FontStyle style) {
    std::unique_ptr<Font> font(new Font(FontSource::BitmapStrike, std::move(library), face, style));
    font->MeasureStrike();
    return font;
}

std::unique_ptr<Font> Font::FromOutline(Library library, FT_FaceRec_* face, int emPixels,
                                        FontStyle style) {
    std::unique_ptr<Font> font(new Font(FontSource::Outline, std::move(library), face, style));
    font->MeasureOutline(emPixels);
    return font;
}

std::unique_ptr<Font> Font::Boxes(int cellHeight, FontStyle style) {
    std::unique_ptr<Font> font(new Font(FontSource::Boxes, nullptr, nullptr, style));
    font->MeasureBoxes(cellHeight);
    return font;
}

void Font::MeasureStrike() {
    // A bitmap font file's one character map indexes glyphs by the byte itself.
    if (face_->num_charmaps > 0)
        FT_Set_Charmap(face_, face_->charmaps[0]);
    FT_WinFNT_HeaderRec header{};
    FT_Get_WinFNT_Header(face_, &header);
    TEXTMETRIC& tm = metrics_;
    tm.tmHeight = static_cast<int16_t>(header.pixel_height);
    tm.tmAscent = static_cast<int16_t>(header.ascent);
    tm.tmDescent = static_cast<int16_t>(header.pixel_height - header.ascent);
    tm.tmInternalLeading = static_cast<int16_t>(header.internal_leading);
    tm.tmExternalLeading = static_cast<int16_t>(header.external_leading);
    tm.tmAveCharWidth = static_cast<int16_t>(header.avg_width);
    tm.tmMaxCharWidth = static_cast<int16_t>(header.max_width);
    tm.tmWeight = static_cast<int16_t>(header.weight);
    tm.tmItalic = header.italic ? 1 : 0;
    tm.tmFirstChar = header.first_char;
    tm.tmLastChar = header.last_char;
    // The file keeps the default and break characters relative to its first character.
    tm.tmDefaultChar = static_cast<BYTE>(header.first_char + header.default_char);
    tm.tmBreakChar = static_cast<BYTE>(header.first_char + header.break_char);
    tm.tmPitchAndFamily = header.pitch_and_family;
    tm.tmCharSet = header.charset;
    tm.tmDigitizedAspectX = static_cast<int16_t>(header.horizontal_resolution);
    tm.tmDigitizedAspectY = static_cast<int16_t>(header.vertical_resolution);
    faceName_ = face_->family_name ? face_->family_name : "";
    FinishMetrics();
}

void Font::MeasureOutline(int emPixels) {
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(emPixels));
    TEXTMETRIC& tm = metrics_;
    const FT_Size_Metrics& size = face_->size->metrics;
    int ascent = CeilPixels(size.ascender);
    int descent = CeilPixels(-size.descender);
    int average = 0;
    int weight = (face_->style_flags & FT_STYLE_FLAG_BOLD) ? FW_BOLD : FW_NORMAL;
    // The cell is the face's Windows ascent and descent where it gives them, as the
    // system's own outline fonts measure it.
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && face_->units_per_EM > 0) {
        long upem = face_->units_per_EM;
        ascent = static_cast<int>((os2->usWinAscent * emPixels + upem - 1) / upem);
        descent = static_cast<int>((os2->usWinDescent * emPixels + upem - 1) / upem);
        average = static_cast<int>((os2->xAvgCharWidth * emPixels + upem / 2) / upem);
        if (os2->usWeightClass)
            weight = os2->usWeightClass;
    }
    tm.tmAscent = static_cast<int16_t>(ascent);
    tm.tmDescent = static_cast<int16_t>(descent);
    tm.tmHeight = static_cast<int16_t>(ascent + descent);
    tm.tmInternalLeading = static_cast<int16_t>(std::max(0, ascent + descent - emPixels));
    tm.tmWeight = static_cast<int16_t>(weight);
    tm.tmItalic = (face_->style_flags & FT_STYLE_FLAG_ITALIC) ? 1 : 0;
    tm.tmFirstChar = 0x1E;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    bool fixed = FT_IS_FIXED_WIDTH(face_);
    // In a TEXTMETRIC the low bit set means a variable pitch.
    tm.tmPitchAndFamily = fixed ? FF_MODERN : (FF_SWISS | 0x01);
    tm.tmCharSet = ANSI_CHARSET;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    faceName_ = face_->family_name ? face_->family_name : "";
    // Without the face's own average, the lower-case x stands for it.
    if (average <= 0)
        average = std::max(1, Render('x').advance);
    tm.tmAveCharWidth = static_cast<int16_t>(average);
    tm.tmMaxCharWidth = static_cast<int16_t>(std::max(CeilPixels(size.max_advance), 1));
    FinishMetrics();
}

void Font::MeasureBoxes(int cellHeight) {
    int height = std::clamp(cellHeight, 4, 255);
    TEXTMETRIC& tm = metrics_;
    tm.tmHeight = static_cast<int16_t>(height);
    tm.tmDescent = static_cast<int16_t>(std::max(1, height / 5));
    tm.tmAscent = static_cast<int16_t>(height - tm.tmDescent);
    tm.tmInternalLeading = static_cast<int16_t>(height / 6);
    tm.tmAveCharWidth = static_cast<int16_t>(std::max(3, (height - tm.tmInternalLeading) / 2));
    tm.tmMaxCharWidth = tm.tmAveCharWidth;
    tm.tmWeight = FW_NORMAL;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x20;
    tm.tmBreakChar = 0x20;
    tm.tmPitchAndFamily = FF_MODERN;
    tm.tmCharSet = ANSI_CHARSET;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    faceName_ = "System";
    FinishMetrics();
}

// The synthesized attributes, added to what the face gave.
void Font::FinishMetrics() {
    TEXTMETRIC& tm = metrics_;
    if (style_.bold) {
        // The extra column of an emboldened glyph is part of its advance, so strings
        // need no overhang.
        tm.tmWeight = FW_BOLD;
        tm.tmAveCharWidth = static_cast<int16_t>(tm.tmAveCharWidth + 1);
        tm.tmMaxCharWidth = static_cast<int16_t>(tm.tmMaxCharWidth + 1);
    }
    tm.tmUnderlined = style_.underline ? 1 : 0;
    tm.tmStruckOut = style_.strikeOut ? 1 : 0;
    // A sheared string reaches past its last advance by the slant of the top row.
    tm.tmOverhang = static_cast<int16_t>(style_.italic ? SlantAt(0) : 0);
    if (style_.italic)
        tm.tmItalic = 1;
}

const Glyph& Font::GlyphOf(BYTE ch) {
    auto& slot = glyphs_[ch];
    if (!slot) {
        Glyph glyph = face_ ? Render(ch) : RenderBox(ch);
        if (style_.bold)
            Embolden(glyph);
        if (style_.italic)
            Slant(glyph);
        slot = std::make_unique<Glyph>(std::move(glyph));
    }
    return *slot;
}

int Font::Extent(std::string_view text) {
    int width = 0;
    for (char c : text) width += Advance(static_cast<BYTE>(c));
    return width;
}

int Font::UnderlineRow() const {
    return std::min<int>(metrics_.tmHeight - 1, metrics_.tmAscent + 1);
}

int Font::StrikeOutRow() const {
    int body = metrics_.tmAscent - metrics_.tmInternalLeading;
    return std::max(0, metrics_.tmAscent - (body + 2) / 3);
}

Glyph Font::Render(BYTE ch) {
    FT_UInt index = 0;
    if (source_ == FontSource::BitmapStrike) {
        index = FT_Get_Char_Index(face_, ch);
        if (index == 0)
            index = FT_Get_Char_Index(face_, metrics_.tmDefaultChar);
    } else {
        char32_t code = kernel::AnsiToUnicode(ch);
        // Control codes have no picture in an outline face: its missing-glyph box shows.
        index = code >= 0x20 ? FT_Get_Char_Index(face_, code) : 0;
    }
    if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
        return RenderBox(ch);
    FT_GlyphSlot slot = face_->glyph;
    Glyph glyph;
    glyph.advance = RoundPixels(slot->advance.x);
    glyph.left = slot->bitmap_left;
    glyph.top = metrics_.tmAscent - slot->bitmap_top;
    CopyInk(slot->bitmap, glyph);
    return glyph;
}

// A hollow box as wide as the average character, standing on the baseline; a blank for
// the space, so that words stay apart.
Glyph Font::RenderBox(BYTE ch) const {
    Glyph glyph;
    int average = std::max<int>(3, metrics_.tmAveCharWidth);
    glyph.advance = average;
    if (ch == ' ')
        return glyph;
    glyph.width = average - 1;
    glyph.top = metrics_.tmInternalLeading;
    glyph.height = std::max(2, metrics_.tmAscent - metrics_.tmInternalLeading);
    glyph.ink.assign(static_cast<std::size_t>(glyph.width) * glyph.height, 0);
    for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
            bool edge = y == 0 || y == glyph.height - 1 || x == 0 || x == glyph.width - 1;
            glyph.ink[static_cast<std::size_t>(y) * glyph.width + x] = edge ? 1 : 0;
        }
    }
    return glyph;
}

// Bold from a lighter face: every inked pixel is inked once more one column to the right.
void Font::Embolden(Glyph& glyph) const {
    glyph.advance += 1;
    if (glyph.width == 0)
        return;
    int width = glyph.width + 1;
    std::vector<uint8_t> ink(static_cast<std::size_t>(width) * glyph.height, 0);
    for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
            if (!glyph.ink[static_cast<std::size_t>(y) * glyph.width + x])
                continue;
            ink[static_cast<std::size_t>(y) * width + x] = 1;
            ink[static_cast<std::size_t>(y) * width + x + 1] = 1;
        }
    }
    glyph.width = width;
    glyph.ink = std::move(ink);
}

// How far a row of the cell moves right when sheared: one column every three rows above
// the baseline.
int Font::SlantAt(int cellRow) const {
    return (metrics_.tmAscent - 1 - cellRow) / 3;
}

// Italic from an upright face: each row shifted by its slant, the advance kept.
void Font::Slant(Glyph& glyph) const {
    if (glyph.width == 0)
        return;
    int least = SlantAt(glyph.top + glyph.height - 1), most = SlantAt(glyph.top);
    int width = glyph.width + most - least;
    std::vector<uint8_t> ink(static_cast<std::size_t>(width) * glyph.height, 0);
    for (int y = 0; y < glyph.height; ++y) {
        int shift = SlantAt(glyph.top + y) - least;
        std::copy_n(glyph.ink.begin() + static_cast<std::ptrdiff_t>(y) * glyph.width, glyph.width,
                    ink.begin() + static_cast<std::ptrdiff_t>(y) * width + shift);
    }
    glyph.left += least;
    glyph.width = width;
    glyph.ink = std::move(ink);
}

}  // namespace w16::gdi
