// The real `grallix /s` on the SDL driver under Xvfb: it covers the screen, the animal
// shows, a close request of the window system does not end it, a key does (status 0), and
// SIGTERM ends it at once (status 143) and gives the display back.
#include <cstdlib>

#include "e2e/saver_run.h"

namespace {

using namespace std::chrono_literals;

using w16test::kSaverTitle;
constexpr uint32_t kDesktop = 0x336699;

class GrallixOnSdl : public w16test::SaverOnXvfb {
  protected:
    void SetUp() override {
        SaverOnXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        x_->PaintDesktop(kDesktop);
        SetClearScreen(true);
    }

    void SetClearScreen(bool clear) {
        WriteControlIni("[Screen Saver.Grallix]\nClear=" + std::to_string(clear) + "\n");
    }

    // The screen's pixels by kind, once the animal shows (in a slow build it may take a
    // while; at most 10 s).
    struct Census {
        std::size_t black = 0, desktop = 0, other = 0;
    };
    Census WaitForTheAnimal(const std::string& shotName) {
        Census census;
        for (auto end = std::chrono::steady_clock::now() + 10s;
             census.other <= 2000 && std::chrono::steady_clock::now() < end;) {
            census = Census{};
            for (uint32_t pixel : Screenshot(shotName).pixels) {
                if (pixel == 0)
                    ++census.black;
                else if (pixel == kDesktop)
                    ++census.desktop;
                else
                    ++census.other;
            }
        }
        return census;
    }

    // Starts the saver and lets it run for `running` once its window is there; the window.
    unsigned long RunSaver(std::chrono::milliseconds running) {
        StartSaver();
        unsigned long window = x_->FindWindow(kSaverTitle, 10s);
        if (window)
            std::this_thread::sleep_for(running);
        return window;
    }
};

TEST_F(GrallixOnSdl, CoversTheScreenShowsTheAnimalAndEndsOnAKey) {
    unsigned long window = RunSaver(1500ms);
    ASSERT_NE(window, 0u) << "the saver's window never came";
    ASSERT_FALSE(Exit(0ms)) << "SDL's first report of where the pointer is, is no movement";
    Census census = WaitForTheAnimal("e2e_saver");
    EXPECT_GT(census.other, 2000u) << "the animal shows";
    EXPECT_EQ(census.desktop, 0u) << "the saver covers all of the screen, cleared to black";
    EXPECT_GT(census.black, census.other);
    EXPECT_FALSE(x_->KeyboardFree()) << "the running saver holds the keyboard";

    x_->SendCloseRequest(window);
    EXPECT_FALSE(Exit(1s)) << "a close request of the window system does not end the saver";

    ASSERT_EQ(std::system("xdotool key a"), 0);
    EXPECT_EQ(Exit(5s), 0);
}

// With "Clear Screen First" off the screen starts as the copy of the desktop.
TEST_F(GrallixOnSdl, WithoutClearingTheAnimalWalksOverTheDesktop) {
    SetClearScreen(false);
    ASSERT_NE(RunSaver(1500ms), 0u);
    Census census = WaitForTheAnimal("e2e_saver_on_desktop");
    EXPECT_GT(census.other, 2000u) << "the animal shows";
    EXPECT_GT(census.desktop, census.other) << "what was on the screen stays there";
}

TEST_F(GrallixOnSdl, MovingTheMouseEndsIt) {
    ASSERT_NE(RunSaver(500ms), 0u);
    // A real mouse sends a stream of motions; the first that reaches the saver only
    // records where the pointer is.
    ASSERT_EQ(std::system("xdotool mousemove_relative 1 0 sleep 0.2 mousemove_relative 40 30"), 0);
    EXPECT_EQ(Exit(5s), 0);
}

TEST_F(GrallixOnSdl, SigtermEndsItAtOnceAndGivesTheDisplayBack) {
    ASSERT_NE(RunSaver(500ms), 0u);
    kill(pid_, SIGTERM);
    EXPECT_EQ(Exit(3s), 143);
    EXPECT_EQ(x_->FindWindow(kSaverTitle), 0u) << "the window is gone";
}

}  // namespace
