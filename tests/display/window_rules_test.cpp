// What the drivers decide from the platform's windows and the monitor, apart from SDL and
// Wayland: which window is a running saver's and when saver mode begins and ends; and the SDL
// driver's scale a monitor gets, and the way back from the monitor's pixels to the screen's.
#include "display/window_rules.h"

#include <gtest/gtest.h>

#include "display/sdl/monitor_scale.h"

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

// Saver mode begins with the first window that covers the screen and ends when that window
// no longer does; any other window changes nothing while a saver runs.
TEST(SaverModeChange, BeginsWithTheSaversWindowAndEndsWhenItNoLongerCovers) {
    using w16::display::SaverModeChange;
    using w16::display::SaverModeChangeOf;
    const TopLevelWindow saver{.id = 1, .rect = {0, 0, 1920, 1080}, .popup = true, .topmost = true};
    const TopLevelWindow shrunk{.id = 1, .rect = {0, 0, 640, 480}, .popup = true, .topmost = true};
    const TopLevelWindow other{.id = 2, .rect = {0, 0, 1920, 1080}, .popup = true, .topmost = true};
    const TopLevelWindow prompt{.id = 2, .rect = {100, 100, 400, 300}};
    struct {
        const TopLevelWindow& window;
        uint32_t running;
        SaverModeChange change;
    } cases[] = {
        {saver, 0, SaverModeChange::Enter}, {prompt, 0, SaverModeChange::None},
        {saver, 1, SaverModeChange::None},  {shrunk, 1, SaverModeChange::Leave},
        {other, 1, SaverModeChange::None},  {prompt, 1, SaverModeChange::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaverModeChangeOf(c.window, kScreen, c.running), c.change)
            << "window " << c.window.id << ", saver " << c.running;
    }
}

struct ScaleCase {
    const char* name;
    w16::display::DesktopScale desktop;
    int scale;
};

class DefaultScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(DefaultScale, FollowsTheDesktopThenTheMonitor) {
    EXPECT_EQ(w16::display::DefaultScale(GetParam().desktop), GetParam().scale);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, DefaultScale,
    testing::Values(
        // GDK_SCALE, a whole number, counts first.
        ScaleCase{
            "Gdk2", {.gdkScale = "2", .xftDpi = 96.0f, .dpi = 96.0f, .monitorWidth = 1920}, 2},
        ScaleCase{"Gdk1OverXft", {.gdkScale = "1", .xftDpi = 192.0f, .monitorWidth = 3840}, 1},
        ScaleCase{"Gdk9IsAtMost4", {.gdkScale = "9", .monitorWidth = 1920}, 4},
        ScaleCase{"GdkFractionCountsNot", {.gdkScale = "1.5", .xftDpi = 192.0f}, 2},
        ScaleCase{"GdkZeroCountsNot", {.gdkScale = "0", .monitorWidth = 3840}, 2},
        ScaleCase{"GdkWordCountsNot", {.gdkScale = "two", .dpi = 96.0f, .monitorWidth = 1920}, 1},
        // Xft.dpi, 96 x the scale rounded: before the monitor's own dpi.
        ScaleCase{"Xft96", {.xftDpi = 96.0f, .dpi = 200.0f, .monitorWidth = 3840}, 1},
        ScaleCase{"Xft120", {.xftDpi = 120.0f, .monitorWidth = 1920}, 1},
        ScaleCase{"Xft143", {.xftDpi = 143.0f, .monitorWidth = 1920}, 1},
        ScaleCase{"Xft144", {.xftDpi = 144.0f, .dpi = 96.0f, .monitorWidth = 1920}, 2},
        ScaleCase{"Xft192", {.xftDpi = 192.0f, .monitorWidth = 3840}, 2},
        ScaleCase{"Xft240", {.xftDpi = 240.0f, .monitorWidth = 3840}, 3},
        ScaleCase{"Xft288", {.xftDpi = 288.0f, .monitorWidth = 3840}, 3},
        ScaleCase{"Xft960IsAtMost4", {.xftDpi = 960.0f}, 4},
        // The monitor's dpi, the same way; a 27-inch 4K monitor is 163 dpi.
        ScaleCase{"Dpi96", {.dpi = 96.0f, .monitorWidth = 1920}, 1},
        ScaleCase{"Dpi143", {.dpi = 143.0f, .monitorWidth = 2560}, 1},
        ScaleCase{"Dpi144", {.dpi = 144.0f, .monitorWidth = 2560}, 2},
        ScaleCase{"Dpi163", {.dpi = 163.0f, .monitorWidth = 3840}, 2},
        ScaleCase{"Dpi192", {.dpi = 192.0f, .monitorWidth = 2880}, 2},
        ScaleCase{"WideButDpi96", {.dpi = 96.0f, .monitorWidth = 3840}, 1},  // far away
        // Else the monitor's width.
        ScaleCase{"UnknownDpiWide", {.monitorWidth = 3200}, 2},
        ScaleCase{"UnknownDpiNarrow", {.monitorWidth = 3199}, 1},
        ScaleCase{"ZeroDpiIsUnknown", {.xftDpi = 0.0f, .dpi = 0.0f, .monitorWidth = 3840}, 2}),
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
