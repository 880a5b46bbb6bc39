// The metric mapping modes: fixed scales on a 96-pixel-per-inch screen with y growing
// upwards, both ways of conversion, and extents a program cannot change; and the
// isotropic mode's equal units.
#include <gtest/gtest.h>

#include "gdi_fixture.h"
#include "support/case_name.h"

namespace w16test {
namespace {

struct MetricCase {
    const char* name;
    int mode;
    int16_t unitsPerInch;
    POINT logical;  // a point, and where it lands with the viewport origin at (0, 0)
    POINT device;
    POINT back;  // device (7, 7) in logical units
};

void PrintTo(const MetricCase& c, std::ostream* os) {
    *os << c.name;
}

class MetricMappingTest : public GdiTest, public testing::WithParamInterface<MetricCase> {};

TEST_P(MetricMappingTest, ScalesToTheInchWithYUp) {
    const MetricCase& c = GetParam();
    HDC dc = Memory(8, 8, false);
    EXPECT_EQ(SetMapMode(dc, c.mode), MM_TEXT);
    EXPECT_EQ(GetMapMode(dc), c.mode);
    // The extents are the mode's, and stay so.
    EXPECT_EQ(SetWindowExt(dc, 3, 3), static_cast<DWORD>(MAKELONG(c.unitsPerInch, c.unitsPerInch)));
    EXPECT_EQ(SetViewportExt(dc, 3, 3), static_cast<DWORD>(MAKELONG(96, -96)));

    POINT p[3] = {{c.unitsPerInch, c.unitsPerInch}, c.logical, {0, 0}};
    ASSERT_TRUE(LPtoDP(dc, p, 3));
    EXPECT_EQ(p[0].x, 96) << "an inch is 96 pixels";
    EXPECT_EQ(p[0].y, -96) << "y grows upwards";
    EXPECT_EQ(p[1].x, c.device.x);
    EXPECT_EQ(p[1].y, c.device.y);
    EXPECT_EQ(p[2].x, 0);

    POINT d{7, 7};
    ASSERT_TRUE(DPtoLP(dc, &d, 1));
    EXPECT_EQ(d.x, c.back.x);
    EXPECT_EQ(d.y, c.back.y);

    // With the origin at the bottom, the first quadrant is on the screen.
    SetViewportOrg(dc, 0, 480);
    POINT q{c.unitsPerInch, c.unitsPerInch};
    LPtoDP(dc, &q, 1);
    EXPECT_EQ(q.x, 96);
    EXPECT_EQ(q.y, 480 - 96);

    EXPECT_EQ(SetMapMode(dc, MM_TEXT), c.mode);
    EXPECT_EQ(SetWindowExt(dc, 3, 3), static_cast<DWORD>(MAKELONG(1, 1)));
}

// Conversions round to the nearest unit, halves away from zero.
INSTANTIATE_TEST_SUITE_P(
    Modes, MetricMappingTest,
    testing::Values(
        // 100 * 96 / 254 = 37.8; 7 * 254 / 96 = 18.5
        MetricCase{"LoMetric", MM_LOMETRIC, 254, {100, -100}, {38, 38}, {19, -19}},
        MetricCase{"HiMetric", MM_HIMETRIC, 2540, {1000, -1000}, {38, 38}, {185, -185}},
        // 50 * 96 / 100 = 48; 7 * 100 / 96 = 7.3
        MetricCase{"LoEnglish", MM_LOENGLISH, 100, {50, -25}, {48, 24}, {7, -7}},
        // 1 * 96 / 1000 = 0.1; 7 * 1000 / 96 = 72.9
        MetricCase{"HiEnglish", MM_HIENGLISH, 1000, {1, -1}, {0, 0}, {73, -73}},
        // 15 twips are a pixel; 7 pixels are 105 twips
        MetricCase{"Twips", MM_TWIPS, 1440, {15, -30}, {1, 2}, {105, -105}}),
    [](const testing::TestParamInfo<MetricCase>& info) { return std::string(info.param.name); });

// MM_ISOTROPIC shrinks the viewport extent on the axis of the larger scale, so a logical
// square stays a square, keeping the extent's sign.
TEST_F(GdiTest, IsotropicModeKeepsUnitsEqualOnBothAxes) {
    HDC dc = Memory(8, 8, false);
    SetMapMode(dc, MM_ISOTROPIC);
    SetWindowExt(dc, 100, 100);
    SetViewportExt(dc, 200, -50);
    EXPECT_EQ(SetViewportExt(dc, 200, -50), static_cast<DWORD>(MAKELONG(50, -50)));
    POINT p{100, 100};
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, -50);
}

}  // namespace
}  // namespace w16test
