// Mapping logical fonts to bitmap strikes, fontconfig outlines or the box font.
#include "gdi/font_engine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_WINFONTS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "kernel/ansi.h"

namespace w16::gdi {
namespace {

// The resolution the screen claims and the bitmap strikes must be made for.
constexpr int kScreenDpi = 96;
// The character height of the 8-point default, in pixels at 96 dpi.
constexpr int kDefaultCharHeight = 11;
// Pixel sizes beyond this are drawn at this size: no screen text is taller.
constexpr int kLargestPixels = 255;
// Realized fonts kept for reuse beyond those in use.
constexpr std::size_t kCachedFonts = 64;

using kernel::EqualNoCase;

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(kernel::AnsiToLower(static_cast<BYTE>(c)));
    return text;
}

// The face name of a logical font, which need not be terminated within its field.
std::string FaceField(const LOGFONT& request) {
    const char* name = request.lfFaceName;
    return std::string(name, strnlen(name, LF_FACESIZE));
}

bool WantsBold(const LOGFONT& request) {
    return request.lfWeight >= FW_SEMIBOLD;
}

bool IsFixedPitchRequest(const LOGFONT& request) {
    int family = request.lfPitchAndFamily & 0xF0;
    return (request.lfPitchAndFamily & 0x03) == FIXED_PITCH || family == FF_MODERN;
}

// The generic fontconfig family that stands in for a face of this family.
const char* GenericFamily(const LOGFONT& request) {
    if (IsFixedPitchRequest(request))
        return "monospace";
    if ((request.lfPitchAndFamily & 0xF0) == FF_ROMAN)
        return "serif";
    return "sans-serif";
}

// The pixel height the request asks for, clamped to what a screen can show.
int RequestedPixels(const LOGFONT& request) {
    int height = request.lfHeight == 0 ? kDefaultCharHeight : std::abs(int{request.lfHeight});
    return std::clamp(height, 1, kLargestPixels);
}

bool IsFontFile(const std::filesystem::path& path) {
    std::string extension = Lower(path.extension().string());
    return extension == ".fon" || extension == ".fnt";
}

}  // namespace

FontEngine::FontEngine(FontSources sources) : sources_(std::move(sources)) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0)
        library_.reset(library, FT_Done_FreeType);
}

FontEngine::~FontEngine() {
    if (fontconfig_)
        FcConfigDestroy(fontconfig_);
}

std::string FontEngine::MatchedFamily(const LOGFONT& request) {
    // The substitutions Windows 3.1 made for the faces of earlier versions.
    static const std::pair<const char*, const char*> kSubstitutes[] = {
        {"Helv", "MS Sans Serif"},
        {"Tms Rmn", "MS Serif"},
    };
    std::string face = FaceField(request);
    for (const auto& [old, current] : kSubstitutes) {
        if (EqualNoCase(face, old))
            return current;
    }
    if (!face.empty())
        return face;
    // No name: the family and pitch choose, and with neither given the system font.
    if (IsFixedPitchRequest(request))
        return "Courier";
    switch (request.lfPitchAndFamily & 0xF0) {
        case FF_SWISS:
            return "MS Sans Serif";
        case FF_ROMAN:
            return "MS Serif";
        default:
            return "System";
    }
}

std::shared_ptr<Font> FontEngine::Realize(const LOGFONT& request) {
    Key key{Lower(MatchedFamily(request)), request.lfHeight,         WantsBold(request),
            request.lfItalic != 0,         request.lfUnderline != 0, request.lfStrikeOut != 0,
            request.lfPitchAndFamily};
    auto found = cache_.find(key);
    if (found != cache_.end())
        return found->second;
    Trim();
    std::shared_ptr<Font> font = RealizeUncached(request);
    cache_.emplace(std::move(key), font);
    return font;
}

// Forgets cached fonts that nothing holds any more, once the cache has grown.
void FontEngine::Trim() {
    if (cache_.size() < kCachedFonts)
        return;
    std::erase_if(cache_, [](const auto& entry) { return entry.second.use_count() == 1; });
}

std::unique_ptr<Font> FontEngine::RealizeUncached(const LOGFONT& request) {
    std::string family = MatchedFamily(request);
    FontStyle style{WantsBold(request), request.lfUnderline != 0, request.lfStrikeOut != 0,
                    request.lfItalic != 0};
    if (!indexed_)
        IndexBitmapFonts();
    int height = request.lfHeight == 0 ? -kDefaultCharHeight : request.lfHeight;
    if (const Strike* strike = ChooseStrike(family, height, style.bold)) {
        FontStyle strikeStyle = style;
        strikeStyle.bold = style.bold && strike->weight < FW_SEMIBOLD;
        strikeStyle.italic = style.italic && !strike->italic;
        if (auto font = OpenStrike(*strike, strikeStyle))
            return font;
    }
    if (auto font = OpenOutline(family, request, style))
        return font;
    // The box font: a cell as tall as asked for, its character height in proportion.
    int pixels = RequestedPixels(request);
    int cell = request.lfHeight > 0 ? pixels : pixels * 13 / 11;
    return Font::Boxes(cell, FontStyle{false, style.underline, style.strikeOut});
}

void FontEngine::IndexBitmapFonts() {
    indexed_ = true;
    if (!library_)
        return;
    for (const auto& directory : sources_.bitmapDirectories) {
        std::error_code error;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
            if (entry.is_regular_file(error) && IsFontFile(entry.path()))
                files.push_back(entry.path());
        }
        // Directory order is arbitrary; the file names fix which strike wins a tie.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            long faces = 1;
            for (long index = 0; index < faces; ++index) {
                FT_Face face = nullptr;
                if (FT_New_Face(library_.get(), file.c_str(), index, &face) != 0)
                    break;
                faces = face->num_faces;
                FT_WinFNT_HeaderRec header{};
                if (FT_Get_WinFNT_Header(face, &header) == 0 && face->num_fixed_sizes > 0 &&
                    header.charset == ANSI_CHARSET && header.vertical_resolution == kScreenDpi &&
                    face->family_name) {
                    strikes_.push_back(Strike{file.string(), index, face->family_name,
                                              header.pixel_height,
                                              header.pixel_height - header.internal_leading,
                                              header.weight, header.italic != 0});
                }
                FT_Done_Face(face);
            }
        }
    }
}

// The strike of a family for a height (negative: character height, positive: cell
// height): the tallest that is not taller than asked, else the shortest; a strike of the
// asked weight wins among equals. None when the family has no strike, or when its best
// is so much smaller than asked that an outline at the right size reads better.
const FontEngine::Strike* FontEngine::ChooseStrike(const std::string& family, int height,
                                                   bool bold) {
    bool byCell = height > 0;
    int wanted = std::min(std::abs(height), kLargestPixels);
    auto measure = [byCell](const Strike& strike) {
        return byCell ? strike.cellHeight : strike.charHeight;
    };
    auto better = [&](const Strike& candidate, const Strike& best) {
        int c = measure(candidate), b = measure(best);
        bool cFits = c <= wanted, bFits = b <= wanted;
        if (cFits != bFits)
            return cFits;
        if (c != b)
            return cFits ? c > b : c < b;
        return (candidate.weight >= FW_SEMIBOLD) == bold && (best.weight >= FW_SEMIBOLD) != bold;
    };
    const Strike* best = nullptr;
    for (const auto& strike : strikes_) {
        if (!EqualNoCase(strike.family, family))
            continue;
        if (!best || better(strike, *best))
            best = &strike;
    }
    // Bitmap strikes are not scaled up, as Windows 3.1 did by whole multiples: a size well
    // beyond the largest strike is drawn from an outline instead.
    if (best && measure(*best) * 5 < wanted * 4)
        return nullptr;
    return best;
}

std::unique_ptr<Font> FontEngine::OpenStrike(const Strike& strike, FontStyle style) {
    FT_Face face = nullptr;
    if (FT_New_Face(library_.get(), strike.path.c_str(), strike.faceIndex, &face) != 0)
        return nullptr;
    if (face->num_fixed_sizes < 1 || FT_Select_Size(face, 0) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    return Font::FromStrike(library_, face, style);
}

std::unique_ptr<Font> FontEngine::OpenOutline(const std::string& family, const LOGFONT& request,
                                              FontStyle style) {
    if (!library_ || !sources_.fontconfig)
        return nullptr;
    if (!fontconfigTried_) {
        fontconfigTried_ = true;
        fontconfig_ = FcInitLoadConfigAndFonts();
    }
    if (!fontconfig_)
        return nullptr;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(GenericFamily(request)));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcPatternAddInteger(pattern, FC_WEIGHT, style.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, request.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(fontconfig_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(fontconfig_, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    FT_Face face = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        if (FT_New_Face(library_.get(), reinterpret_cast<const char*>(file), index, &face) != 0) {
            face = nullptr;
        }
    }
    FcPatternDestroy(match);
    if (!face)
        return nullptr;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    // A cell height becomes the em that gives that cell, by the face's Windows extents.
    int pixels = RequestedPixels(request);
    int em = pixels;
    if (request.lfHeight > 0) {
        long extent = face->ascender - face->descender;
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (os2 && os2->version != 0xFFFF)
            extent = os2->usWinAscent + os2->usWinDescent;
        if (extent > 0)
            em = std::max<int>(1, static_cast<int>(pixels * face->units_per_EM / extent));
    }
    style.bold = style.bold && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    style.italic = style.italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    return Font::FromOutline(library_, face, em, style);
}

}  // namespace w16::gdi
