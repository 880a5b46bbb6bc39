// The area-averaging scale of the hosted driver: each target pixel is the average of the
// source area it covers, and a changed source box maps to the target pixels it touches.
#include "display/x11host/area_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using w16::display::AreaScale;
using w16::display::PixelBox;

std::vector<uint32_t> Scaled(const std::vector<uint32_t>& source, int sw, int sh, int tw, int th) {
    // The filler 0xDEADBE is a colour no case expects, so a target pixel that Scale leaves
    // unwritten shows up as a mismatch.
    std::vector<uint32_t> target(static_cast<std::size_t>(tw) * th, 0xDEADBE);
    // The two widths after the pointers are the row lengths in pixels, and the box covers the
    // whole target.
    AreaScale(sw, sh, tw, th).Scale(source.data(), sw, target.data(), tw, PixelBox{0, 0, tw, th});
    return target;
}

// Channels are averaged separately and a half rounds up: two white and two black pixels give 510 /
// 4 = 127.5, stored as 0x80. In 3 to 2 each target pixel covers 1.5 source pixels, so red is 0xF0
// / 1.5 = 0xA0 and the shared green is 0xF0 * 0.5 / 1.5 = 0x50.
TEST(AreaScale, EachTargetPixelIsTheAverageOfTheAreaItCovers) {
    struct Case {
        const char* what;
        int sw, sh;
        std::vector<uint32_t> source;
        int tw, th;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"halving averages 2 x 2 blocks",
         4,
         2,
         {0xFFFFFF, 0x000000, 0x102030, 0x102030,  //
          0x000000, 0xFFFFFF, 0x102030, 0x102030},
         2,
         1,
         {0x808080, 0x102030}},
        {"a third and two thirds: 3 to 2 weighs the middle pixel half to each",
         3,
         1,
         {0xF00000, 0x00F000, 0x0000F0},
         2,
         1,
         {0xA05000, 0x0050A0}},
        {"growing repeats the pixel under each",
         2,
         1,
         {0x112233, 0x445566},
         4,
         1,
         {0x112233, 0x112233, 0x445566, 0x445566}},
        {"the same size copies", 2, 2, {1, 2, 3, 4}, 2, 2, {1, 2, 3, 4}},
        {"down to one pixel", 2, 2, {0x000000, 0x000000, 0x000000, 0xFCFCFC}, 1, 1, {0x3F3F3F}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Scaled(c.source, c.sw, c.sh, c.tw, c.th), c.expected) << c.what;
}

// Whatever the ratio, a plain picture stays plain: no weight is lost or counted twice.
TEST(AreaScale, APlainPictureStaysPlainAtEveryRatio) {
    // The sizes mix a whole ratio, uneven ratios both down and up, and 1920 x 1080 to 1 x 1, where
    // 2,073,600 source pixels feed one target pixel.
    struct Size {
        int sw, sh, tw, th;
    } sizes[] = {{640, 480, 320, 240},  {640, 480, 317, 203}, {97, 61, 13, 7},
                 {640, 480, 1000, 750}, {5, 3, 7, 11},        {1920, 1080, 1, 1}};
    for (const Size& s : sizes) {
        std::vector<uint32_t> source(static_cast<std::size_t>(s.sw) * s.sh, 0x336699);
        auto target = Scaled(source, s.sw, s.sh, s.tw, s.th);
        // The match is exact, so a rounding loss of one in a single channel fails too.
        EXPECT_EQ(std::count(target.begin(), target.end(), 0x336699u),
                  static_cast<long>(target.size()))
            << s.sw << "x" << s.sh << " to " << s.tw << "x" << s.th;
    }
}

// Left and top round down, right and bottom round up. Halving takes 11 to 5.5 and so 5, and 31 to
// 15.5 and so 16; in 3 to 2 the middle pixel spans 0.67 to 1.33, which touches both target pixels.
TEST(AreaScale, AChangedBoxMapsToEveryTargetPixelItTouches) {
    struct Case {
        int sw, sh, tw, th;
        PixelBox source;
        PixelBox expected;
    } cases[] = {
        {640, 480, 320, 240, {10, 20, 30, 40}, {5, 10, 15, 20}},
        {640, 480, 320, 240, {11, 21, 31, 41}, {5, 10, 16, 21}},  // odd edges round outwards
        {640, 480, 320, 240, {-50, -50, 1, 1}, {0, 0, 1, 1}},     // clipped to the source
        {640, 480, 320, 240, {700, 0, 800, 10}, {0, 0, 0, 0}},    // wholly outside: nothing
        {3, 1, 2, 1, {1, 0, 2, 1}, {0, 0, 2, 1}},                 // the middle pixel feeds both
        {2, 2, 4, 4, {1, 1, 2, 2}, {2, 2, 4, 4}},
    };
    for (const Case& c : cases) {
        PixelBox got = AreaScale(c.sw, c.sh, c.tw, c.th).TargetOf(c.source);
        // An empty result may have any coordinates, so only its emptiness is compared.
        if (c.expected.empty()) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        EXPECT_EQ(got.left, c.expected.left);
        EXPECT_EQ(got.top, c.expected.top);
        EXPECT_EQ(got.right, c.expected.right);
        EXPECT_EQ(got.bottom, c.expected.bottom);
    }
}

// Scaling a box writes only that box.
TEST(AreaScale, ABoxWritesNothingOutsideIt) {
    std::vector<uint32_t> source(8 * 8, 0xFFFFFF), target(4 * 4, 7);
    // The target pointer is the start of the whole picture, not of the box, and the box's right
    // and bottom are exclusive: {1, 1, 3, 2} is the pixels (1,1) and (2,1).
    AreaScale(8, 8, 4, 4).Scale(source.data(), 8, target.data(), 4, PixelBox{1, 1, 3, 2});
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            bool inside = x >= 1 && x < 3 && y == 1;
            EXPECT_EQ(target[y * 4 + x], inside ? 0xFFFFFFu : 7u) << x << "," << y;
        }
    }
}

}  // namespace
