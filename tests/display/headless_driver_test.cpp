// The headless driver: virtual time, the script's steps in order, the end of a run,
// snapshots and the desktop picture.
#include "display/headless/headless_driver.h"

#include <gtest/gtest.h>

#include <fstream>

#include "display/display.h"
#include "kernel/kernel_state.h"
#include "support/test_system.h"
#include "user/user.h"

namespace {

using w16::display::Driver;
using w16::display::InputEvent;
using w16::display::InputKind;

// A platform on the headless driver with the given script, its clock starting at 1000.
class Headless {
  public:
    // The 64 by 48 screen set here gives the pointer and snapshot tests their numbers. Creation is
    // checked with EXPECT because a constructor cannot use gtest's ASSERT, which returns from the
    // function. The check also applies when a test passes an unreadable desktop picture, so that
    // failure must show in the display and not in a missing driver.
    explicit Headless(std::string script, std::string desktop = "") {
        settings_ = w16test::TestSettings(dir_.path());
        settings_.screen = SIZE{64, 48};
        settings_.clockStart = 1000;
        settings_.input = std::move(script);
        settings_.desktop = std::move(desktop);
        system_ = std::make_unique<w16::System>(settings_, w16::display::CreateDriver);
        EXPECT_TRUE(system_->display().driver()) << system_->display().error();
    }

    // Dereferences without a check, so it may be called only when the constructor's expectation
    // held.
    Driver& driver() { return *system_->display().driver(); }
    uint64_t now() { return system_->kernel().clock().Millis(); }
    w16::display::Display& display() { return system_->display(); }
    const w16test::TempDir& dir() const { return dir_; }

  private:
    // Members are destroyed in reverse order: the system goes first, while its settings and the
    // directory they were built from still exist.
    w16test::TempDir dir_;
    w16::Settings settings_;
    std::unique_ptr<w16::System> system_;
};

TEST(HeadlessTime, ATimerDueBeforeTheNextStepFiresFirst) {
    // Deadlines given to Wait are absolute clock values. The wait step covers 1000 to 1100, so
    // 1055 and 1090 both fall inside it; each call returns no event and leaves the clock exactly
    // at its deadline.
    Headless run("wait 100; key a");
    EXPECT_FALSE(run.driver().Wait(1055));
    EXPECT_EQ(run.now(), 1055u);
    EXPECT_FALSE(run.driver().Wait(1090));
    EXPECT_EQ(run.now(), 1090u);
    // The wait ends at 1100, before this deadline: the key arrives then.
    auto down = run.driver().Wait(1145);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->kind, InputKind::KeyDown);
    EXPECT_EQ(down->virtualKey, 'A');
    EXPECT_EQ(run.now(), 1100u);
    // Press and release are separate events, one for each call, and no time passes between them.
    EXPECT_EQ(run.driver().Wait(1145)->kind, InputKind::KeyUp);
    EXPECT_EQ(run.now(), 1100u);
}

TEST(HeadlessTime, ATimerDueWhenTheWaitEndsComesBeforeTheInput) {
    Headless run("wait 100; key a");
    // The deadline equals the end of the wait, 1000 + 100. The tie goes to the timer: the call
    // returns nothing and the key stays queued for the next call.
    EXPECT_FALSE(run.driver().Wait(1100));
    EXPECT_EQ(run.now(), 1100u);
    EXPECT_EQ(run.driver().Wait(1155)->kind, InputKind::KeyDown);
    EXPECT_EQ(run.now(), 1100u);
}

TEST(HeadlessTime, WithNoTimerTheWaitPassesAtOnce) {
    Headless run("wait 250; wait 250; click");
    // Without a deadline one call runs through both waits, 1000 + 250 + 250 = 1500, and returns
    // the first event after them.
    EXPECT_EQ(run.driver().Wait(std::nullopt)->kind, InputKind::ButtonDown);
    EXPECT_EQ(run.now(), 1500u);
}

TEST(HeadlessTime, APollLetsNoTimePass) {
    Headless run("wait 100; key a");
    // A deadline at or before the current time is a poll. Neither 1000 nor the already past 500
    // starts the wait step or moves the clock back, and the key stays pending.
    EXPECT_FALSE(run.driver().Wait(1000));
    EXPECT_FALSE(run.driver().Wait(500));
    EXPECT_EQ(run.now(), 1000u);
    EXPECT_FALSE(run.driver().Ended());
}

TEST(HeadlessTime, InputStepsTakeNoTimeAndKeepTheirOrder) {
    // Seven events are expected: one move, four for shift+b (two presses, then two releases) and
    // two for the click. The loop stops at the first call that returns nothing, once the script is
    // used up, and even that call leaves the clock at 1000 instead of 2000.
    Headless run("move 5 6; key shift+b; rclick");
    std::vector<InputKind> kinds;
    while (auto event = run.driver().Wait(2000)) kinds.push_back(event->kind);
    EXPECT_EQ(run.now(), 1000u);
    std::vector<InputKind> expected{InputKind::MouseMove, InputKind::KeyDown, InputKind::KeyDown,
                                    InputKind::KeyUp,     InputKind::KeyUp,   InputKind::ButtonDown,
                                    InputKind::ButtonUp};
    EXPECT_EQ(kinds, expected);
}

TEST(HeadlessEnd, TheRunEndsWhenTheProgramWaitsAfterTheLastStep) {
    Headless run("key a");
    EXPECT_EQ(run.driver().Wait(1055)->kind, InputKind::KeyDown);
    EXPECT_EQ(run.driver().Wait(1055)->kind, InputKind::KeyUp);
    // A poll after the last step does not end the run; a wait does, letting no time pass.
    EXPECT_FALSE(run.driver().Wait(1000));
    EXPECT_FALSE(run.driver().Ended());
    EXPECT_FALSE(run.driver().Wait(1055));
    EXPECT_TRUE(run.driver().Ended());
    EXPECT_EQ(run.driver().EndStatus(), 124);
    EXPECT_EQ(run.now(), 1000u);
    // The end is lasting: further calls return nothing and Ended stays true.
    EXPECT_FALSE(run.driver().Wait(std::nullopt));
    EXPECT_TRUE(run.driver().Ended());
}

// A closing wait lets its time pass, with the timers due in it, and then the run ends.
TEST(HeadlessEnd, AClosingWaitRunsOutBeforeTheEnd) {
    Headless run("wait 130");
    EXPECT_FALSE(run.driver().Wait(1055));
    EXPECT_FALSE(run.driver().Wait(1110));
    EXPECT_FALSE(run.driver().Ended());
    // The closing wait ends at 1000 + 130 = 1130, before this deadline, so the clock stops at 1130
    // and not at 1165.
    EXPECT_FALSE(run.driver().Wait(1165));
    EXPECT_EQ(run.now(), 1130u);
    EXPECT_TRUE(run.driver().Ended());
}

TEST(HeadlessEnd, AnEmptyScriptEndsAtTheFirstWait) {
    Headless run("");
    EXPECT_FALSE(run.driver().Wait(std::nullopt));
    EXPECT_TRUE(run.driver().Ended());
    EXPECT_EQ(run.driver().EndStatus(), 124);
}

TEST(HeadlessEnd, TerminateIsDeliveredAtOnceAndAgain) {
    Headless run("wait 100000");
    run.driver().RequestTerminate();
    // Two rounds show that delivery does not use up the request. It also overtakes the pending
    // wait step, so the clock never leaves 1000.
    for (int i = 0; i < 2; ++i) {
        auto event = run.driver().Wait(std::nullopt);
        ASSERT_TRUE(event);
        EXPECT_EQ(event->kind, InputKind::Terminate);
    }
    EXPECT_TRUE(run.driver().Ended());
    // The status tells a terminated run, 143, from one whose script ran out, 124.
    EXPECT_EQ(run.driver().EndStatus(), 143);
    EXPECT_EQ(run.now(), 1000u);
}

TEST(HeadlessPointer, StartsAtTheCentreAndStaysOnTheScreen) {
    // The centre of 64 by 48 is (32, 24). The move to (-10, 500) is clamped to the nearest pixel
    // on the screen, x to 0 and y to 48 - 1 = 47.
    Headless run("click; move -10 500; click");
    EXPECT_EQ(run.driver().Pointer().x, 32);
    EXPECT_EQ(run.driver().Pointer().y, 24);
    auto down = run.driver().Wait(std::nullopt);
    EXPECT_EQ(down->position.x, 32);
    EXPECT_EQ(down->position.y, 24);
    // Discards the release of the first click, so that the next event is the move.
    run.driver().Wait(std::nullopt);
    auto move = run.driver().Wait(std::nullopt);
    EXPECT_EQ(move->kind, InputKind::MouseMove);
    EXPECT_EQ(move->position.x, 0);
    EXPECT_EQ(move->position.y, 47);
}

TEST(HeadlessPointer, ButtonsArePressedWhereTheProgramPutTheCursor) {
    Headless run("move 3 4; click");
    // The move has to be taken before the warp; left queued, it would put the pointer back at (3,
    // 4) ahead of the click.
    run.driver().Wait(std::nullopt);
    run.driver().WarpCursor(POINT{20, 30});
    auto down = run.driver().Wait(std::nullopt);
    ASSERT_EQ(down->kind, InputKind::ButtonDown);
    EXPECT_EQ(down->position.x, 20);
    EXPECT_EQ(down->position.y, 30);
}

TEST(HeadlessSnapshot, WritesThePictureOfTheScreenAtThatStep) {
    w16test::TempDir out;
    std::string first = out.File("first.png"), second = out.File("second.png");
    // A snapshot step yields no event: it is carried out inside the Wait call that passes over it
    // on the way to the next event.
    Headless run("snapshot " + first + "; key a; snapshot " + second);
    auto& screen = run.display().screen();
    screen.Row(5)[7] = 0x123456;
    EXPECT_EQ(run.driver().Wait(std::nullopt)->kind, InputKind::KeyDown);
    // The first picture is already written when the key press is returned, so this change can show
    // only in the second. The next two calls take the key release and then run the last snapshot.
    screen.Row(5)[7] = 0xABCDEF;
    run.driver().Wait(std::nullopt);
    run.driver().Wait(std::nullopt);
    auto before = w16::display::ReadPng(first);
    auto after = w16::display::ReadPng(second);
    ASSERT_TRUE(before && after);
    EXPECT_EQ(before->width, 64);
    EXPECT_EQ(before->height, 48);
    // Pixels are stored row by row, so column 7 of row 5 is at 5 * 64 + 7 = 327.
    EXPECT_EQ(before->pixels[5 * 64 + 7], 0x123456u);
    EXPECT_EQ(after->pixels[5 * 64 + 7], 0xABCDEFu);
    EXPECT_EQ(after->pixels[0], w16::display::kDesktopColour);
}

TEST(HeadlessSnapshot, AnUnwritablePathDoesNotStopTheRun) {
    // The failed snapshot is passed over and the key after it still arrives.
    Headless run("snapshot /nonexistent/dir/x.png; key a");
    EXPECT_EQ(run.driver().Wait(std::nullopt)->kind, InputKind::KeyDown);
}

TEST(HeadlessDesktop, TheScreenStartsAsTheDesktopPicture) {
    w16test::TempDir pictures;
    std::string path = pictures.File("desktop.png");
    {
        // Smaller than the screen on purpose: the picture covers columns 0 to 9 and rows 0 to 7,
        // which leaves (40, 20) outside it to show the plain desktop colour.
        w16::display::Screen picture(10, 8, 0x00FF00);
        picture.Row(2)[3] = 0x0000FF;
        ASSERT_TRUE(w16::display::WritePng(picture, path));
    }
    Headless run("", path);
    auto& screen = run.display().screen();
    EXPECT_EQ(screen.width(), 64);
    EXPECT_EQ(screen.Row(0)[0], 0x00FF00u);
    EXPECT_EQ(screen.Row(2)[3], 0x0000FFu);
    EXPECT_EQ(screen.Row(20)[40], w16::display::kDesktopColour) << "beyond the picture";
}

TEST(HeadlessDesktop, AnUnreadablePictureFailsTheStart) {
    w16test::TempDir pictures;
    std::ofstream(pictures.File("bad.png")) << "not a png";
    Headless run("", pictures.File("bad.png"));
    EXPECT_FALSE(run.display().ok());
    EXPECT_NE(run.display().error().find("bad.png"), std::string::npos);
}

// Which driver W16_DRIVER, a host's window and the display variables choose, and what a
// choice that cannot be made says.
TEST(CreateDriver, ChoosesAsTheSettingsSay) {
    struct Case {
        const char* driver;
        bool hosted;        // a host's window on an X display that does not exist
        bool headlessMade;  // else the error holds `says`
        const char* says;
    };
    // The rows fix the precedence. Headless wins even with a host window; otherwise the host's
    // window is tried before the driver name is judged, so "vga" is reported as unknown only when
    // there is no host.
    const Case kCases[] = {
        {"headless", true, true, ""},
        {"sdl", true, false, "cannot open the X display ':4095' for window '0x600d5f'"},
        {"vga", true, false, "cannot open the X display"},
        {"vga", false, false, "W16_DRIVER: unknown driver 'vga' (wayland or sdl or headless)"},
        {"", false, false, "no display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
    };
    // The last row needs both variables absent, whatever session the tests run in.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    auto clock = w16::kernel::Clock::Virtual(0);
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string("W16_DRIVER=") + c.driver + (c.hosted ? ", hosted" : ""));
        // Built afresh for each case, so that one row's host window does not carry over to the
        // next.
        w16::Settings settings = w16test::TestSettings("/tmp");
        settings.driver = c.driver;
        if (c.hosted) {
            settings.host = w16::HostWindow{0x600d5f, false, "0x600d5f"};
            settings.xDisplay = ":4095";
        }
        w16::display::DriverResult made = w16::display::CreateDriver(settings, clock);
        EXPECT_EQ(made.ok(), c.headlessMade) << made.error();
        if (made.ok())
            EXPECT_TRUE(dynamic_cast<w16::display::HeadlessDriver*>(made.value().get()));
        else
            EXPECT_NE(made.error().find(c.says), std::string::npos) << made.error();
    }
}

TEST(CreateDriver, RefusesAMalformedScript) {
    w16::Settings settings = w16test::TestSettings("/tmp");
    auto clock = w16::kernel::Clock::Virtual(0);
    // The whole script is checked when the driver is created, before any step runs. Steps count
    // from 1, so the bad key is in step 2.
    settings.input = "key a; key bogus";
    w16::display::DriverResult made = w16::display::CreateDriver(settings, clock);
    EXPECT_FALSE(made.ok());
    EXPECT_NE(made.error().find("step 2"), std::string::npos) << made.error();
}

}  // namespace
