// The font mapper: which face and size a logical font is drawn with, and the cache of the
// fonts it has realized.
//
// The era's bitmap fonts come first: the ANSI strikes made for a 96-dpi screen found in
// the bitmap font directories, matched by face name after the substitutions Windows 3.1
// made ("Helv" is "MS Sans Serif"). A face with no such strike, or a size far beyond its
// largest strike, is drawn with the fontconfig match of its name (then of "sans-serif",
// "serif" or "monospace" by its family) at the same pixel size, without anti-aliasing.
// When neither can be read, the built-in box font stands in. Realize therefore always
// gives a font, and never fails for a missing or broken font file.
//
// Heights follow the logical font: a negative lfHeight is the character height (the cell
// without its internal leading), a positive one the cell height, 0 the 8-point default,
// all in pixels of the 96-dpi screen.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "gdi/font_face.h"

struct FT_LibraryRec_;
struct _FcConfig;

namespace w16::gdi {

// Where the mapper looks for fonts. Tests narrow it to show the fallbacks.
struct FontSources {
    std::vector<std::string> bitmapDirectories{"/usr/share/wine/fonts",
                                               "/usr/local/share/wine/fonts"};
    bool fontconfig = true;
};

class FontEngine {
  public:
    explicit FontEngine(FontSources sources = {});
    ~FontEngine();
    FontEngine(const FontEngine&) = delete;
    FontEngine& operator=(const FontEngine&) = delete;

    // The font a logical font is drawn with; never null.
    std::shared_ptr<Font> Realize(const LOGFONT& request);

    // The face name a request is matched under, after the substitutions.
    static std::string MatchedFamily(const LOGFONT& request);

  private:
    // One strike of a bitmap font file.
    struct Strike {
        std::string path;
        long faceIndex;
        std::string family;
        int cellHeight;
        int charHeight;
        int weight;
        bool italic;
    };
    // What realizing depends on: family, height, bold, italic, underline, strike-out,
    // pitch and family.
    using Key = std::tuple<std::string, int, bool, bool, bool, bool, int>;

    void IndexBitmapFonts();
    const Strike* ChooseStrike(const std::string& family, int height, bool bold);
    std::unique_ptr<Font> OpenStrike(const Strike& strike, FontStyle style);
    std::unique_ptr<Font> OpenOutline(const std::string& family, const LOGFONT& request,
                                      FontStyle style);
    std::unique_ptr<Font> RealizeUncached(const LOGFONT& request);
    void Trim();

    FontSources sources_;
    Font::Library library_;            // null when FreeType could not start
    _FcConfig* fontconfig_ = nullptr;  // loaded at the first outline lookup
    bool fontconfigTried_ = false;
    bool indexed_ = false;
    std::vector<Strike> strikes_;
    std::map<Key, std::shared_ptr<Font>> cache_;
};

}  // namespace w16::gdi
