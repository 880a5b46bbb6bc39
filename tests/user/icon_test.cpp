// Icons and cursors: the system's pictures, the program's icon from its resources, and
// DrawIcon's mask and image over what was there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdi/window_dc.h"
#include "kernel/kernel_state.h"
#include "support/golden.h"
#include "support/test_system.h"
#include "user/icon.h"
#include "windows.h"

namespace {

using w16::kernel::ModuleImage;
using w16::kernel::ResourceEntry;
using w16::kernel::TheKernel;

constexpr COLORREF kGrey = RGB(0x80, 0x80, 0x80);

// A 32 x 32 16-colour icon image: red (index 9) on the left half, the right half clear.
std::vector<BYTE> HalfRedImage() {
    std::vector<BYTE> image(40 + 64 + 32 * 16 + 32 * 4, 0);
    image[0] = 40;
    image[4] = 32;
    image[8] = 64;  // twice the height: image and mask
    image[12] = 1;
    image[14] = 4;
    image[40 + 4 * 9 + 2] = 0xFF;  // colour 9: red
    for (int row = 0; row < 32; ++row) {
        for (int x = 0; x < 8; ++x) image[104 + row * 16 + x] = 0x99;
        image[104 + 512 + row * 4 + 2] = image[104 + 512 + row * 4 + 3] = 0xFF;
    }
    return image;
}

const std::vector<BYTE> kImage = HalfRedImage();
const BYTE kGroup[] = {0, 0, 1, 0, 1, 0, 32, 32, 16, 0, 1, 0, 4, 0, 0, 0, 0, 0, 5, 0};
const BYTE kShortGroup[] = {0, 0, 1, 0, 3, 0};
const BYTE kCutGroup[] = {0, 0, 1, 0, 1, 0, 32, 32, 16, 0, 1, 0, 4, 0, 0, 0, 0, 0, 6, 0};
const ResourceEntry kResources[] = {
    {{3, nullptr}, {5, nullptr}, kImage.data(), kImage.size()},
    {{14, nullptr}, {100, nullptr}, kGroup, sizeof kGroup},
    {{14, nullptr}, {101, nullptr}, kShortGroup, sizeof kShortGroup},
    {{3, nullptr}, {6, nullptr}, kImage.data(), 60},  // an image cut short
    {{14, nullptr}, {102, nullptr}, kGroup, sizeof kGroup - 2},
    {{14, nullptr}, {103, nullptr}, kCutGroup, sizeof kCutGroup},
};
const ModuleImage kModule{"ICONS", "", 0, 0, 0x030A, kResources, {}};

class Icons : public ::testing::Test {
  protected:
    Icons() : screen_(w16::gdi::CreateWindowDC(POINT{0, 0}, {RECT{0, 0, 640, 480}})) {
        dc_ = CreateCompatibleDC(screen_);
        old_ = SelectObject(dc_, CreateCompatibleBitmap(screen_, kWidth, 40));
        RECT all{0, 0, kWidth, 40};
        HBRUSH grey = CreateSolidBrush(kGrey);
        FillRect(dc_, &all, grey);
        DeleteObject(grey);
    }
    ~Icons() override {
        DeleteObject(SelectObject(dc_, old_));
        DeleteDC(dc_);
        w16::gdi::DestroyWindowDC(screen_);
    }

    static constexpr int kWidth = 8 * 40;
    w16test::TestSystem system_;
    HDC screen_;
    HDC dc_;
    HGDIOBJ old_;
};

TEST_F(Icons, SystemIconsDrawInTheirPlaces) {
    LPCSTR ids[] = {IDI_HAND, IDI_EXCLAMATION, IDI_ASTERISK, IDI_QUESTION, IDI_APPLICATION};
    int x = 4;
    for (LPCSTR id : ids) {
        HICON icon = LoadIcon(0, id);
        ASSERT_NE(icon, 0);
        EXPECT_EQ(LoadIcon(0, id), icon) << "shared: the same handle again";
        EXPECT_TRUE(DrawIcon(dc_, x, 4, icon));
        x += 40;
    }
    EXPECT_TRUE(DrawIcon(dc_, x, 4, LoadCursor(0, IDC_ARROW)));
    EXPECT_TRUE(DrawIcon(dc_, x + 40, 4, LoadCursor(0, IDC_IBEAM)));

    w16test::Picture picture{kWidth, 40, {}};
    for (int py = 0; py < 40; ++py) {
        for (int px = 0; px < kWidth; ++px) {
            COLORREF c = GetPixel(dc_, px, py);
            picture.pixels.push_back(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
        }
    }
    w16test::WritePicture(picture, w16test::PicturePath("system_icons"));
    EXPECT_TRUE(w16test::MatchesGolden(picture, "tests/user/golden/system_icons.png"));

    EXPECT_EQ(GetPixel(dc_, 4, 4), kGrey);                        // the stop sign's corner is clear
    EXPECT_EQ(GetPixel(dc_, 4 + 16, 4 + 10), RGB(255, 0, 0));     // its face is red
    EXPECT_EQ(GetPixel(dc_, 44 + 16, 4 + 26), RGB(255, 255, 0));  // the triangle is yellow
    EXPECT_EQ(GetPixel(dc_, 204, 4), RGB(0, 0, 0));               // the arrow's tip
    EXPECT_EQ(GetPixel(dc_, 204 + 2, 4 + 4), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc_, 204 + 20, 4 + 4), kGrey);
    EXPECT_EQ(w16::user::FindIcon(LoadCursor(0, IDC_ARROW))->hotSpot.x, 0);
}

TEST_F(Icons, ProgramIconComesFromItsGroup) {
    HINSTANCE instance = TheKernel().modules().Load(kModule);
    HICON icon = LoadIcon(instance, MAKEINTRESOURCE(100));
    ASSERT_NE(icon, 0);
    EXPECT_TRUE(DrawIcon(dc_, 0, 0, icon));
    EXPECT_EQ(GetPixel(dc_, 3, 20), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc_, 20, 20), kGrey);  // the clear half keeps what was there
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_NE(w16::user::FindIcon(icon), nullptr) << "a shared icon stays";
}

// The table of icons belongs to the System: a fresh one starts empty, so a handle of an
// earlier System is not good in it, and shared icons are never reported as alive.
TEST(IconTable, LivesInTheSystemAndIsNotListedAsAlive) {
    HICON hand = 0, question = 0;
    {
        w16test::TestSystem system;
        hand = LoadIcon(0, IDI_HAND);
        question = LoadIcon(0, IDI_QUESTION);
        ASSERT_NE(hand, 0);
        ASSERT_NE(question, 0);
        EXPECT_NE(hand, question);
        EXPECT_TRUE(DestroyIcon(question));
        EXPECT_EQ(LoadIcon(0, IDI_QUESTION), question) << "a shared icon outlives DestroyIcon";
        for (const std::string& line : system.system().LiveObjects())
            EXPECT_EQ(line.find("icon"), std::string::npos) << line;
    }
    w16test::TestSystem fresh;
    EXPECT_EQ(w16::user::FindIcon(question), nullptr);
    EXPECT_FALSE(DestroyIcon(question));
    EXPECT_EQ(LoadIcon(0, IDI_QUESTION), hand) << "the fresh table hands out its first handle";
}

TEST_F(Icons, MissingAndBrokenIconsGiveZero) {
    HINSTANCE instance = TheKernel().modules().Load(kModule);
    EXPECT_EQ(LoadIcon(instance, MAKEINTRESOURCE(99)), 0);
    EXPECT_EQ(LoadIcon(instance, MAKEINTRESOURCE(101)), 0);  // directory shorter than its count
    EXPECT_EQ(LoadIcon(instance, MAKEINTRESOURCE(102)), 0);  // entry cut short
    EXPECT_EQ(LoadIcon(instance, MAKEINTRESOURCE(103)), 0);  // image shorter than it claims
    EXPECT_EQ(LoadIcon(0, MAKEINTRESOURCE(1)), 0);
    EXPECT_EQ(LoadIcon(0x7FF2, IDI_HAND), 0);  // no such module
    EXPECT_EQ(LoadCursor(instance, IDC_ARROW), 0);
    EXPECT_FALSE(DrawIcon(dc_, 0, 0, 0));
    EXPECT_FALSE(DrawIcon(dc_, 0, 0, 0x0011));
    EXPECT_FALSE(DestroyIcon(0));
}

}  // namespace
