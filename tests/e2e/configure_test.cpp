// The real `grallix /c` under a window manager (openbox) on Xvfb: the configure dialog is
// one native window of the desktop the size of the dialog, with no box around it, that its
// caption drags; what it
// opens (the change-password dialog, transient for it, and the help window) are windows of
// their own; the window manager's close request cancels the change-password dialog alone;
// OK writes control.ini; and with W16_SCALE=2 every pixel shows as four, where a click
// still hits its control.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "e2e/saver_run.h"

namespace {

using namespace std::chrono_literals;
using Placement = w16test::XClient::Placement;
using w16test::Eventually;
using w16test::Shell;

constexpr uint32_t kDesktop = 0x336699;
constexpr int kConfigured = 1;  // the status of a configure run: TRUE once the dialog has run
constexpr const char* kDialog = "^Grallix$";
constexpr const char* kChangePassword = "^Change Password$";
constexpr const char* kHelp = "^Control Panel Help$";

// Where the controls are in the configure dialog, from its top-left corner, at scale 1.
constexpr POINT kClearScreen{25, 61};
constexpr POINT kPasswordProtected{25, 126};
constexpr POINT kSetPassword{261, 124};
constexpr POINT kOk{265, 43};
constexpr POINT kCaption{40, 10};  // of the caption bar, left of its text
constexpr uint32_t kActiveCaption = 0x000080;

class ConfigureDialog : public w16test::SaverOnXvfb {
  protected:
    void SetUp() override {
        SaverOnXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        x_->PaintDesktop(kDesktop);
        WriteControlIni("[Screen Saver.Grallix]\nClear=1\n");
        windowManager_ = std::make_unique<w16test::Child>(std::vector<std::string>{"openbox"});
        ASSERT_TRUE(x_->WindowManagerRuns(20s)) << "openbox does not start";
    }

    // Starts `grallix /c` with the variables given; the dialog's window once it shows,
    // painted and active (its caption in the active colour), at `scale`.
    unsigned long StartDialog(const std::vector<std::string>& environment = {}, int scale = 1) {
        Start({"/c"}, environment, windir_.File("stderr"));
        unsigned long dialog = x_->FindWindow(kDialog, 20s);
        bool painted = dialog && Eventually(
                                     [&] {
                                         Placement at = x_->PlacementOf(dialog);
                                         auto shot = x_->Screenshot();
                                         return IsTheDialog(shot, at) &&
                                                At(shot, at.x + kCaption.x * scale,
                                                   at.y + kCaption.y * scale) == kActiveCaption;
                                     },
                                     20s);
        if (!painted) {
            std::optional<int> ended = Exit(0ms);
            ADD_FAILURE() << (dialog ? "the dialog shows, but not painted and active"
                                     : "the configure dialog never showed")
                          << (ended ? "; the program ended with " + std::to_string(*ended)
                                    : "; the program runs")
                          << "; it said: " << ReadFile(windir_.File("stderr"));
            Screenshot("e2e_configure_start");
            return 0;
        }
        return dialog;
    }

    // Whether the window shows the dialog exactly: its frame's black outer line at each
    // edge, the desktop right outside.
    bool IsTheDialog(const w16::display::Picture& shot, const Placement& at) {
        if (at.width <= 0 || at.x < 1 || at.x + at.width >= shot.width || at.y < 0 ||
            at.y + at.height > shot.height)
            return false;
        for (auto [x, y] : {std::pair{at.x, at.y + at.height / 2},
                            {at.x + at.width - 1, at.y + at.height / 2},
                            {at.x + at.width / 2, at.y},
                            {at.x + at.width / 2, at.y + at.height - 1}}) {
            if (At(shot, x, y) != 0)
                return false;
        }
        return At(shot, at.x - 1, at.y + 10) == kDesktop &&
               At(shot, at.x + at.width, at.y + 10) == kDesktop;
    }

    // A click of the left button at a point of the dialog, given at scale 1.
    void Click(const Placement& dialog, POINT at, int scale = 1) {
        Shell("xdotool mousemove " + std::to_string(dialog.x + at.x * scale) + " " +
              std::to_string(dialog.y + at.y * scale) + " click 1");
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string ControlIni() { return ReadFile(windir_.File("control.ini")); }

    static uint32_t At(const w16::display::Picture& shot, int x, int y) {
        return shot.pixels[static_cast<std::size_t>(y) * shot.width + x];
    }

    std::unique_ptr<w16test::Child> windowManager_;
};

TEST_F(ConfigureDialog, IsAWindowOfTheDesktopAndSoIsWhatItOpens) {
    unsigned long dialog = StartDialog();
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(x_->WindowsOfClass("grallix"), std::vector<unsigned long>{dialog})
        << "one native window, no box around it";
    Placement at = x_->PlacementOf(dialog);
    auto shot = Screenshot("e2e_configure");
    // The window is the dialog exactly: its frame's black outer line at each edge, the
    // desktop right outside.
    EXPECT_TRUE(IsTheDialog(shot, at)) << testing::PrintToString(at);
    EXPECT_LT(at.width, 640);
    EXPECT_LT(at.height, 480);

    // Its caption dragged, the window follows.
    int grabX = at.x + at.width / 2, grabY = at.y + 8;
    Shell("xdotool mousemove " + std::to_string(grabX) + " " + std::to_string(grabY) +
          " mousedown 1 sleep 0.1 mousemove " + std::to_string(grabX + 40) + " " +
          std::to_string(grabY + 30) + " sleep 0.1 mousemove " + std::to_string(grabX + 100) + " " +
          std::to_string(grabY + 80) + " sleep 0.1 mouseup 1");
    EXPECT_TRUE(Eventually(
        [&] {
            Placement moved = x_->PlacementOf(dialog);
            return moved.x == at.x + 100 && moved.y == at.y + 80;
        },
        20s))
        << "the dialog is at " << testing::PrintToString(x_->PlacementOf(dialog));
    at = x_->PlacementOf(dialog);
    Screenshot("e2e_configure_moved");
    // A move that another program asks of the window manager moves the platform's window
    // too: the clicks below hit its controls where it now is.
    Shell("xdotool windowmove " + std::to_string(dialog) + " 700 300");
    // (The program hears of the move before the clicks below: the X server sends the
    // window's events in order.)
    EXPECT_TRUE(Eventually(
        [&] {
            Placement moved = x_->PlacementOf(dialog);
            return moved.x == 700 && moved.y == 300;
        },
        20s));
    at = x_->PlacementOf(dialog);

    Click(at, kPasswordProtected);
    Click(at, kSetPassword);
    unsigned long password = x_->FindWindow(kChangePassword, 20s);
    ASSERT_NE(password, 0u) << "Set Password opens the change-password dialog";
    EXPECT_EQ(x_->PlacementOf(password).transientFor, dialog);
    EXPECT_TRUE(Eventually([&] { return x_->ActiveWindow() == password; }, 20s));
    // The dialog is modal: a click on its owner brings it forward again, as on the real
    // system.
    Click(at, kClearScreen);
    EXPECT_TRUE(Eventually([&] { return x_->ActiveWindow() == password; }, 20s))
        << "active: " << x_->ActiveWindow() << ", the configure dialog " << dialog;
    Shell("xdotool key F1");
    unsigned long help = x_->FindWindow(kHelp, 20s);
    EXPECT_NE(help, 0u) << "F1 opens the help window";
    EXPECT_EQ(x_->WindowsOfClass("grallix").size(), 3u);
    Screenshot("e2e_configure_three_windows");

    // The window manager's close (WM_DELETE_WINDOW to the window) cancels that dialog.
    Shell("wmctrl -c 'Change Password'");
    EXPECT_TRUE(Eventually([&] { return x_->FindWindow(kChangePassword) == 0; }, 20s));
    // Asked again for a while: a search that meets the closing window as it goes can fail.
    EXPECT_NE(x_->FindWindow(kDialog, 20s), 0u) << "the configure dialog stays";
    EXPECT_FALSE(Exit(0ms)) << "the program runs on, as its status at OK shows";

    Click(at, kClearScreen);
    Click(at, kOk);
    EXPECT_EQ(Exit(20s), kConfigured);
    EXPECT_NE(ControlIni().find("Clear=0"), std::string::npos) << ControlIni();
}

// W16_SCALE=2: the dialog's window is twice as wide and high, every pixel of it is the
// unscaled dialog's pixel under it, and a click on a control still hits that control.
TEST_F(ConfigureDialog, AtScaleTwoEveryPixelShowsAsFourAndClicksStillHit) {
    unsigned long dialog = StartDialog();
    ASSERT_NE(dialog, 0u);
    Placement plain = x_->PlacementOf(dialog);
    auto plainShot = Screenshot("e2e_configure_scale_1");
    kill(pid_, SIGTERM);
    ASSERT_EQ(Exit(20s), 143);
    ASSERT_TRUE(Eventually([&] { return x_->FindWindow(kDialog) == 0; }, 20s));

    dialog = StartDialog({"W16_SCALE=2"}, 2);
    ASSERT_NE(dialog, 0u);
    Placement scaled = x_->PlacementOf(dialog);
    EXPECT_EQ(scaled.width, 2 * plain.width);
    EXPECT_EQ(scaled.height, 2 * plain.height);
    EXPECT_EQ(scaled.x, 2 * plain.x);
    EXPECT_EQ(scaled.y, 2 * plain.y);
    auto shot = Screenshot("e2e_configure_scale_2");
    std::size_t differ = 0;
    std::string first;
    for (int y = 0; y < scaled.height && y < 2 * plain.height; ++y) {
        for (int x = 0; x < scaled.width && x < 2 * plain.width; ++x) {
            uint32_t want = At(plainShot, plain.x + x / 2, plain.y + y / 2);
            uint32_t got = At(shot, scaled.x + x, scaled.y + y);
            if (got != want && differ++ == 0)
                first = std::to_string(x) + "," + std::to_string(y);
        }
    }
    EXPECT_EQ(differ, 0u) << "the first differing pixel of the window: " << first;

    Click(scaled, kClearScreen, 2);
    Click(scaled, kOk, 2);
    EXPECT_EQ(Exit(20s), kConfigured);
    EXPECT_NE(ControlIni().find("Clear=0"), std::string::npos) << ControlIni();
}

}  // namespace
