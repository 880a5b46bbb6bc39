// A realized font: one face at one pixel size, with its metrics and its glyph bitmaps.
//
// A Font is what a logical font becomes when it is drawn with: a strike of a bitmap font
// file, an outline face rendered at a pixel size without anti-aliasing, or the built-in
// box font that stands in when no font file can be read at all. Characters are bytes of
// the ANSI character set (Windows-1252); every byte has a glyph, the font's default
// character standing in for those it lacks. Glyphs are rendered once and kept. The
// FreeType face a Font reads is its own, so Fonts of one file at different sizes never
// disturb each other, and it shares the FreeType library, which outlives every face.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gdi/gdi.h"

// FreeType's handles, declared here so that users of a Font need not see FreeType.
struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace w16::gdi {

// One character's picture. The ink box is placed relative to the pen: `left` columns to
// the right of the pen position and `top` rows below the top of the character cell.
struct Glyph {
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> ink;  // width * height, rows top to bottom, 1 where inked
};

// How a Font is rendered from its face.
enum class FontSource {
    BitmapStrike,  // a strike of a bitmap font file, already indexed by ANSI code
    Outline,       // a scalable face, codes mapped from Windows-1252 to Unicode
    Boxes,         // no face at all: hollow boxes, so text still shows
};

// What a Font synthesizes on top of its face.
struct FontStyle {
    bool bold = false;  // a face lighter than asked for is emboldened by one column
    bool underline = false;
    bool strikeOut = false;
    bool italic = false;  // an upright face is sheared
};

class Font {
  public:
    using Library = std::shared_ptr<FT_LibraryRec_>;
    // A strike of a bitmap font file; the face is taken over and its size already selected.
    static std::unique_ptr<Font> FromStrike(Library library, FT_FaceRec_* face, FontStyle style);
    // An outline face, rendered with an em of `emPixels`; the face is taken over.
    static std::unique_ptr<Font> FromOutline(Library library, FT_FaceRec_* face, int emPixels,
                                             FontStyle style);
    // The built-in box font with a cell `cellHeight` pixels high.
    static std::unique_ptr<Font> Boxes(int cellHeight, FontStyle style);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    FontSource source() const { return source_; }
    const TEXTMETRIC& metrics() const { return metrics_; }
    // The face name GetTextFace reports: the family actually drawn with.
    const std::string& faceName() const { return faceName_; }
    const FontStyle& style() const { return style_; }

    const Glyph& GlyphOf(BYTE ch);
    int Advance(BYTE ch) { return GlyphOf(ch).advance; }
    // The sum of the advances of the characters.
    int Extent(std::string_view text);

    // Rows of the cell where the underline and the strike-out line are drawn.
    int UnderlineRow() const;
    int StrikeOutRow() const;

  private:
    Font(FontSource source, Library library, FT_FaceRec_* face, FontStyle style);
    void MeasureStrike();
    void MeasureOutline(int emPixels);
    void MeasureBoxes(int cellHeight);
    void FinishMetrics();
    Glyph Render(BYTE ch);
    Glyph RenderBox(BYTE ch) const;
    void Embolden(Glyph& glyph) const;
    int SlantAt(int cellRow) const;
    void Slant(Glyph& glyph) const;

    FontSource source_;
    Library library_;
    FT_FaceRec_* face_;  // owned; null for the box font
    FontStyle style_;
    TEXTMETRIC metrics_{};
    std::string faceName_;
    std::array<std::unique_ptr<Glyph>, 256> glyphs_;
};

}  // namespace w16::gdi
