// Reading PNG pictures: every colour type and interlacing to the screen's pixels, only the
// part the screen shows, and files cut short or claiming a huge size.
#include <gtest/gtest.h>

#include "display/display.h"
#include "support/test_system.h"
#include "support/write_png.h"

namespace {

using w16test::PngShape;
using w16test::WriteTestPng;

uint32_t Pattern(int x, int y) {
    return static_cast<uint32_t>((x * 25) << 16 | (y * 30) << 8 | (x + y) * 9);
}

// What the reader gives for the pattern's pixel in a file of the given colour type.
uint32_t Shown(int colourType, int x, int y) {
    uint32_t c = Pattern(x, y);
    if (colourType == PNG_COLOR_TYPE_GRAY)
        return (c & 0xFF) * 0x010101;
    return c;
}

TEST(ReadPng, EveryColourTypeAndInterlacingCutToTheScreen) {
    w16test::TempDir dir;
    for (int type : {PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA, PNG_COLOR_TYPE_GRAY}) {
        for (bool interlaced : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "colour type " << type << " interlaced " << interlaced);
            std::string path = dir.File("p.png");
            ASSERT_TRUE(WriteTestPng(
                path, {.width = 10, .height = 8, .colourType = type, .interlaced = interlaced},
                Pattern));
            for (SIZE within : {SIZE{64, 48}, SIZE{4, 3}, SIZE{10, 2}, SIZE{1, 8}}) {
                auto picture = w16::display::ReadPng(path, within);
                ASSERT_TRUE(picture);
                int w = std::min(10, static_cast<int>(within.cx));
                int h = std::min(8, static_cast<int>(within.cy));
                ASSERT_EQ(picture->width, w);
                ASSERT_EQ(picture->height, h);
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x)
                        ASSERT_EQ(picture->pixels[y * w + x], Shown(type, x, y)) << x << "," << y;
                }
            }
        }
    }
}

// A picture that claims 32767 x 32767 is read only as far as the screen needs: cut short
// within those rows it is refused, cut short below them it shows, and either way the
// reader holds no more than the screen's pixels.
TEST(ReadPng, AHugePictureIsReadOnlyAsFarAsTheScreenShows) {
    w16test::TempDir dir;
    auto grey = [](int, int) { return 0x404040u; };
    std::string path = dir.File("huge.png");
    ASSERT_TRUE(WriteTestPng(path, {.width = 32767, .height = 32767, .rowsWritten = 100}, grey));
    EXPECT_FALSE(w16::display::ReadPng(path, SIZE{640, 480}));
    auto picture = w16::display::ReadPng(path, SIZE{640, 40});
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 640);
    EXPECT_EQ(picture->height, 40);
    EXPECT_EQ(picture->pixels.back(), 0x404040u);
}

TEST(ReadPng, RefusesWhatIsNoPicture) {
    w16test::TempDir dir;
    std::string path = dir.File("bad.png");
    for (const std::string& bytes :
         {std::string(), std::string("\x89PNG\r\n\x1a\n"), std::string("GIF89a....")}) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        EXPECT_FALSE(w16::display::ReadPng(path)) << bytes.size();
    }
    EXPECT_FALSE(w16::display::ReadPng(dir.File("missing.png")));
}

}  // namespace
