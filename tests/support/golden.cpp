// Comparing pictures in tests, and writing them as PNG files for people.
#include "golden.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "display/display.h"
#include "display/screen.h"
#include "gdi/font_engine.h"

namespace w16test {
namespace {

// The bitmap fonts the golden pictures are drawn with: "MS Sans Serif" and "System", from
// fonts-wine 8.0 in Debian 12.
constexpr const char* kPinnedFonts[] = {"sserife.fon", "vgasys.fon"};

// What both pictures share, faded towards white, and every pixel where they differ (or
// that only one of them has) in red, over the larger of the two sizes.
Picture DifferencePicture(const Picture& actual, const Picture& expected) {
    Picture difference;
    // The larger size on each axis leaves room for every pixel of either picture.
    difference.width = std::max(actual.width, expected.width);
    difference.height = std::max(actual.height, expected.height);
    difference.pixels.resize(static_cast<size_t>(difference.width) * difference.height);
    // Each picture is indexed by its own width, so pictures of different sizes are lined up at
    // their top-left corners. A place outside a picture has no value, which later counts as a
    // difference.
    auto at = [](const Picture& p, int x, int y) -> std::optional<uint32_t> {
        if (x >= p.width || y >= p.height)
            return std::nullopt;
        return p.pixels[static_cast<size_t>(y) * p.width + x] & 0xFFFFFF;
    };
    for (int y = 0; y < difference.height; ++y) {
        for (int x = 0; x < difference.width; ++x) {
            auto a = at(actual, x, y), e = at(expected, x, y);
            uint32_t shown = 0xFF0000;
            if (a && e && *a == *e) {
                shown = 0;
                // Each channel keeps a quarter of its distance from white: 0 becomes 0xFF - 0xFF /
                // 4 = 0xC0, and 0xFF stays 0xFF. Nothing faded can therefore be mistaken for the
                // pure red of a difference.
                for (int shift : {0, 8, 16}) {
                    uint32_t channel = (*a >> shift) & 0xFF;
                    shown |= (0xFF - (0xFF - channel) / 4) << shift;
                }
            }
            difference.pixels[static_cast<size_t>(y) * difference.width + x] = shown;
        }
    }
    return difference;
}

}  // namespace

std::string PinnedFontsProblem(const std::vector<std::string>& directories) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const char* font : kPinnedFonts) {
        // With no directories at all the bare file name is looked up in the current directory.
        fs::path path = fs::path(directories.empty() ? "" : directories.front()) / font;
        if (!fs::is_regular_file(path, error)) {
            return "golden pictures are drawn with Debian's fonts-wine, and " + path.string() +
                   " is missing (scripts/deps installs fonts-wine)";
        }
    }
    // The first directory is skipped because it is the one that should hold bitmap fonts.
    for (std::size_t i = 1; i < directories.size(); ++i) {
        // A directory that cannot be opened gives no entries, and so counts as one without fonts.
        for (const auto& entry : fs::directory_iterator(directories[i], error)) {
            std::string extension = entry.path().extension().string();
            // Lower case makes "VGASYS.FON" count as a font file too.
            for (char& c : extension)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (extension == ".fon" || extension == ".fnt") {
                return "golden pictures are drawn with fonts-wine only, but " +
                       entry.path().string() + " could stand in for one of its fonts";
            }
        }
    }
    return {};
}

Picture CaptureScreen(const w16::display::Screen& screen, const RECT& area) {
    Picture picture;
    // The area is clipped to the screen before any row is read. An area from -5 to 10 across gives
    // a picture 10 wide, starting at the screen's left edge; one wholly outside returns before the
    // size is set.
    int left = std::max<int>(area.left, 0), top = std::max<int>(area.top, 0);
    int right = std::min<int>(area.right, screen.width());
    int bottom = std::min<int>(area.bottom, screen.height());
    if (left >= right || top >= bottom)
        return picture;
    picture.width = right - left;
    picture.height = bottom - top;
    for (int y = top; y < bottom; ++y) {
        const uint32_t* row = screen.Row(y);
        picture.pixels.insert(picture.pixels.end(), row + left, row + right);
    }
    return picture;
}

std::string PicturePath(const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(GRALLIX_BINARY_DIR) / "pictures";
    std::error_code ignored;
    // The folder is made on demand. The path is returned even when that fails, so the failure
    // shows only when something is written there.
    std::filesystem::create_directories(dir, ignored);
    return (dir / (name + ".png")).string();
}

bool WritePicture(const Picture& picture, const std::string& path) {
    if (picture.width <= 0 || picture.height <= 0)
        return false;
    // The display's PNG writer takes a screen: lend it one holding the picture.
    w16::display::Screen screen(picture.width, picture.height, 0);
    // The copy runs over the picture's own pixels, so there must be no more of them than width
    // times height.
    std::copy(picture.pixels.begin(), picture.pixels.end(), screen.Pixels().begin());
    return w16::display::WritePng(screen, path);
}

RECT DifferenceBounds(const Picture& a, const Picture& b) {
    // The bounds start inside out, so the first differing pixel sets all four sides. Right and
    // bottom are exclusive: a single difference at (3, 5) gives {3, 5, 4, 6}. The loops run over
    // the size of `a` alone, which is why both pictures must have the same size. Pixels are
    // compared whole, with their top byte.
    RECT bounds{32767, 32767, -1, -1};
    for (int y = 0; y < a.height; y++) {
        for (int x = 0; x < a.width; x++) {
            if (a.pixels[(size_t)y * a.width + x] == b.pixels[(size_t)y * b.width + x])
                continue;
            bounds.left = std::min<int16_t>(bounds.left, x);
            bounds.top = std::min<int16_t>(bounds.top, y);
            bounds.right = std::max<int16_t>(bounds.right, x + 1);
            bounds.bottom = std::max<int16_t>(bounds.bottom, y + 1);
        }
    }
    return bounds;
}

testing::AssertionResult PicturesMatch(const Picture& actual, const Picture& expected,
                                       const std::string& name) {
    // Runs only on a mismatch, so pictures that match leave no files. The results of the writes
    // are not looked at: the test reports the difference even when a picture could not be saved,
    // as happens with an empty one.
    auto failure = [&](const std::string& what) {
        std::string base = PicturePath(name);
        // Takes off the ".png" that PicturePath put at the end, so that the three endings can
        // follow the name.
        base.resize(base.size() - 4);
        WritePicture(actual, base + ".actual.png");
        WritePicture(expected, base + ".expected.png");
        WritePicture(DifferencePicture(actual, expected), base + ".difference.png");
        return testing::AssertionFailure() << name << ": " << what << " (pictures: " << base
                                           << ".{actual,expected,difference}.png)";
    };
    // The pixel counts are compared as well as the sizes, because the loop below indexes both
    // pictures by the count of `actual`.
    if (actual.width != expected.width || actual.height != expected.height ||
        actual.pixels.size() != expected.pixels.size()) {
        return failure("size " + std::to_string(actual.width) + "x" +
                       std::to_string(actual.height) + ", expected " +
                       std::to_string(expected.width) + "x" + std::to_string(expected.height));
    }
    for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
        uint32_t a = actual.pixels[i] & 0xFFFFFF, e = expected.pixels[i] & 0xFFFFFF;
        if (a != e) {
            char what[128];
            // The index is turned back into a position: in a picture 10 wide, index 23 is (3, 2).
            std::snprintf(
                what, sizeof what, "first difference at (%d, %d): 0x%06X, expected 0x%06X",
                static_cast<int>(i % actual.width), static_cast<int>(i / actual.width), a, e);
            return failure(what);
        }
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult MatchesGolden(const Picture& actual, const std::string& goldenFile) {
    std::filesystem::path path = std::filesystem::path(GRALLIX_SOURCE_DIR) / goldenFile;
    // The fonts are checked before the update below as well, so a golden file cannot be rewritten
    // from text drawn with other fonts.
    if (std::string problem = PinnedFontsProblem(w16::gdi::FontSources{}.bitmapDirectories);
        !problem.empty())
        return testing::AssertionFailure() << goldenFile << ": " << problem;
    const char* update = std::getenv("W16_UPDATE_GOLDEN");
    // Only the exact value "1" rewrites; any other value compares as usual.
    if (update && std::string(update) == "1") {
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        if (!WritePicture(actual, path.string())) {
            return testing::AssertionFailure() << "cannot write " << path;
        }
        return testing::AssertionSuccess();
    }
    auto expected = w16::display::ReadPng(path.string());
    if (!expected) {
        return testing::AssertionFailure()
               << "cannot read " << path << " (W16_UPDATE_GOLDEN=1 writes it)";
    }
    // The pictures of a mismatch are named after the golden file without its folder or extension,
    // so golden files of the same name in different folders write to the same three pictures.
    return PicturesMatch(actual, *expected, path.stem().string());
}

testing::AssertionResult SnapshotMatchesGolden(const std::string& snapshot,
                                               const std::string& goldenFile) {
    auto picture = w16::display::ReadPng(snapshot);
    if (!picture)
        return testing::AssertionFailure() << "the run wrote no picture " << snapshot;
    // Going through MatchesGolden means the font check and the rewriting apply to snapshots too.
    return MatchesGolden(*picture, goldenFile);
}

}  // namespace w16test
