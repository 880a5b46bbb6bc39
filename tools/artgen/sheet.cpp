// Contact sheet of the frames, composed with AND and OR, written with libpng.
#include "tools/artgen/sheet.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace artgen {
namespace {

// Lays out two rows of labelled frames on one RGB canvas in memory and saves it as a PNG.
// WriteSheet sizes the canvas and fills it with the background, then draws each frame's label and
// composes its sprite below. Only the finished canvas goes to WritePng, which opens the file and
// has EncodePng write the rows. Drawing does not clip, so the grid arithmetic must keep every
// write inside the canvas.
constexpr int kGap = 8;
constexpr int kLabel = 16;
constexpr int kCell = kFrameSize + kGap;

struct Canvas {
    int width, height;
    std::vector<Rgb> pixels;
    Rgb& At(int x, int y) { return pixels[y * width + x]; }
};

// 3 x 5 glyphs of the label characters, one row of three bits per entry.
const char kGlyphChars[] = "LR0123456";
const std::uint8_t kGlyphs[][5] = {
    {4, 4, 4, 4, 7}, {6, 5, 6, 5, 5}, {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7},
    {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7},
};

void DrawLabel(Canvas& c, int x, int y, const std::string& text, Rgb ink) {
    for (char ch : text) {
        // The search has no end test, so text may hold only characters listed in kGlyphChars; more
        // than seven frames would need a glyph for '7'.
        int g = 0;
        while (kGlyphChars[g] != ch) ++g;
        for (int row = 0; row < 5; ++row) {
            for (int col = 0; col < 3; ++col) {
                // The highest of the three bits is the left column: 6 (binary 110) sets the left
                // and middle dots. Each dot becomes a 2 x 2 block, so a glyph covers 6 x 10
                // pixels.
                if (!(kGlyphs[g][row] & (4 >> col)))
                    continue;
                for (int k = 0; k < 4; ++k) c.At(x + col * 2 + k % 2, y + row * 2 + k / 2) = ink;
            }
        }
        x += 8;
    }
}

// The mask's black ANDs the background away; the image's colour is ORed on.
void Compose(Canvas& c, int left, int top, const Sprite& s) {
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            Rgb& d = c.At(left + x, top + y);
            if (s.Opaque(x, y))
                d = {};
            // The OR also runs where the sprite is not opaque, so the background survives there
            // only under a black palette entry: 0x60 with 0x0F becomes 0x6F.
            const Rgb& p = kPalette[s.Pixel(x, y)];
            d = {std::uint8_t(d.r | p.r), std::uint8_t(d.g | p.g), std::uint8_t(d.b | p.b)};
        }
    }
}

// libpng reports errors by a long jump back into this function; nothing here has a
// destructor that the jump would skip.
bool EncodePng(std::FILE* file, const Canvas& c) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // setjmp must come after both structs exist, since the jump buffer lives in png; neither
    // pointer changes afterwards, so both are still valid for the cleanup when an error jumps back
    // here.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, c.width, c.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < c.height; ++y) {
        png_write_row(png, reinterpret_cast<png_const_bytep>(&c.pixels[y * c.width]));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool WritePng(const std::filesystem::path& path, const Canvas& c, std::string& error) {
    static_assert(sizeof(Rgb) == 3, "rows are handed to libpng as packed RGB");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = path.string() + ": cannot open";
        return false;
    }
    bool ok = EncodePng(file, c);
    // fclose stands first so that the file is closed even when encoding failed; its result counts
    // because buffered bytes may only reach the disk here.
    ok = (std::fclose(file) == 0) && ok;
    if (!ok) {
        error = path.string() + ": cannot write";
        std::remove(path.c_str());
    }
    return ok;
}

}  // namespace

bool WriteSheet(const std::filesystem::path& path, const Frames& frames, Rgb background,
                std::string& error) {
    // Each cell carries its own gap to the right and below, so one extra kGap at the left and top
    // completes the margin.
    Canvas c{kGap + kFrameCount * kCell, kGap + 2 * (kLabel + kCell), {}};
    c.pixels.assign(c.width * c.height, background);
    bool dark = background.r + background.g + background.b < 3 * 0x60;
    Rgb ink = dark ? Rgb{0xFF, 0xFF, 0xFF} : Rgb{0, 0, 0};
    for (int row = 0; row < 2; ++row) {
        const auto& sprites = row == 0 ? frames.left : frames.right;
        for (int f = 0; f < kFrameCount; ++f) {
            int x = kGap + f * kCell, y = kGap + row * (kLabel + kCell);
            DrawLabel(c, x, y, (row == 0 ? 'L' : 'R') + std::to_string(f), ink);
            Compose(c, x, y + kLabel, sprites[f]);
        }
    }
    return WritePng(path, c, error);
}

}  // namespace artgen
