// The Wayland driver in this process against the tests' own compositor: the screen's size
// at each scale, crisp pixels on a scale-2 output, typed text in Windows-1252, the windows
// as toplevels with their owners as parents, and the compositor's move from a caption press.
#include <linux/input-event-codes.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <tuple>

#include "display/driver.h"
#include "display/keys.h"
#include "display/screen.h"
#include "display/wayland/wayland_driver.h"
#include "kernel/clock.h"
#include "kernel/settings.h"
#include "support/golden.h"
#include "support/test_system.h"
#include "support/wayland_compositor.h"
#include "vkeys.h"

namespace {

using w16::display::Driver;
using w16::display::InputEvent;
using w16::display::InputKind;
using w16::display::TopLevelWindow;
using w16test::WaylandCompositor;

class WaylandDriverTest : public testing::Test {
  protected:
    // The compositor, and the driver opened on it; the screen it gave, or the failure.
    w16::display::Result<SIZE> Start(WaylandCompositor::Options options, int scale = 0) {
        compositor_ = std::make_unique<WaylandCompositor>(std::move(options));
        setenv("WAYLAND_DISPLAY", compositor_->socket().c_str(), 1);
        w16::Settings settings = w16test::TestSettings("/tmp");
        settings.driver = "wayland";
        settings.scale = scale;
        auto made = w16::display::CreateWaylandDriver(settings, clock_);
        EXPECT_TRUE(made.ok()) << made.error();
        if (!made.ok())
            return w16::display::Failure{made.error()};
        driver_ = std::move(made.value());
        auto opened = driver_->Open({.title = "Grallix"});
        if (opened.ok()) {
            screen_ = std::make_unique<w16::display::Screen>(opened.value().cx, opened.value().cy,
                                                             0x000000u);
            driver_->UseScreen(*screen_);
        }
        return opened;
    }

    void TearDown() override {
        driver_.reset();
        screen_.reset();
        compositor_.reset();
        unsetenv("WAYLAND_DISPLAY");
    }

    // Lets the driver take the compositor's events until `done` holds (5 s at most); the
    // input it returned meanwhile is kept in `inputs_`.
    bool Pump(const std::function<bool()>& done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            if (done())
                return true;
            if (auto event = driver_->Wait(clock_.Millis() + 20))
                inputs_.push_back(*event);
        }
        return done();
    }

    void Present() { driver_->Present(*screen_, screen_->TakeDirty()); }

    std::optional<WaylandCompositor::SurfaceState> Shown(WaylandCompositor::Role role,
                                                         int output = 0) {
        for (auto& s : compositor_->Surfaces()) {
            if (s.alive && s.role == role &&
                (role != WaylandCompositor::Role::Lock || s.output == output) &&
                !s.picture.pixels.empty())
                return s;
        }
        return std::nullopt;
    }

    w16::kernel::Clock clock_ = w16::kernel::Clock::Real();
    std::unique_ptr<WaylandCompositor> compositor_;
    std::unique_ptr<Driver> driver_;
    std::unique_ptr<w16::display::Screen> screen_;
    std::vector<InputEvent> inputs_;
};

TEST_F(WaylandDriverTest, TheScreenIsThePrimaryOutputsLogicalSizeOverTheScale) {
    struct Case {
        WaylandCompositor::OutputShape output;
        int scale;  // W16_SCALE; 0: none given
        SIZE screen;
        const char* refusal;  // where the screen is refused, what the failure says
    };
    const Case kCases[] = {
        {{1280, 960, 1}, 0, {1280, 960}, nullptr},
        {{1280, 960, 1}, 2, {640, 480}, nullptr},
        {{2560, 1920, 2}, 0, {1280, 960}, nullptr},
        {{1280, 960, 2}, 0, {640, 480}, nullptr},
        // Logical 512 x 384 is too small: the output's device pixels serve.
        {{1024, 768, 2}, 0, {1024, 768}, nullptr},
        {{1024, 768, 2}, 1, {}, "smaller than the 640 x 480"},
        {{1280, 960, 1}, 3, {}, "smaller than the 640 x 480"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.output.width << "x" << c.output.height << " scale "
                                        << c.output.scale << ", W16_SCALE " << c.scale);
        auto opened = Start({.outputs = {c.output}}, c.scale);
        if (c.refusal) {
            ASSERT_FALSE(opened.ok());
            EXPECT_NE(opened.error().find(c.refusal), std::string::npos) << opened.error();
        } else {
            ASSERT_TRUE(opened.ok()) << opened.error();
            EXPECT_EQ(opened.value().cx, c.screen.cx);
            EXPECT_EQ(opened.value().cy, c.screen.cy);
        }
        TearDown();
    }
}

// A saver's window on a scaled output: the lock surface's buffer has the device pixels,
// each screen pixel a block of one colour. At a fractional scale (1.5, which the output
// announces as 2) the buffer is shown through a viewport at the logical size.
TEST_F(WaylandDriverTest, AScaledOutputShowsEachPixelAsABlock) {
    struct Case {
        WaylandCompositor::OutputShape output;
        int bufferScale;
        int viewportWidth, viewportHeight;  // 0: no viewport
        const char* picture;
    };
    const Case kCases[] = {
        {{1280, 960, 2}, 2, 0, 0, "wayland_scale2"},
        {{1920, 1440, 2, 180}, 1, 1280, 960, "wayland_scale1_5"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.picture);
        ASSERT_TRUE(Start({.outputs = {c.output}}).ok());
        const int width = screen_->width(), height = screen_->height();
        ASSERT_EQ(width * c.output.scale, c.output.width);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                screen_->Row(y)[x] =
                    ((x / 8 + y / 8) % 2) ? 0xFF0000u : static_cast<uint32_t>(x * 7 + y);
        }
        screen_->MarkDirty(RECT{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)});
        driver_->PlaceWindow(TopLevelWindow{
            .id = 7,
            .rect = {0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)},
            .title = "Grallix",
            .popup = true,
            .topmost = true});
        Present();
        ASSERT_TRUE(Pump([&] { return Shown(WaylandCompositor::Role::Lock).has_value(); }));
        auto lock = *Shown(WaylandCompositor::Role::Lock);
        ASSERT_EQ(lock.picture.width, c.output.width);
        ASSERT_EQ(lock.picture.height, c.output.height);
        EXPECT_EQ(lock.bufferScale, c.bufferScale);
        EXPECT_EQ(lock.viewportWidth, c.viewportWidth);
        EXPECT_EQ(lock.viewportHeight, c.viewportHeight);
        w16test::WritePicture(lock.picture, w16test::PicturePath(c.picture));
        const int block = c.output.scale;
        for (int y = 0; y < lock.picture.height; ++y) {
            for (int x = 0; x < lock.picture.width; ++x) {
                ASSERT_EQ(lock.picture.pixels[y * lock.picture.width + x],
                          screen_->Row(y / block)[x / block])
                    << "at " << x << "," << y;
            }
        }
        TearDown();
    }
}

// Keys typed on a French layout: the characters arrive in Windows-1252 (é is 0xE9, € 0x80),
// Enter types nothing printable.
TEST_F(WaylandDriverTest, TypedTextArrivesInWindows1252) {
    ASSERT_TRUE(Start({.layout = "fr"}).ok());
    driver_->PlaceWindow(TopLevelWindow{.id = 3, .rect = {10, 10, 310, 210}, .title = "Grallix"});
    Present();
    ASSERT_TRUE(Pump([&] { return Shown(WaylandCompositor::Role::Toplevel).has_value(); }));
    compositor_->Focus();
    compositor_->Press(KEY_2);  // é
    compositor_->Key(KEY_RIGHTALT, true);
    compositor_->Press(KEY_E);  // AltGr+E: €
    compositor_->Key(KEY_RIGHTALT, false);
    compositor_->Press(KEY_ENTER);
    std::vector<std::string> typed;
    ASSERT_TRUE(Pump([&] {
        typed.clear();
        for (const InputEvent& e : inputs_) {
            if (e.kind == InputKind::KeyDown && e.virtualKey != VK_MENU)
                typed.push_back(e.text.value_or("?"));
        }
        return typed.size() == 3;
    }));
    EXPECT_EQ(typed[0], "\xE9");
    EXPECT_EQ(typed[1], "\x80");
    EXPECT_EQ(typed[2], "");
}

// A key is the key of what the keymap puts on it, as on X11 (a virtual keyboard's keymap puts
// anything on any code); one whose keysym is no key of the US layout goes by where it stands.
TEST_F(WaylandDriverTest, KeysAreWhatTheKeymapPutsOnThem) {
    struct Case {
        const char* layout;
        uint32_t evdevKey;
        WORD virtualKey;
    };
    const Case kCases[] = {
        {"us", KEY_Q, 'Q'}, {"us", KEY_ESC, VK_ESCAPE}, {"fr", KEY_Q, 'A'},
        {"fr", KEY_A, 'Q'}, {"fr", KEY_SEMICOLON, 'M'}, {"fr", KEY_M, w16::display::kVkOemComma},
        {"fr", KEY_2, '2'},  // é: no key of the US layout
        {"de", KEY_Y, 'Z'}, {"de", KEY_F5, VK_F5},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.layout) + " key " + std::to_string(c.evdevKey));
        driver_.reset();
        inputs_.clear();
        ASSERT_TRUE(Start({.layout = c.layout}).ok());
        driver_->PlaceWindow(
            TopLevelWindow{.id = 3, .rect = {10, 10, 310, 210}, .title = "Grallix"});
        Present();
        ASSERT_TRUE(Pump([&] { return Shown(WaylandCompositor::Role::Toplevel).has_value(); }));
        compositor_->Focus();
        compositor_->Press(c.evdevKey);
        ASSERT_TRUE(Pump([&] {
            return std::count_if(inputs_.begin(), inputs_.end(), [](const InputEvent& e) {
                       return e.kind == InputKind::KeyDown || e.kind == InputKind::KeyUp;
                   }) == 2;
        }));
        for (const InputEvent& e : inputs_) {
            if (e.kind == InputKind::KeyDown || e.kind == InputKind::KeyUp) {
                EXPECT_EQ(e.virtualKey, c.virtualKey);
            }
        }
    }
}

// The configure dialog and the dialog it opens: toplevels titled in UTF-8, "grallix" their
// app id, the owned one the child of its owner's, no server-side decoration, each its own
// size; a press on the caption hands the move to the compositor and the release to USER.
TEST_F(WaylandDriverTest, WindowsAreToplevelsWithTheirOwnersAsParents) {
    ASSERT_TRUE(Start({}).ok());
    for (int y = 0; y < screen_->height(); ++y) {
        for (int x = 0; x < screen_->width(); ++x) screen_->Row(y)[x] = x * 3 + y * 5000;
    }
    screen_->MarkDirty(RECT{0, 0, static_cast<int16_t>(screen_->width()),
                            static_cast<int16_t>(screen_->height())});
    driver_->PlaceWindow(
        TopLevelWindow{.id = 1, .rect = {100, 100, 500, 400}, .title = "Grallix Setup"});
    driver_->PlaceWindow(TopLevelWindow{
        .id = 2, .rect = {150, 150, 350, 250}, .title = "Caf\xE9", .owner = 1, .popup = true});
    Present();
    ASSERT_TRUE(Pump([&] {
        int shown = 0;
        for (auto& s : compositor_->Surfaces()) shown += !s.picture.pixels.empty();
        return shown == 2;
    }));
    auto surfaces = compositor_->Surfaces();
    ASSERT_EQ(surfaces.size(), 2u);
    const auto& setup = surfaces[0];
    const auto& owned = surfaces[1];
    EXPECT_EQ(setup.title, "Grallix Setup");
    EXPECT_EQ(owned.title, "Caf\xC3\xA9");
    EXPECT_EQ(setup.appId, "grallix");
    EXPECT_EQ(owned.parent, setup.id);
    EXPECT_EQ(setup.parent, 0);
    EXPECT_TRUE(setup.clientSideDecoration);
    EXPECT_EQ(setup.picture.width, 400);
    EXPECT_EQ(owned.picture.height, 100);
    // Each window's toplevel shows its own part of the screen, pixel for pixel.
    for (const auto& [shown, left, top] : {std::tuple{&setup, 100, 100}, {&owned, 150, 150}}) {
        for (int y = 0; y < shown->picture.height; ++y) {
            for (int x = 0; x < shown->picture.width; ++x) {
                ASSERT_EQ(shown->picture.pixels[y * shown->picture.width + x],
                          screen_->Row(top + y)[left + x] & 0xFFFFFFu)
                    << shown->title << " at " << x << "," << y;
            }
        }
    }

    compositor_->Point(setup.id, 20, 5);
    compositor_->Button(BTN_LEFT, true);
    ASSERT_TRUE(
        Pump([&] { return !inputs_.empty() && inputs_.back().kind == InputKind::ButtonDown; }));
    EXPECT_EQ(inputs_.back().position.x, 120);
    EXPECT_EQ(inputs_.back().position.y, 105);
    inputs_.clear();
    EXPECT_TRUE(driver_->MoveByWindowSystem(1));
    ASSERT_TRUE(Pump([&] { return compositor_->Surface(setup.id)->moves == 1; }));
    ASSERT_TRUE(Pump([&] { return !inputs_.empty(); }));
    EXPECT_EQ(inputs_[0].kind, InputKind::ButtonUp);
}

}  // namespace
