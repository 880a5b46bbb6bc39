// The running saver's screen: the walk from a fixed clock start, black or the desktop
// under it, and a picture of the walk for people to look at.
#include <gtest/gtest.h>

#include "display/display.h"
#include "scenario/frames.h"
#include "scenario/scenario.h"
#include "support/golden.h"

namespace {

using w16::display::Picture;
using w16test::DifferenceBounds;
using w16test::kStillRunning;
using w16test::Outcome;
using w16test::RunScenario;
using w16test::Scenario;
using w16test::TempDir;

constexpr int kCell = 200;

// Seed 550 (the clock's low 16 bits): the walk worked out by hand in
// tests/saver/grallo_walk_test.cpp. The animation timer, rounded up to the 55 ms system
// tick and counted from the tick before it was set (197120), is due at 197175 and every
// 55 ms after: a wait of 300 ms, to 197458, sees six steps, the last at 197450. After
// them the animal stands at (407, 53), facing left, showing frame 3: cell 3.
constexpr DWORD kClock550 = 3 * 65536 + 550;

// A desktop that no two places share: a colour from each pixel's position.
Picture MakeDesktop(int width, int height) {
    Picture picture{width, height, std::vector<uint32_t>((size_t)width * height)};
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            picture.pixels[(size_t)y * width + x] =
                (uint32_t)((x * 255 / width) << 16 | (y * 255 / height) << 8 | ((x ^ y) & 0xFF));
        }
    }
    return picture;
}

void WritePicture(const Picture& picture, const std::string& path) {
    ASSERT_TRUE(w16test::WritePicture(picture, path)) << path;
}

Picture Snapshot(const std::string& path) {
    auto picture = w16::display::ReadPng(path);
    return picture ? *picture : Picture{};
}

TEST(WalkScenarioTest, FirstStepsFromAFixedClockShowTheHandWorkedFrame) {
    TempDir windir;
    Scenario scenario;
    scenario.clock = kClock550;
    scenario.input = "wait 300";
    scenario.snapshot = windir.File("walk.png");
    Outcome outcome = RunScenario(scenario, windir);
    ASSERT_EQ(outcome.exitCode, kStillRunning);

    Picture expected{640, 480, std::vector<uint32_t>(640 * 480, 0)};
    w16test::ComposeFrame(expected, 3, 407, 53);
    Picture shown = Snapshot(scenario.snapshot);
    ASSERT_EQ(shown.width, 640);
    EXPECT_TRUE(shown.pixels == expected.pixels)
        << "the screen is black but for left frame 3 at (407, 53)";
}

// The walk from kClock550 over the patterned desktop, `input` run, snapshot at the end.
Picture WalkWith(const std::string& controlIni, const std::string& input,
                 const std::string& snapshot, int exitCode = kStillRunning) {
    TempDir windir;
    Scenario scenario;
    scenario.clock = kClock550;
    scenario.desktop = windir.File("desktop.png");
    WritePicture(MakeDesktop(640, 480), scenario.desktop);
    scenario.controlIni = controlIni;
    scenario.input = input;
    scenario.snapshot = snapshot;
    Outcome outcome = RunScenario(scenario, windir);
    EXPECT_EQ(outcome.exitCode, exitCode) << outcome.trace;
    EXPECT_EQ(outcome.errors, "") << "nothing leaks";
    return Snapshot(snapshot);
}

TEST(WalkScenarioTest, LongWalkWithoutClearingLeavesTheDesktopOutsideTheAnimal) {
    // Half a minute, about 550 steps: the animal crosses the screen several times, turning
    // at its edges. Every step's own pixels are checked in tests/sprite/animate_test.cpp.
    Picture shown = WalkWith("[Screen Saver.Grallix]\r\nClear=0\r\n", "wait 30000",
                             w16test::PicturePath("walk_long"));
    ASSERT_EQ(shown.width, 640);
    RECT bounds = DifferenceBounds(shown, MakeDesktop(640, 480));
    ASSERT_GE(bounds.right, 0) << "the animal shows";
    EXPECT_LE(bounds.right - bounds.left, kCell);
    EXPECT_LE(bounds.bottom - bounds.top, kCell);
}

// A key ends the walk; once the saver's window has gone, the desktop shows again whole,
// painted as the desktop window paints itself: in its colour, since the platform keeps no
// copy of the picture the screen started as (the saver keeps its own scene).
TEST(WalkScenarioTest, TheDesktopShowsAgainWhenAKeyEndsTheWalk) {
    Picture shown = WalkWith("", "wait 1000; key A", w16test::PicturePath("walk_ended"), 0);
    ASSERT_EQ(shown.width, 640);
    EXPECT_TRUE(shown.pixels == std::vector<uint32_t>(640 * 480, w16::display::kDesktopColour))
        << "nothing of the saver is left on the screen";
}

TEST(WalkScenarioTest, ClearScreenFirstPaintsEverythingButTheAnimalBlack) {
    for (const char* controlIni : {"", "[Screen Saver.Grallix]\r\nClear=1\r\n"}) {
        TempDir windir;
        Scenario scenario;
        scenario.clock = 1234;
        scenario.desktop = windir.File("desktop.png");
        WritePicture(MakeDesktop(640, 480), scenario.desktop);
        scenario.controlIni = controlIni;
        scenario.input = "wait 10000";  // about 180 steps
        scenario.snapshot = windir.File("walk.png");
        Outcome outcome = RunScenario(scenario, windir);
        ASSERT_EQ(outcome.exitCode, kStillRunning);

        Picture shown = Snapshot(scenario.snapshot);
        ASSERT_EQ(shown.width, 640);
        RECT bounds = DifferenceBounds(shown, Picture{640, 480, std::vector<uint32_t>(640 * 480)});
        EXPECT_LE(bounds.right - bounds.left, kCell) << "settings: " << controlIni;
        EXPECT_LE(bounds.bottom - bounds.top, kCell) << "settings: " << controlIni;
    }
}

// A dialog over the walk leaves nothing behind once it closes: neither on the screen nor
// in the background the animal puts back as it walks on. The dialog draws no numbers, so
// the walk, and with it the screen, is the same as in a run that only waits as long.
struct DialogCase {
    const char* name;
    const char* clear;  // the "Clear Screen First" setting
    std::string input;  // with the prompt open
    int msInput;        // how long `input` waits in all
};

void PrintTo(const DialogCase& c, std::ostream* os) {
    *os << c.name;
}

class WalkAfterDialogTest : public testing::TestWithParam<DialogCase> {};

TEST_P(WalkAfterDialogTest, LeavesOnlyTheSceneAndTheAnimal) {
    const DialogCase& c = GetParam();
    const std::string settings = std::string("[Screen Saver.Grallix]\r\nClear=") + c.clear + "\r\n";
    const int msWalk = 300 + 300 + c.msInput + 3000;

    // No password stored: any typed entry is a wrong one.
    Picture shown = WalkWith(settings + "PWProtected=1\r\n",
                             "wait 300; key Space; wait 300; " + c.input + "; wait 3000",
                             w16test::PicturePath(std::string("walk_after_") + c.name));
    Picture undisturbed = WalkWith(settings, "wait " + std::to_string(msWalk),
                                   w16test::PicturePath(std::string("walk_undisturbed_") + c.name));
    ASSERT_EQ(shown.width, 640);

    const Picture scene = std::string(c.clear) == "1"
                              ? Picture{640, 480, std::vector<uint32_t>(640 * 480)}
                              : MakeDesktop(640, 480);
    RECT bounds = DifferenceBounds(shown, scene);
    ASSERT_GE(bounds.right, 0) << "the animal shows";
    EXPECT_LE(bounds.right - bounds.left, kCell);
    EXPECT_LE(bounds.bottom - bounds.top, kCell);
    EXPECT_TRUE(shown.pixels == undisturbed.pixels)
        << "nothing of the dialog shows, not even around the animal";
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, WalkAfterDialogTest,
    testing::Values(DialogCase{"PromptCancelledOverDesktop", "0", "key Esc", 0},
                    DialogCase{"PromptCancelledOverBlack", "1", "key Esc", 0},
                    DialogCase{"WrongPasswordOverDesktop", "0",
                               "type Walk8; key Enter; wait 300; key Enter", 300},
                    DialogCase{"WrongPasswordOverBlack", "1",
                               "type Walk8; key Enter; wait 300; key Enter", 300}),
    [](const testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

// The host's settings panel chooses "Clear Screen First" for one run (-clear, -no-clear),
// over what control.ini says, which stays as it was; without the option control.ini counts.
TEST(WalkScenarioTest, AClearOptionChoosesTheScreenForTheRunAndLeavesControlIniAlone) {
    struct Case {
        const char* controlIni;
        std::vector<std::string> args;
        bool black;
    } cases[] = {
        {"[Screen Saver.Grallix]\r\nClear=0\r\n", {"/s"}, false},
        {"[Screen Saver.Grallix]\r\nClear=1\r\n", {"/s"}, true},
        {"[Screen Saver.Grallix]\r\nClear=0\r\n", {"-clear"}, true},
        {"[screen saver.grallix]\nclear=1\n", {"-no-clear"}, false},
        {"[Screen Saver.Grallix]\nClear=1\n", {"/s", "--no-clear"}, false},
        {"[Screen Saver.Grallix]\nClear=0\n", {"--clear", "S"}, true},
        {"", {"-no-clear"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args) + " over " + c.controlIni);
        TempDir windir;
        Scenario scenario;
        scenario.args = c.args;
        scenario.clock = kClock550;
        scenario.desktop = windir.File("desktop.png");
        WritePicture(MakeDesktop(640, 480), scenario.desktop);
        scenario.controlIni = c.controlIni;
        scenario.input = "wait 300";
        scenario.snapshot = windir.File("walk.png");
        Outcome outcome = RunScenario(scenario, windir);
        EXPECT_EQ(outcome.exitCode, kStillRunning) << outcome.errors;
        EXPECT_EQ(outcome.controlIni, c.controlIni) << "control.ini is not written";
        // The animal stands at the top right (FirstStepsFromAFixedClock...).
        Picture shown = Snapshot(scenario.snapshot);
        ASSERT_EQ(shown.width, 640);
        uint32_t corner = shown.pixels[479 * 640];
        EXPECT_EQ(corner, c.black ? 0u : MakeDesktop(640, 480).pixels[479 * 640]);
    }
}

// Pictures for people: the walk over a desktop, a few seconds apart.
TEST(WalkScenarioTest, PicturesOfTheWalk) {
    TempDir windir;
    Scenario scenario;
    scenario.clock = kClock550;
    scenario.desktop = windir.File("desktop.png");
    WritePicture(MakeDesktop(640, 480), scenario.desktop);
    scenario.controlIni = "[Screen Saver.Grallix]\r\nClear=0\r\n";
    using w16test::PicturePath;
    scenario.input = "wait 2000; snapshot " + PicturePath("walk_2s") + "; wait 3000; snapshot " +
                     PicturePath("walk_5s") + "; wait 25000; snapshot " + PicturePath("walk_30s");
    Outcome outcome = RunScenario(scenario, windir);
    EXPECT_EQ(outcome.exitCode, kStillRunning);
    EXPECT_EQ(Snapshot(w16test::PicturePath("walk_30s")).width, 640);
}

}  // namespace
