// What the SDL driver decides from the platform's windows and the monitor, apart from SDL:
// which window is a running saver's, the scale a monitor gets, and the way back from the
// monitor's pixels to the screen's.
#include "display/sdl/window_rules.h"

#include <gtest/gtest.h>

namespace {

using w16::display::TopLevelWindow;

constexpr SIZE kScreen{1920, 1080};

struct SaverCase {
    const char* name;
    TopLevelWindow window;
    bool saver;
};

class SaverWindow : public testing::TestWithParam<SaverCase> {};

TEST_P(SaverWindow, IsATopMostPopUpCoveringTheScreen) {
    EXPECT_EQ(w16::display::IsSaverWindow(GetParam().window, kScreen), GetParam().saver);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, SaverWindow,
    testing::Values(
        SaverCase{"Covering",
                  {.id = 1, .rect = {0, 0, 1920, 1080}, .popup = true, .topmost = true},
                  true},
        SaverCase{"BeyondTheEdges",
                  {.id = 1, .rect = {-4, -4, 1924, 1084}, .popup = true, .topmost = true},
                  true},
        SaverCase{"NotTopMost", {.id = 1, .rect = {0, 0, 1920, 1080}, .popup = true}, false},
        SaverCase{"NotAPopUp", {.id = 1, .rect = {0, 0, 1920, 1080}, .topmost = true}, false},
        SaverCase{"OnePixelShort",
                  {.id = 1, .rect = {0, 0, 1920, 1079}, .popup = true, .topmost = true},
                  false},
        SaverCase{
            "Moved", {.id = 1, .rect = {1, 0, 1921, 1080}, .popup = true, .topmost = true}, false},
        SaverCase{
            "AMenu", {.id = 1, .rect = {10, 30, 130, 110}, .popup = true, .topmost = true}, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct ScaleCase {
    const char* name;
    std::optional<float> dpi;
    int width;
    int scale;
};

class DefaultScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(DefaultScale, ComesFromTheMonitor) {
    EXPECT_EQ(w16::display::DefaultScale(GetParam().dpi, GetParam().width), GetParam().scale);
}

INSTANTIATE_TEST_SUITE_P(
    Monitors, DefaultScale,
    testing::Values(ScaleCase{"Dpi96", 96.0f, 1920, 1}, ScaleCase{"Dpi144", 144.0f, 2560, 1},
                    ScaleCase{"Dpi185", 185.0f, 3840, 2}, ScaleCase{"Dpi192", 192.0f, 2880, 2},
                    ScaleCase{"WideButDpi96", 96.0f, 3840, 1},  // a large monitor, far away
                    ScaleCase{"UnknownDpiWide", std::nullopt, 3200, 2},
                    ScaleCase{"UnknownDpiNarrow", std::nullopt, 3199, 1},
                    ScaleCase{"ZeroDpiIsUnknown", 0.0f, 3840, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The monitor's pixels back to the screen's: every scale-th, from the monitor's origin,
// rounding down also left of and above it.
TEST(MonitorPoints, GoBackToTheScreenRoundingDown) {
    w16::display::Monitor monitor{.x = 100, .y = 50, .width = 3840, .height = 2160, .scale = 2};
    EXPECT_EQ(monitor.Screen().cx, 1920);
    EXPECT_EQ(monitor.Screen().cy, 1080);
    struct Case {
        int x, y;
        int16_t screenX, screenY;
    };
    for (Case c : {Case{100, 50, 0, 0}, Case{101, 51, 0, 0}, Case{102, 53, 1, 1},
                   Case{99, 49, -1, -1}, Case{98, 48, -1, -1}, Case{97, 50, -2, 0}}) {
        POINT p = monitor.ToScreen(c.x, c.y);
        EXPECT_EQ(p.x, c.screenX) << c.x;
        EXPECT_EQ(p.y, c.screenY) << c.y;
    }
}

}  // namespace
