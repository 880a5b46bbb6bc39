// The icon theme's pictures of the program's icon: each shows the icon resource pixel for
// pixel (enlarged by whole pixels), in its palette colours, transparent around the head.
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/artgen/artgen.h"
#include "tools/artgen/palette.h"

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<png_byte> rgba;
};

bool ReadPng(const std::string& path, Picture& picture) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) != 0;
}

TEST(IconTest, ThemePicturesShowTheIconResource) {
    // The resource is artgen's icon; the artwork test keeps the committed file equal to it.
    const artgen::Sprite icon = artgen::MakeIconImage();
    for (int size : {32, 64}) {
        const std::string path = std::string(GRALLIX_BINARY_DIR) + "/docs/icons/" +
                                 std::to_string(size) + "x" + std::to_string(size) + "/grallix.png";
        Picture picture;
        ASSERT_TRUE(ReadPng(path, picture)) << path;
        ASSERT_EQ(picture.width, size);
        ASSERT_EQ(picture.height, size);
        const int factor = size / icon.width;
        int opaque = 0, mismatched = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const png_byte* p = &picture.rgba[(std::size_t(y) * size + x) * 4];
                int ix = x / factor, iy = y / factor;
                bool onHead = icon.Opaque(ix, iy);
                const artgen::Rgb& c = artgen::kPalette[icon.Pixel(ix, iy)];
                bool same =
                    onHead ? p[0] == c.r && p[1] == c.g && p[2] == c.b && p[3] == 0xFF : p[3] == 0;
                mismatched += !same;
                opaque += onHead;
            }
        }
        EXPECT_EQ(mismatched, 0) << path;
        EXPECT_GT(opaque, size * size / 4) << "the head fills a good part of " << path;
        EXPECT_LT(opaque, size * size) << "and leaves a transparent margin";
    }
}

}  // namespace
