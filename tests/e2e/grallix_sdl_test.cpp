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

    // The screen's pixels by kind.
    struct Census {
        std::size_t black = 0, desktop = 0, other = 0;
    };
    static Census Count(const w16::display::Picture& shot) {
        Census census;
        for (uint32_t pixel : shot.pixels) {
            if (pixel == 0)
                ++census.black;
            else if (pixel == kDesktop)
                ++census.desktop;
            else
                ++census.other;
        }
        return census;
    }

    // Starts the saver; its window, once it shows and the animal walks on it (so the saver
    // runs its loop). The animal, as last seen, in animal_.
    unsigned long RunSaver(const std::string& shotName) {
        StartSaver();
        unsigned long window = x_->FindWindow(kSaverTitle, 20s);
        animal_ = WaitForTheAnimal(shotName);
        EXPECT_TRUE(animal_) << "the animal shows";
        return animal_ ? window : 0;
    }

    std::optional<w16test::AnimalSeen> animal_;
};

TEST_F(GrallixOnSdl, CoversTheScreenShowsTheAnimalAndEndsOnAKey) {
    unsigned long window = RunSaver("e2e_saver");
    ASSERT_NE(window, 0u) << "the saver's window never came";
    ASSERT_TRUE(WaitForTheWalkToGoOn("e2e_saver", *animal_));
    ASSERT_FALSE(Exit(0ms)) << "SDL's first report of where the pointer is, is no movement";
    Census census = Count(Screenshot("e2e_saver"));
    EXPECT_EQ(census.desktop, 0u) << "the saver covers all of the screen, cleared to black";
    EXPECT_GT(census.black, census.other);
    EXPECT_FALSE(x_->KeyboardFree()) << "the running saver holds the keyboard";

    x_->SendCloseRequest(window);
    EXPECT_TRUE(WaitForTheWalkToGoOn("e2e_saver", *animal_));
    EXPECT_FALSE(Exit(0ms)) << "a close request of the window system does not end the saver";

    ASSERT_EQ(std::system("xdotool key a"), 0);
    EXPECT_EQ(Exit(20s), 0);
}

// With "Clear Screen First" off the screen starts as the copy of the desktop.
TEST_F(GrallixOnSdl, WithoutClearingTheAnimalWalksOverTheDesktop) {
    SetClearScreen(false);
    ASSERT_NE(RunSaver("e2e_saver_on_desktop"), 0u);
    Census census = Count(Screenshot("e2e_saver_on_desktop"));
    EXPECT_GT(census.desktop, census.other) << "what was on the screen stays there";
}

TEST_F(GrallixOnSdl, MovingTheMouseEndsIt) {
    ASSERT_NE(RunSaver("e2e_saver_mouse"), 0u);
    // A real mouse sends a stream of motions; the first that reaches the saver only
    // records where the pointer is.
    ASSERT_EQ(std::system("xdotool mousemove_relative 1 0 sleep 0.2 mousemove_relative 40 30"), 0);
    EXPECT_EQ(Exit(20s), 0);
}

TEST_F(GrallixOnSdl, SigtermEndsItAtOnceAndGivesTheDisplayBack) {
    ASSERT_NE(RunSaver("e2e_saver_sigterm"), 0u);
    kill(pid_, SIGTERM);
    EXPECT_EQ(Exit(20s), 143);
    EXPECT_TRUE(w16test::Eventually([&] { return x_->FindWindow(kSaverTitle) == 0; }, 20s))
        << "the window is gone";
}

}  // namespace
