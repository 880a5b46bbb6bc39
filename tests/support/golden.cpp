// Comparing pictures in tests, and writing them as PNG files for people.
#include "golden.h"

#include <cstdlib>
#include <filesystem>

#include "display/display.h"
#include "display/screen.h"

namespace w16test {

Picture CaptureScreen(const w16::display::Screen& screen, const RECT& area) {
    Picture picture;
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
    std::filesystem::create_directories(dir, ignored);
    return (dir / (name + ".png")).string();
}

bool WritePicture(const Picture& picture, const std::string& path) {
    if (picture.width <= 0 || picture.height <= 0)
        return false;
    // The display's PNG writer takes a screen: lend it one holding the picture.
    w16::display::Screen screen(picture.width, picture.height, 0);
    std::copy(picture.pixels.begin(), picture.pixels.end(), screen.Pixels().begin());
    return w16::display::WritePng(screen, path);
}

testing::AssertionResult PicturesMatch(const Picture& actual, const Picture& expected,
                                       const std::string& name) {
    auto failure = [&](const std::string& what) {
        std::string base = PicturePath(name);
        base.resize(base.size() - 4);
        WritePicture(actual, base + ".actual.png");
        WritePicture(expected, base + ".expected.png");
        return testing::AssertionFailure()
               << name << ": " << what << " (pictures: " << base << ".{actual,expected}.png)";
    };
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
    const char* update = std::getenv("W16_UPDATE_GOLDEN");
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
    return PicturesMatch(actual, *expected, path.stem().string());
}

}  // namespace w16test
