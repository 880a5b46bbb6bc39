// The SDL driver on a real X server (Xvfb, started here): full screen at the monitor's
// size, the desktop copied before the window maps, dirty rectangles on the screen, real
// keys and mouse as events, and what the window system does to the window from outside.
#include "display/sdl/sdl_driver.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "display/display.h"
#include "display/screen.h"
#include "kernel/clock.h"
#include "kernel/kernel_state.h"
#include "task.h"
#include "support/test_system.h"
#include "support/xvfb.h"
#include "user/user.h"
// Last, after gtest and the platform, whose names Xlib's macros (None, Status) would replace.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using w16::display::Driver;
using w16::display::InputEvent;
using w16::display::InputKind;

constexpr const char* kTitle = "w16 sdl test";
constexpr uint32_t kSaverWindow = 0x1234;  // the platform's handle of the saver's window

constexpr uint32_t kDesktop = 0x336699;
constexpr uint32_t kDialogColour = 0xC00000;
constexpr uint32_t kOwnedColour = 0x00A000;
const w16::display::TopLevelWindow kDialog{
    .id = 1, .rect = RECT{100, 80, 400, 280}, .title = "Setup \x96 Grallix"};
const w16::display::TopLevelWindow kOwned{
    .id = 2, .rect = RECT{500, 300, 700, 400}, .title = "Change Password", .owner = 1};

// Draws as GDI does: the pixels, and the note of what changed.
void Fill(w16::display::Screen& screen, RECT r, uint32_t colour) {
    for (int y = r.top; y < r.bottom; ++y)
        std::fill(screen.Row(y) + r.left, screen.Row(y) + r.right, colour);
    screen.MarkDirty(r);
}

class SdlDriver : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        xvfb_ = new w16test::Xvfb;
        if (xvfb_->running())
            setenv("DISPLAY", xvfb_->display().c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete xvfb_;
        xvfb_ = nullptr;
    }

    void SetUp() override {
        if (!xvfb_->running() && w16test::Xvfb::MayBeMissing())
            GTEST_SKIP() << "Xvfb cannot start here";
        ASSERT_TRUE(xvfb_->running()) << "Xvfb cannot start (set GRALLIX_ALLOW_NO_XVFB=1 to skip)";
        x_ = std::make_unique<w16test::XClient>();
        ASSERT_TRUE(x_->connected());
    }
    void TearDown() override {
        Close();
        x_.reset();
    }

    // Opens the driver through a Display, which makes the screen, and, as a saver, places a
    // window that covers the screen; then, unless told not to, presents the whole screen.
    SIZE Open(bool saver = true, bool present = true) {
        w16::display::ScreenRequest request;
        request.title = kTitle;
        request.icon = icon_;
        display_ = std::make_unique<w16::display::Display>(settings_, clock_,
                                                           w16::display::CreateSdlDriver, request);
        EXPECT_TRUE(display_->ok()) << display_->error();
        if (!display_->ok())
            return SIZE{0, 0};
        driver_ = display_->driver();
        screen_ = &display_->screen();
        SIZE size{static_cast<int16_t>(screen_->width()), static_cast<int16_t>(screen_->height())};
        if (saver) {
            driver_->PlaceWindow(w16::display::TopLevelWindow{.id = kSaverWindow,
                                                              .rect = RECT{0, 0, size.cx, size.cy},
                                                              .popup = true,
                                                              .topmost = true});
        }
        if (present)
            PresentAll();
        Settle();
        return size;
    }

    // Ends the driver, and the screen with it.
    void Close() {
        display_.reset();
        driver_ = nullptr;
        screen_ = nullptr;
    }

    void PresentAll() {
        RECT all{0, 0, static_cast<int16_t>(screen_->width()),
                 static_cast<int16_t>(screen_->height())};
        driver_->Present(*screen_, std::span<const RECT>(&all, 1));
    }

    // Lets the server and SDL finish mapping the window; events that arrive go to `seen`.
    void Settle() { Collect(300); }

    // Waits up to `ms` for events, keeping them all.
    void Collect(int ms) {
        uint64_t end = clock_.Millis() + ms;
        while (clock_.Millis() < end) {
            if (auto event = driver_->Wait(end))
                seen_.push_back(*event);
        }
    }

    // Waits until an event of this kind arrives (up to 3 s) and returns it.
    std::optional<InputEvent> Next(InputKind kind, int ms = 3000) {
        for (auto it = seen_.begin(); it != seen_.end(); ++it) {
            if (it->kind == kind) {
                InputEvent event = *it;
                seen_.erase(seen_.begin(), it + 1);
                return event;
            }
        }
        uint64_t end = clock_.Millis() + ms;
        while (clock_.Millis() < end) {
            auto event = driver_->Wait(end);
            if (event && event->kind == kind)
                return event;
        }
        return std::nullopt;
    }

    void Run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

    static w16test::Xvfb* xvfb_;
    std::unique_ptr<w16test::XClient> x_;
    w16::Settings settings_;
    w16::kernel::Clock clock_ = w16::kernel::Clock::Real();
    std::unique_ptr<w16::display::Display> display_;
    Driver* driver_ = nullptr;                // the Display's
    w16::display::Screen* screen_ = nullptr;  // the Display's
    std::vector<InputEvent> seen_;
    std::optional<w16::display::Picture> icon_;  // the window's icon, when a test gives one
};

w16test::Xvfb* SdlDriver::xvfb_ = nullptr;

TEST_F(SdlDriver, FullScreenCoversTheMonitorAndStartsAsTheDesktop) {
    x_->PaintDesktop(0x336699);
    SIZE size = Open();
    EXPECT_EQ(size.cx, 1920);
    EXPECT_EQ(size.cy, 1080);
    // Xvfb has shared memory: the desktop is read into the framebuffer the screen lives in.
    ASSERT_TRUE(driver_->Framebuffer());
    EXPECT_EQ(screen_->Pixels().data(), driver_->Framebuffer());
    EXPECT_EQ(screen_->Row(500)[700], 0x336699u);
    EXPECT_EQ(screen_->Row(1079)[1919], 0x336699u);
}

// A dialog alone never needs the desktop, and none is read; a saver's window brings it,
// under what was drawn before.
TEST_F(SdlDriver, TheDesktopIsReadWhenASaverComesAndNeverForADialog) {
    x_->PaintDesktop(kDesktop);
    SIZE size = Open(false, false);
    Fill(*screen_, kDialog.rect, kDialogColour);
    driver_->PlaceWindow(kDialog);
    PresentAll();
    Settle();
    EXPECT_EQ(screen_->Row(10)[10], 0u) << "outside the dialog nothing was read";
    EXPECT_EQ(x_->Pixel(150, 100), kDialogColour);

    driver_->RemoveWindow(kDialog.id);
    driver_->PlaceWindow(w16::display::TopLevelWindow{
        .id = kSaverWindow, .rect = RECT{0, 0, size.cx, size.cy}, .popup = true, .topmost = true});
    EXPECT_EQ(screen_->Row(10)[10], 0u) << "the saver may still draw over all of it";
    PresentAll();
    Settle();
    EXPECT_EQ(screen_->Row(10)[10], kDesktop) << "read as the saver's window first shows";
    EXPECT_EQ(screen_->Row(100)[150], kDialogColour) << "what was drawn stays";
    EXPECT_EQ(x_->Pixel(10, 10), kDesktop);
    EXPECT_EQ(x_->Pixel(150, 100), kDialogColour);
}

// A task that ends before it shows anything (a second saver) shows nothing at all.
TEST_F(SdlDriver, TheWindowMapsAtTheFirstPresentationOnly) {
    Open(true, false);
    EXPECT_EQ(x_->FindWindow(kTitle), 0u);
    EXPECT_TRUE(x_->KeyboardFree()) << "nothing to grab with yet";
    PresentAll();
    EXPECT_NE(x_->FindWindow(kTitle, std::chrono::milliseconds(2000)), 0u);
    Collect(100);
    EXPECT_FALSE(x_->KeyboardFree()) << "the saver's grab is in place once its window shows";
}

// The window system shows the program's icon, alpha and all, and knows the window's class
// by the program's name rather than the executable's.
TEST_F(SdlDriver, TheWindowCarriesTheIconAndTheProgramsClass) {
    icon_ = w16::display::Picture{3, 2, {0xFF112233u, 0, 0x80FFFFFFu, 1, 2, 0xFF000000u}};
    Open();
    unsigned long window = x_->FindWindow(kTitle, std::chrono::milliseconds(2000));
    ASSERT_NE(window, 0u);
    ::Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0,
                                 1024, False, XA_CARDINAL, &type, &format, &count, &after, &data),
              Success);
    // Format 32 arrives as longs (of 32 bits each, the upper ones not for us): width,
    // height, then the pixels as 0xAARRGGBB.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    ASSERT_EQ(count, 2u + 6u);
    EXPECT_EQ(values[0], 3u);
    EXPECT_EQ(values[1], 2u);
    std::vector<uint32_t> pixels(values + 2, values + count);
    EXPECT_EQ(pixels, icon_->pixels);
    XFree(data);
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(display, window, &hint));
    EXPECT_STREQ(hint.res_name, "grallix");
    EXPECT_STREQ(hint.res_class, "grallix");
    XFree(hint.res_name);
    XFree(hint.res_class);
    XCloseDisplay(display);
}

TEST_F(SdlDriver, PresentShowsTheDirtyRectanglesOnly) {
    Open();
    for (int y = 0; y < screen_->height(); ++y)
        std::fill_n(screen_->Row(y), screen_->width(), 0x00FF00);
    RECT first{100, 100, 306, 306};
    driver_->Present(*screen_, std::span<const RECT>(&first, 1));
    // Presenting waits for no answer: the server gets a moment to draw what it was sent,
    // before the pixels it reads change again.
    Collect(100);
    for (int y = 0; y < screen_->height(); ++y)
        std::fill_n(screen_->Row(y), screen_->width(), 0xFF0000);
    RECT second{400, 400, 410, 410};
    driver_->Present(*screen_, std::span<const RECT>(&second, 1));
    // A rectangle partly off the screen shows its part on it.
    RECT edge{1900, 1070, 2100, 1300};
    driver_->Present(*screen_, std::span<const RECT>(&edge, 1));
    Collect(100);
    EXPECT_EQ(x_->Pixel(1919, 1079), 0xFF0000u);
    EXPECT_EQ(x_->Pixel(150, 150), 0x00FF00u);
    EXPECT_EQ(x_->Pixel(405, 405), 0xFF0000u);
    EXPECT_NE(x_->Pixel(50, 50), 0x00FF00u) << "outside every dirty rectangle";
    EXPECT_NE(x_->Pixel(50, 50), 0xFF0000u);
}

TEST_F(SdlDriver, RealKeysArriveAsVirtualKeys) {
    Open();
    Run("xdotool key a");
    auto down = Next(InputKind::KeyDown);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->virtualKey, 'A');
    auto up = Next(InputKind::KeyUp);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->virtualKey, 'A');
    Run("xdotool key shift+F1");
    auto shift = Next(InputKind::KeyDown);
    auto f1 = Next(InputKind::KeyDown);
    ASSERT_TRUE(shift && f1);
    EXPECT_EQ(shift->virtualKey, VK_SHIFT);
    EXPECT_EQ(f1->virtualKey, VK_F1);
}

// Alt and F10 tapped alone arrive as a press and a release of their own virtual key, from
// which USER makes WM_SYSKEYDOWN and WM_SYSKEYUP and so the keyboard's menu.
TEST_F(SdlDriver, ALoneAltOrF10ArrivesAsItsOwnPressAndRelease) {
    Open();
    for (const char* key : {"alt", "F10"}) {
        Run(std::string("xdotool key ") + key);
        auto down = Next(InputKind::KeyDown);
        auto up = Next(InputKind::KeyUp);
        ASSERT_TRUE(down && up) << key;
        WORD vk = std::string(key) == "alt" ? VK_MENU : VK_F10;
        EXPECT_EQ(down->virtualKey, vk) << key;
        EXPECT_EQ(up->virtualKey, vk) << key;
    }
}

// A key-down carries the text it typed, in Windows-1252, taken together with it so that
// nothing arrives twice; a key that types nothing printable carries none, and text from a
// key SDL has no code for comes alone. So it is with the focus, and under the saver's grab,
// which brings the keys whatever has the focus.
TEST_F(SdlDriver, RealKeysCarryTheTextTheyTyped) {
    ASSERT_TRUE(x_->PutOnKey("bracketleft", "eacute"));
    ASSERT_TRUE(x_->PutOnKey("bracketright", "EuroSign"));
    ASSERT_TRUE(x_->PutOnKey("semicolon", "Greek_OMEGA"));
    ASSERT_TRUE(x_->PutOnKey("", "udiaeresis"));
    for (bool grab : {false, true}) {
        // A native window that SDL focuses as it maps it (no window manager runs), or the
        // saver's, whose grab is taken while another window has the focus.
        Open(grab, false);
        if (grab) {
            unsigned long other = x_->CreateWindow(0, 0, 50, 50, 0x00FF00);
            Run("xdotool windowfocus --sync " + std::to_string(other));
            Settle();
        } else {
            driver_->PlaceWindow(kDialog);
            driver_->ActivateWindow(kDialog.id);
        }
        PresentAll();
        Settle();
        seen_.clear();
        Run("xdotool key --delay 20 a eacute EuroSign Greek_OMEGA Return udiaeresis");
        Collect(500);
        std::vector<std::string> typed, alone;
        for (const InputEvent& e : seen_) {
            if (e.kind == InputKind::KeyDown && e.text)
                typed.push_back(*e.text);
            if (e.kind == InputKind::Text)
                alone.push_back(e.text.value_or("(none)"));
        }
        std::vector<std::string> expected{"a", "\xE9", "\x80",
                                          std::string(1, w16::display::kUntypable), ""};
        EXPECT_EQ(typed, expected) << (grab ? "grabbed" : "focused");
        EXPECT_EQ(alone, std::vector<std::string>{"\xFC"}) << (grab ? "grabbed" : "focused");
        Close();
        seen_.clear();
    }
}

TEST_F(SdlDriver, RealMouseArrivesButTheStartAndOurOwnWarpsDoNot) {
    Open();
    for (const auto& event : seen_) {
        EXPECT_NE(event.kind, InputKind::MouseMove)
            << "SDL's first report of the pointer is no movement";
    }
    POINT start = driver_->Pointer();
    EXPECT_EQ(start.x, 960);
    EXPECT_EQ(start.y, 540);
    driver_->WarpCursor(POINT{100, 100});
    Collect(300);
    for (const auto& event : seen_) EXPECT_NE(event.kind, InputKind::MouseMove) << "our own warp";
    Run("xdotool mousemove 300 200");
    auto move = Next(InputKind::MouseMove);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->position.x, 300);
    EXPECT_EQ(move->position.y, 200);
    Run("xdotool click 3");
    auto down = Next(InputKind::ButtonDown);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->button, w16::display::MouseButton::Right);
    EXPECT_EQ(down->position.x, 300);
    ASSERT_TRUE(Next(InputKind::ButtonUp));
}

using Placement = w16test::XClient::Placement;

// The window's title as the window-manager hints have it, UTF-8.
std::string NameOf(unsigned long window) {
    ::Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024,
                           False, XInternAtom(display, "UTF8_STRING", False), &type, &format,
                           &count, &after, &data) == Success &&
        data) {
        name.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    XCloseDisplay(display);
    return name;
}

// Outside saver mode each top-level window is a native window of its own where the window
// stands, the owned one transient for its owner's, and nothing else of the screen shows.
TEST_F(SdlDriver, OutsideSaverModeEachWindowIsANativeWindow) {
    x_->PaintDesktop(kDesktop);
    SIZE size = Open(false, false);
    EXPECT_EQ(size.cx, 1920) << "the screen is the monitor's";
    Fill(*screen_, RECT{0, 0, size.cx, size.cy}, 0x202020);
    Fill(*screen_, kDialog.rect, kDialogColour);
    Fill(*screen_, kOwned.rect, kOwnedColour);
    driver_->PlaceWindow(kDialog);
    driver_->PlaceWindow(kOwned);
    driver_->ActivateWindow(1);
    PresentAll();
    Settle();
    unsigned long dialog = x_->FindWindow("Grallix", std::chrono::milliseconds(2000));
    unsigned long owned = x_->FindWindow("Change Password", std::chrono::milliseconds(2000));
    ASSERT_NE(dialog, 0u);
    ASSERT_NE(owned, 0u);
    EXPECT_EQ(NameOf(dialog), "Setup \xE2\x80\x93 Grallix") << "the caption in UTF-8";
    EXPECT_EQ(x_->PlacementOf(dialog), (Placement{100, 80, 300, 200, 0}));
    EXPECT_EQ(x_->PlacementOf(owned), (Placement{500, 300, 200, 100, dialog}));
    EXPECT_EQ(x_->Pixel(110, 90), kDialogColour);
    EXPECT_EQ(x_->Pixel(699, 399), kOwnedColour);
    EXPECT_EQ(x_->Pixel(50, 50), kDesktop) << "nothing of the screen outside the windows shows";
    EXPECT_EQ(x_->FindWindow(kTitle), 0u) << "no full-screen window";

    // Moved, and presented in part: only what is dirty goes into each window.
    w16::display::TopLevelWindow moved = kDialog;
    moved.rect = RECT{120, 90, 420, 290};
    driver_->PlaceWindow(moved);
    Fill(*screen_, RECT{0, 0, size.cx, size.cy}, 0x0000FF);
    RECT dirty{600, 350, 800, 450};
    driver_->Present(*screen_, std::span<const RECT>(&dirty, 1));
    Collect(200);
    EXPECT_EQ(x_->PlacementOf(dialog), (Placement{120, 90, 300, 200, 0}));
    EXPECT_EQ(x_->Pixel(650, 380), 0x0000FFu);
    EXPECT_EQ(x_->Pixel(520, 310), kOwnedColour) << "outside the dirty rectangle";
    EXPECT_EQ(x_->Pixel(750, 420), kDesktop) << "outside every window";

    // Owned by nothing any more: a window of its own, transient for none.
    w16::display::TopLevelWindow free = kOwned;
    free.owner = 0;
    driver_->PlaceWindow(free);
    PresentAll();
    Collect(200);
    owned = x_->FindWindow("Change Password", std::chrono::milliseconds(2000));
    ASSERT_NE(owned, 0u);
    EXPECT_EQ(x_->PlacementOf(owned), (Placement{500, 300, 200, 100, 0}));

    driver_->RemoveWindow(2);
    Collect(200);
    EXPECT_EQ(x_->FindWindow("Change Password"), 0u);
    EXPECT_NE(x_->FindWindow("Setup"), 0u);
    EXPECT_TRUE(x_->KeyboardFree()) << "nothing is grabbed outside saver mode";
}

// What the window system does to a native window reaches the platform naming the window:
// its move (not the echo of our own placement) and its close request.
TEST_F(SdlDriver, TheWindowSystemsMoveAndCloseOfANativeWindowArrive) {
    Open(false, false);
    driver_->PlaceWindow(kDialog);
    driver_->PlaceWindow(kOwned);
    PresentAll();
    Settle();
    for (const InputEvent& e : seen_) EXPECT_NE(e.kind, InputKind::WindowMoved) << "our own";
    unsigned long owned = x_->FindWindow("Change Password", std::chrono::milliseconds(2000));
    ASSERT_NE(owned, 0u);
    Run("xdotool windowmove " + std::to_string(owned) + " 640 500");
    auto moved = Next(InputKind::WindowMoved);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->window, 2u);
    EXPECT_EQ(moved->position.x, 640);
    EXPECT_EQ(moved->position.y, 500);
    x_->SendCloseRequest(owned);
    auto close = Next(InputKind::CloseRequest);
    ASSERT_TRUE(close);
    EXPECT_EQ(close->window, 2u);
}

// W16_SCALE=2: the screen is half the monitor, each platform pixel shows as 2 x 2, and the
// mouse's positions come back in the platform's pixels.
TEST_F(SdlDriver, AScaledWindowShowsEachPixelTwiceOverAndTheMouseScalesBack) {
    x_->PaintDesktop(kDesktop);
    settings_.scale = 2;
    SIZE size = Open(false, false);
    EXPECT_EQ(size.cx, 960);
    EXPECT_EQ(size.cy, 540);
    Fill(*screen_, kDialog.rect, kDialogColour);
    Fill(*screen_, RECT{101, 81, 102, 82}, 0xFFFFFF);
    driver_->PlaceWindow(kDialog);
    driver_->ActivateWindow(1);
    PresentAll();
    Settle();
    unsigned long dialog = x_->FindWindow("Grallix", std::chrono::milliseconds(2000));
    ASSERT_NE(dialog, 0u);

    EXPECT_EQ(x_->PlacementOf(dialog), (Placement{200, 160, 600, 400, 0}));
    for (auto [x, y] : {std::pair{202, 162}, {203, 162}, {202, 163}, {203, 163}})
        EXPECT_EQ(x_->Pixel(x, y), 0xFFFFFFu) << x << "," << y;
    EXPECT_EQ(x_->Pixel(201, 162), kDialogColour);
    EXPECT_EQ(x_->Pixel(204, 164), kDialogColour);
    Run("xdotool mousemove 251 171");
    auto move = Next(InputKind::MouseMove);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->position.x, 125);
    EXPECT_EQ(move->position.y, 85);

    // Made larger, it shows its new bottom-right pixel too.
    w16::display::TopLevelWindow larger = kDialog;
    larger.rect = RECT{100, 80, 500, 330};
    Fill(*screen_, larger.rect, kDialogColour);
    Fill(*screen_, RECT{498, 328, 499, 329}, 0xFFFFFF);
    driver_->PlaceWindow(larger);
    PresentAll();
    Settle();
    EXPECT_EQ(x_->Pixel(997, 657), 0xFFFFFFu);
    EXPECT_EQ(x_->Pixel(995, 655), kDialogColour);
}

// A scaled saver: the screen starts as every other pixel of the desktop, so that the copy
// shows where the desktop was, and covers the monitor with each pixel as 2 x 2.
TEST_F(SdlDriver, AScaledSaverShowsTheDesktopCopyAtTheScaledSize) {
    x_->PaintDesktop(kDesktop);
    unsigned long corner = x_->CreateWindow(0, 0, 4, 4, 0xFFFF00);
    settings_.scale = 2;
    SIZE size = Open();
    x_->DestroyWindow(corner);
    EXPECT_EQ(size.cx, 960);
    EXPECT_EQ(size.cy, 540);
    EXPECT_FALSE(driver_->Framebuffer()) << "the screen is not the monitor's image";
    EXPECT_EQ(screen_->Row(0)[0], 0xFFFF00u);
    EXPECT_EQ(screen_->Row(0)[1], 0xFFFF00u) << "the monitor's pixel 2";
    EXPECT_EQ(screen_->Row(0)[2], kDesktop) << "the monitor's pixel 4";
    EXPECT_EQ(screen_->Row(539)[959], kDesktop);
    Fill(*screen_, RECT{0, 0, size.cx, size.cy}, 0x000000);
    Fill(*screen_, RECT{959, 539, 960, 540}, 0xFFFFFF);
    PresentAll();
    Settle();
    EXPECT_EQ(x_->Pixel(1918, 1078), 0xFFFFFFu);
    EXPECT_EQ(x_->Pixel(1919, 1079), 0xFFFFFFu);
    EXPECT_EQ(x_->Pixel(1917, 1078), 0u);
    EXPECT_FALSE(x_->KeyboardFree()) << "a running saver holds the keyboard";
}

// A running saver keeps the keyboard to itself for as long as its window shows and covers
// the screen, and shows the program's other windows inside its own; once its window goes
// or no longer covers the screen, they are native windows.
TEST_F(SdlDriver, ARunningSaverHoldsTheKeyboardAndItsScreenWhileItsWindowCoversIt) {
    for (bool removed : {true, false}) {
        SIZE size = Open();
        driver_->PlaceWindow(kDialog);
        PresentAll();
        Collect(100);
        EXPECT_FALSE(x_->KeyboardFree());
        EXPECT_EQ(x_->FindWindow("Grallix"), 0u) << "inside the saver's screen";
        if (removed) {
            driver_->RemoveWindow(kSaverWindow);
        } else {
            driver_->PlaceWindow(w16::display::TopLevelWindow{.id = kSaverWindow,
                                                              .rect = RECT{0, 0, size.cx, 100},
                                                              .popup = true,
                                                              .topmost = true});
        }
        PresentAll();
        Collect(100);
        EXPECT_TRUE(x_->KeyboardFree()) << removed;
        EXPECT_EQ(x_->FindWindow(kTitle), 0u) << "the full-screen window is gone";
        EXPECT_NE(x_->FindWindow("Grallix", std::chrono::milliseconds(2000)), 0u) << removed;
        Close();
    }
}

// What a window manager sends when the user closes a window: WM_DELETE_WINDOW.
TEST_F(SdlDriver, ACloseRequestOfTheWindowSystemArrivesAndEndsNothing) {
    Open();
    unsigned long window = x_->FindWindow(kTitle);
    ASSERT_NE(window, 0u);
    x_->SendCloseRequest(window);
    EXPECT_TRUE(Next(InputKind::CloseRequest));
    EXPECT_FALSE(driver_->Ended());
    EXPECT_NE(x_->FindWindow(kTitle), 0u) << "the window is still there";
}

TEST_F(SdlDriver, AWindowDestroyedFromOutsideEndsTheTaskWithoutACrash) {
    Open();
    unsigned long window = x_->FindWindow(kTitle);
    ASSERT_NE(window, 0u);
    Run("xdotool windowclose " + std::to_string(window));
    EXPECT_TRUE(Next(InputKind::Terminate));
    EXPECT_TRUE(driver_->Ended());
    RECT all{0, 0, 1920, 1080};
    driver_->Present(*screen_, std::span<const RECT>(&all, 1));
    driver_->WarpCursor(POINT{5, 5});
    driver_->PlaceWindow(kDialog);
    driver_->RemoveWindow(kSaverWindow);
    Close();
}

TEST_F(SdlDriver, ATerminateRequestWakesAWaitThatSleeps) {
    Open();
    std::thread other([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        driver_->RequestTerminate();
    });
    auto event = driver_->Wait(std::nullopt);
    other.join();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, InputKind::Terminate);
    EXPECT_EQ(driver_->EndStatus(), 143);
}

// Task start-up asks for no full screen: the screen is the monitor for every program and
// command line (only the saver's window, later, makes it show full screen), divided by the
// scale.
SIZE screenSeen;
int ScreenSizeWinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    auto& screen = w16::System::Current().display().screen();
    screenSeen = SIZE{static_cast<int16_t>(screen.width()), static_cast<int16_t>(screen.height())};
    return 0;
}

TEST_F(SdlDriver, TaskStartUpGivesEveryProgramTheMonitorsScreen) {
    w16test::TempDir dir;
    w16::Settings settings = w16test::TestSettings(dir.path());
    settings.driver = "sdl";
    settings.screen = SIZE{320, 200};
    const w16::kernel::ModuleImage saver{.name = "SAVER", .description = "SCRNSAVE : Test"};
    const w16::kernel::ModuleImage program{.name = "PROG", .description = "A program"};
    struct Case {
        const w16::kernel::ModuleImage* image;
        const char* argument;
        int scale;
        SIZE screen;
    };
    for (const Case& c : {Case{&saver, "/s", 0, {1920, 1080}}, Case{&saver, "/c", 0, {1920, 1080}},
                          Case{&program, "/s", 0, {1920, 1080}}, Case{&saver, "/c", 2, {960, 540}},
                          Case{&saver, "/s", 3, {640, 360}}}) {
        settings.scale = c.scale;
        ASSERT_EQ(w16::RunTask(settings, *c.image, ScreenSizeWinMain, {c.argument}), 0);
        EXPECT_EQ(screenSeen.cx, c.screen.cx)
            << c.image->name << " " << c.argument << " " << c.scale;
        EXPECT_EQ(screenSeen.cy, c.screen.cy)
            << c.image->name << " " << c.argument << " " << c.scale;
    }
}

// Without shared memory (a remote display) every window is presented through SDL's window
// surface: the native windows' dirty parts and the scaled saver's screen, each pixel 2 x 2.
class SdlDriverWithoutSharedMemory : public SdlDriver {
  protected:
    static void SetUpTestSuite() {
        xvfb_ = new w16test::Xvfb("1920x1080x24", {"-extension", "MIT-SHM"});
        if (xvfb_->running())
            setenv("DISPLAY", xvfb_->display().c_str(), 1);
    }
};

TEST_F(SdlDriverWithoutSharedMemory, PresentsThroughTheWindowSurfaces) {
    x_->PaintDesktop(kDesktop);
    settings_.scale = 2;
    SIZE size = Open(false, false);
    EXPECT_FALSE(driver_->Framebuffer());
    Fill(*screen_, RECT{0, 0, size.cx, size.cy}, 0x202020);
    Fill(*screen_, kDialog.rect, kDialogColour);
    Fill(*screen_, RECT{101, 81, 102, 82}, 0xFFFFFF);
    driver_->PlaceWindow(kDialog);
    driver_->PlaceWindow(kOwned);
    PresentAll();
    Settle();
    for (auto [x, y] : {std::pair{202, 162}, {203, 163}})
        EXPECT_EQ(x_->Pixel(x, y), 0xFFFFFFu) << x << "," << y;
    EXPECT_EQ(x_->Pixel(204, 164), kDialogColour);
    EXPECT_EQ(x_->Pixel(1000, 600), 0x202020u) << "the owned window, from the screen";
    EXPECT_EQ(x_->Pixel(150, 150), kDesktop);

    Fill(*screen_, RECT{0, 0, size.cx, size.cy}, 0x0000FF);
    RECT dirty{100, 80, 150, 100};
    driver_->Present(*screen_, std::span<const RECT>(&dirty, 1));
    Collect(200);
    EXPECT_EQ(x_->Pixel(210, 170), 0x0000FFu);
    EXPECT_EQ(x_->Pixel(700, 500), kDialogColour) << "outside the dirty rectangle";
    EXPECT_EQ(x_->Pixel(1000, 600), 0x202020u);

    // A saver's window covering the screen: the screen full screen, scaled.
    driver_->PlaceWindow(w16::display::TopLevelWindow{
        .id = kSaverWindow, .rect = RECT{0, 0, size.cx, size.cy}, .popup = true, .topmost = true});
    Fill(*screen_, RECT{0, 0, size.cx, size.cy}, 0);
    Fill(*screen_, RECT{959, 539, 960, 540}, 0xFFFFFF);
    PresentAll();
    Settle();
    EXPECT_EQ(x_->Pixel(1918, 1078), 0xFFFFFFu);
    EXPECT_EQ(x_->Pixel(1917, 1079), 0u);
    EXPECT_EQ(x_->Pixel(150, 150), 0u) << "the desktop is covered";
}

}  // namespace
