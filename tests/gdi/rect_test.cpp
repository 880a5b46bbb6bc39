// The rectangle helpers, as a table of cases, and the golden-picture comparison.
#include <fstream>

#include "gdi/font_engine.h"
#include "gdi_fixture.h"
#include "support/golden.h"

namespace w16test {
namespace {

// Gives a rectangle as "left,top,right,bottom", so that a failed comparison prints all four edges
// at once.
std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

struct PairCase {
    RECT a, b;
    BOOL unionResult;
    const char* unionRect;
    BOOL intersectResult;
    const char* intersectRect;
};

TEST(RectTest, UnionAndIntersection) {
    // Right and bottom edges are exclusive, so rectangles that merely touch share no pixel and
    // don't intersect. In the last case the union is 60000 wide, more than a signed 16-bit number
    // holds, though each edge fits.
    const PairCase cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, TRUE, "0,0,20,20", TRUE, "5,5,10,10"},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, TRUE, "0,0,20,10", FALSE, "0,0,0,0"},  // touching
        {{0, 0, 0, 0}, {3, 4, 5, 6}, TRUE, "3,4,5,6", FALSE, "0,0,0,0"},   // empty adds nothing
        {{7, 7, 2, 2}, {0, 0, 0, 0}, FALSE, "0,0,0,0", FALSE, "0,0,0,0"},  // both empty
        {{-30000, -5, -29990, 5},
         {29990, 0, 30000, 9},
         TRUE,
         "-30000,-5,30000,9",
         FALSE,
         "0,0,0,0"},
    };
    for (const PairCase& c : cases) {
        // Both start uninitialised: the functions must write an all-zero rectangle even when they
        // return FALSE.
        RECT u, i;
        EXPECT_EQ(UnionRect(&u, &c.a, &c.b), c.unionResult);
        EXPECT_EQ(Text(u), c.unionRect);
        EXPECT_EQ(IntersectRect(&i, &c.a, &c.b), c.intersectResult);
        EXPECT_EQ(Text(i), c.intersectRect);
    }
}

TEST(RectTest, PointsMovesAndTests) {
    RECT r;
    SetRect(&r, 1, 2, 5, 6);
    EXPECT_TRUE(PtInRect(&r, POINT{1, 2}));
    EXPECT_FALSE(PtInRect(&r, POINT{5, 2}));  // right and bottom are outside
    EXPECT_FALSE(PtInRect(&r, POINT{1, 6}));
    OffsetRect(&r, -3, 10);
    EXPECT_EQ(Text(r), "-2,12,2,16");
    // Inflating moves opposite edges apart, and a negative amount draws them together: left -2 - 2
    // = -4, right 2 + 2 = 4, top 12 + 1 = 13, bottom 16 - 1 = 15.
    InflateRect(&r, 2, -1);
    EXPECT_EQ(Text(r), "-4,13,4,15");
    RECT copy;
    CopyRect(&copy, &r);
    EXPECT_TRUE(EqualRect(&copy, &r));
    // The right edge would be 4 + 32767 = 32771, so it stops at 32767.
    OffsetRect(&copy, 32767, 0);  // saturates rather than wrapping
    EXPECT_EQ(copy.right, 32767);
    EXPECT_FALSE(IsRectEmpty(&r));
    SetRectEmpty(&r);
    EXPECT_TRUE(IsRectEmpty(&r));
    EXPECT_TRUE(IsRectEmpty(nullptr));
    EXPECT_FALSE(UnionRect(nullptr, &r, &r));
}

TEST(GoldenTest, NamesTheFirstDifferenceAndWritesThePicturesOfIt) {
    Picture a{3, 2, {1, 2, 3, 4, 5, 6}}, b = a;
    EXPECT_TRUE(PicturesMatch(a, b, "golden_same"));
    // Index 4 in a picture 3 wide is column 1 of row 1, the (1, 1) the message must name.
    b.pixels[4] = 0x123456;
    auto result = PicturesMatch(a, b, "golden_differs");
    ASSERT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("(1, 1): 0x000005, expected 0x123456"),
              std::string::npos)
        << result.message();
    std::string base = PicturePath("golden_differs");
    // Cuts off ".png" to get the stem that the three pictures written on a mismatch share.
    base.resize(base.size() - 4);
    EXPECT_TRUE(w16::display::ReadPng(base + ".actual.png").has_value());
    EXPECT_TRUE(w16::display::ReadPng(base + ".expected.png").has_value());
    auto difference = w16::display::ReadPng(base + ".difference.png");
    ASSERT_TRUE(difference.has_value());
    // The mask leaves the top byte out, so just the colour is compared.
    EXPECT_EQ(difference->pixels[4] & 0xFFFFFF, 0xFF0000u) << "the differing pixel is red";
    EXPECT_EQ(difference->pixels[0] & 0xFFFFFF, 0xC0C0C0u) << "a shared one is faded";
    // The pixel list is the same but the shape is 2 x 3 instead of 3 x 2, which must count as a
    // difference.
    EXPECT_FALSE(PicturesMatch(a, Picture{2, 3, a.pixels}, "golden_size"));
}

// Golden pictures need the pinned fonts where the font mapper looks first, and no other
// bitmap fonts where it looks next.
TEST(GoldenTest, PinnedFontsAreWhereTheMapperLooksAndAlone) {
    // An empty string means that no problem was found.
    EXPECT_EQ(PinnedFontsProblem(w16::gdi::FontSources{}.bitmapDirectories), "");
    TempDir empty, other;
    // The first directory is where the pinned fonts must be; an empty one has to be reported with
    // the full path of the absent file.
    std::string missing = PinnedFontsProblem({empty.path()});
    EXPECT_NE(missing.find(empty.File("sserife.fon") + " is missing"), std::string::npos)
        << missing;
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // check. Its upper-case extension must be recognised too.
    std::ofstream(other.File("extra.FON")) << "x";
    std::string extra = PinnedFontsProblem({"/usr/share/wine/fonts", other.path()});
    EXPECT_NE(extra.find(other.File("extra.FON")), std::string::npos) << extra;
}

}  // namespace
}  // namespace w16test
