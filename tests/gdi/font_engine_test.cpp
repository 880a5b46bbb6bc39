// The font mapper and realized fonts: which strike a request gets, the substitutions, the
// synthesized bold, and the fallbacks when font files are missing or broken.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "gdi/font_engine.h"
#include "support/test_system.h"

namespace {

using w16::gdi::Font;
using w16::gdi::FontEngine;
using w16::gdi::FontSource;
using w16::gdi::FontSources;

// Fields not set here stay zero from the initializer, so callers wanting italic set lfItalic
// themselves. A negative height asks for the character height without internal leading, a positive
// one for the whole cell. Copying at most LF_FACESIZE - 1 bytes leaves the last zero in place as
// terminator.
LOGFONT Request(const char* face, int height, int weight = FW_NORMAL, BYTE pitchAndFamily = 0) {
    LOGFONT lf{};
    lf.lfHeight = static_cast<int16_t>(height);
    lf.lfWeight = static_cast<int16_t>(weight);
    lf.lfPitchAndFamily = pitchAndFamily;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// Any non-zero byte counts as ink, and a glyph with an empty ink array has none.
bool HasInk(const w16::gdi::Glyph& glyph) {
    for (uint8_t pixel : glyph.ink) {
        if (pixel)
            return true;
    }
    return false;
}

TEST(FontEngine, MsSansSerifEightPointIsTheBitmapStrikeOfTheFile) {
    FontEngine engine;
    auto font = engine.Realize(Request("MS Sans Serif", -11));
    ASSERT_EQ(font->source(), FontSource::BitmapStrike);
    const TEXTMETRIC& tm = font->metrics();
    EXPECT_EQ(tm.tmHeight, 13);
    EXPECT_EQ(tm.tmAscent, 11);
    EXPECT_EQ(tm.tmDescent, 2);
    // The cell of 13 less this leading of 2 gives the 11 pixels that the height of -11 asked for.
    EXPECT_EQ(tm.tmInternalLeading, 2);
    EXPECT_EQ(tm.tmAveCharWidth, 5);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);
    EXPECT_EQ(font->faceName(), "MS Sans Serif");
    EXPECT_EQ(engine.Realize(Request("MS Sans Serif", -11)), font) << "realized fonts are shared";
}

TEST(FontEngine, HeightChoosesTheTallestStrikeNotTallerThanAsked) {
    struct Case {
        const char* face;
        int height;
        int cell;
    };
    // Negative heights are matched against the cell less its internal leading. So -12 still gets
    // the 13-pixel cell (11 without leading), since the 16-pixel cell is first reached at -13. A
    // height of 0 takes the face's default, and -6, smaller than the 13-pixel strike, gets that
    // strike instead of failing.
    const Case cases[] = {
        {"MS Sans Serif", -11, 13}, {"MS Sans Serif", 13, 13}, {"MS Sans Serif", -12, 13},
        {"MS Sans Serif", -13, 16}, {"MS Sans Serif", 16, 16}, {"MS Sans Serif", -16, 20},
        {"MS Sans Serif", 0, 13},   {"MS Sans Serif", -6, 13}, {"System", 0, 16},
        {"System", -13, 16},        {"Courier", 13, 13},
    };
    FontEngine engine;
    for (const Case& c : cases) {
        auto font = engine.Realize(Request(c.face, c.height));
        EXPECT_EQ(font->source(), FontSource::BitmapStrike) << c.face << " " << c.height;
        EXPECT_EQ(font->metrics().tmHeight, c.cell) << c.face << " " << c.height;
        EXPECT_EQ(font->faceName(), c.face);
    }
}

TEST(FontEngine, HelvAndUnnamedFacesMapAsWindows31Did) {
    struct Case {
        const char* face;
        BYTE pitchAndFamily;
        const char* drawnWith;
    };
    // The two spellings of Helv show that case is ignored. The last four rows differ only in
    // pitchAndFamily: either FIXED_PITCH or FF_MODERN alone is enough for Courier, and with no
    // hint at all the choice is System.
    const Case cases[] = {
        {"Helv", 0, "MS Sans Serif"},
        {"HELV", 0, "MS Sans Serif"},
        {"", FF_SWISS | VARIABLE_PITCH, "MS Sans Serif"},
        {"", 0, "System"},
        {"", FIXED_PITCH, "Courier"},
        {"", FF_MODERN, "Courier"},
    };
    FontEngine engine;
    for (const Case& c : cases) {
        auto font = engine.Realize(Request(c.face, -11, FW_NORMAL, c.pitchAndFamily));
        // Asking for the expected face by name gives a reference, so the height and the pixels are
        // compared as well as the reported name.
        auto direct = engine.Realize(Request(c.drawnWith, -11));
        EXPECT_EQ(font->faceName(), c.drawnWith) << "\"" << c.face << "\"";
        EXPECT_EQ(font->metrics().tmHeight, direct->metrics().tmHeight);
        EXPECT_EQ(font->GlyphOf('S').ink, direct->GlyphOf('S').ink);
    }
}

TEST(FontEngine, SystemFontIsTheBoldSixteenPixelStrike) {
    FontEngine engine;
    auto font = engine.Realize(Request("System", 16, FW_BOLD));
    ASSERT_EQ(font->source(), FontSource::BitmapStrike);
    EXPECT_EQ(font->metrics().tmHeight, 16);
    EXPECT_EQ(font->metrics().tmAscent, 13);
    EXPECT_EQ(font->metrics().tmAveCharWidth, 7);
    EXPECT_EQ(font->metrics().tmWeight, FW_BOLD);
    // The style flag tells whether bold has to be synthesized, while tmWeight reports how the font
    // looks, so the two differ here.
    EXPECT_FALSE(font->style().bold) << "the strike is bold already";
}

TEST(FontEngine, BoldOfARegularStrikeIsOneColumnWider) {
    FontEngine engine;
    auto regular = engine.Realize(Request("MS Sans Serif", -11));
    auto bold = engine.Realize(Request("MS Sans Serif", -11, FW_BOLD));
    EXPECT_EQ(bold->metrics().tmWeight, FW_BOLD);
    EXPECT_EQ(bold->metrics().tmAveCharWidth, regular->metrics().tmAveCharWidth + 1);
    for (char c : std::string("Set Password...")) {
        // Plain char may be signed, so the cast keeps codes above 0x7F from turning negative.
        BYTE ch = static_cast<BYTE>(c);
        EXPECT_EQ(bold->Advance(ch), regular->Advance(ch) + 1) << c;
    }
    // Every inked pixel of the regular 'l' is inked in the bold one, and so is its right
    // neighbour.
    const auto& thin = regular->GlyphOf('l');
    const auto& thick = bold->GlyphOf('l');
    // This has to stop the test on failure: the loop reads column x + 1 of the bold glyph, which
    // stays within the row only if that row is one wider. For a thin width of 3, x = 2 reads
    // column 3, the last of 4.
    ASSERT_EQ(thick.width, thin.width + 1);
    for (int y = 0; y < thin.height; ++y) {
        for (int x = 0; x < thin.width; ++x) {
            if (!thin.ink[y * thin.width + x])
                continue;
            EXPECT_TRUE(thick.ink[y * thick.width + x]);
            EXPECT_TRUE(thick.ink[y * thick.width + x + 1]);
        }
    }
}

TEST(FontEngine, ItalicOfAnUprightStrikeIsShearedToTheRight) {
    FontEngine engine;
    auto upright = engine.Realize(Request("MS Sans Serif", -11));
    LOGFONT lf = Request("MS Sans Serif", -11);
    lf.lfItalic = 1;
    auto italic = engine.Realize(lf);
    EXPECT_EQ(italic->metrics().tmItalic, 1);
    EXPECT_GT(italic->metrics().tmOverhang, 0);
    // Shearing leaves the advances alone; the slant shows up in tmOverhang, not in the text
    // extent.
    EXPECT_EQ(italic->Extent("Set Password..."), upright->Extent("Set Password..."));
    // The stem of an 'l' leans: its top row lies right of its bottom row.
    const auto& glyph = italic->GlyphOf('l');
    // Gives the leftmost inked column of a row, shifted by the glyph's left offset, or -1 for a
    // blank row.
    auto firstInk = [&glyph](int row) {
        for (int x = 0; x < glyph.width; ++x) {
            if (glyph.ink[row * glyph.width + x])
                return glyph.left + x;
        }
        return -1;
    };
    // The loops skip blank rows from both ends. In a glyph without ink top runs to the height,
    // past bottom, so the assertion after them fails before two blank rows can be compared.
    int top = 0, bottom = glyph.height - 1;
    while (top < glyph.height && firstInk(top) < 0) ++top;
    while (bottom > top && firstInk(bottom) < 0) --bottom;
    ASSERT_LT(top, bottom);
    EXPECT_GT(firstInk(top), firstInk(bottom));
}

TEST(FontEngine, EveryByteHasAGlyphInsideTheCell) {
    FontEngine engine;
    auto font = engine.Realize(Request("MS Sans Serif", -11));
    // The counter is an int because a BYTE would wrap from 255 to 0 and the loop would not end.
    for (int ch = 0; ch < 256; ++ch) {
        const auto& glyph = font->GlyphOf(static_cast<BYTE>(ch));
        EXPECT_GT(glyph.advance, 0) << ch;
        EXPECT_GE(glyph.top, 0) << ch;
        EXPECT_LE(glyph.top + glyph.height, font->metrics().tmHeight) << ch;
    }
    // A control code shows the default character.
    EXPECT_EQ(font->GlyphOf(0x01).ink, font->GlyphOf(font->metrics().tmDefaultChar).ink);
}

TEST(FontEngine, AFaceWithoutBitmapStrikeIsAnOutlineOfTheSamePixelSize) {
    struct Case {
        const char* face;
        FontSources sources;
    };
    // Both rows leave no strike to match, one through an unknown name and the other through an
    // empty file list. The second member being true allows outlines; with false the engine falls
    // back to boxes, as a later test shows.
    const Case cases[] = {
        {"No Such Face", FontSources{}},
        {"MS Sans Serif", FontSources{{}, true}},
    };
    for (const Case& c : cases) {
        FontEngine engine(c.sources);
        auto font = engine.Realize(Request(c.face, -11));
        ASSERT_EQ(font->source(), FontSource::Outline) << c.face;
        const TEXTMETRIC& tm = font->metrics();
        // The full cell height depends on the outline face chosen, so only the part without
        // internal leading is fixed.
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11) << c.face;
        EXPECT_FALSE(font->faceName().empty());
        EXPECT_TRUE(HasInk(font->GlyphOf('A')));
        EXPECT_FALSE(HasInk(font->GlyphOf(' ')));
        for (uint8_t pixel : font->GlyphOf('g').ink) EXPECT_LE(pixel, 1) << "no grey levels";
    }
}

TEST(FontEngine, SizesFarBeyondTheLargestStrikeUseAnOutline) {
    FontEngine engine;
    // Taking the tallest strike that fits would give a far smaller font here, so the outline takes
    // over.
    auto font = engine.Realize(Request("MS Sans Serif", -40));
    EXPECT_EQ(font->source(), FontSource::Outline);
    EXPECT_GE(font->metrics().tmHeight, 40);
    // Absurd sizes are held to what a screen could show.
    for (int height : {-32768, 32767}) {
        // These are the limits of the 16-bit lfHeight; -32768 has no positive counterpart in that
        // type.
        auto huge = engine.Realize(Request("MS Sans Serif", height));
        EXPECT_LE(huge->metrics().tmHeight, 400) << height;
        EXPECT_TRUE(HasInk(huge->GlyphOf('W'))) << height;
    }
}

TEST(FontEngine, OutlineTextIsMappedFromWindows1252) {
    // With no strike files the glyphs must come from an outline face, which makes the engine
    // translate each byte to a character.
    FontEngine engine(FontSources{{}, true});
    auto font = engine.Realize(Request("MS Sans Serif", -16));
    // 0x80 is the euro sign, 0x81 unassigned (the face's missing-glyph box).
    EXPECT_NE(font->GlyphOf(0x80).ink, font->GlyphOf(0x81).ink);
}

TEST(FontEngine, WithNoFontAtAllBoxesStillShowTheText) {
    FontEngine engine(FontSources{{}, false});
    auto font = engine.Realize(Request("MS Sans Serif", -11, FW_NORMAL));
    ASSERT_EQ(font->source(), FontSource::Boxes);
    // Boxes keep the cell height of the real strike for the same request.
    EXPECT_EQ(font->metrics().tmHeight, 13);
    EXPECT_TRUE(HasInk(font->GlyphOf('A')));
    EXPECT_FALSE(HasInk(font->GlyphOf(' ')));
    // Each box advances by the average width, so three characters take exactly three of them.
    EXPECT_EQ(font->Extent("Set"), 3 * font->metrics().tmAveCharWidth);
}

TEST(FontEngine, BrokenFontFilesAreSkipped) {
    w16test::TempDir dir;
    std::ifstream original("/usr/share/wine/fonts/sserife.fon", std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
    // Each temporary stream closes at the end of its statement, so the files are complete on disk
    // before the engine looks at them.
    std::ofstream(dir.File("cut.fon"), std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    std::ofstream(dir.File("noise.fon"), std::ios::binary) << std::string(5000, '\x5A');
    std::ofstream(dir.File("empty.fnt"), std::ios::binary);
    // The list mixes a directory with a path that does not exist, and outlines are off so that
    // none can stand in for the damaged files.
    FontEngine engine(FontSources{{dir.path(), dir.File("missing")}, false});
    auto font = engine.Realize(Request("MS Sans Serif", -11));
    ASSERT_NE(font, nullptr);
    // Which source ends up serving the request is left open; it is enough that some of the text is
    // visible, as the space has no ink anyway.
    int inked = 0;
    for (char c : std::string("Set Password...")) inked += HasInk(font->GlyphOf(c)) ? 1 : 0;
    EXPECT_GT(inked, 0);
}

}  // namespace
