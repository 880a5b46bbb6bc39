// `grallix /s` on two monitors side by side (Xinerama), with W16_MONITORS=primary: the
// animal walks on the primary one, the other is covered too, black with "Clear Screen
// First" on and showing what it showed at the start with it off, and the keyboard stays
// the saver's. (Without the setting the other has a walk of its own: monitor_walks_test.)
#include "e2e/saver_run.h"

namespace {

using namespace std::chrono_literals;

constexpr int kMonitor = 800;  // each monitor is 800 x 600, the second to the right
constexpr uint32_t kDesktop = 0x336699;
constexpr uint32_t kWindowColour = 0xC04000;  // a window open on the second monitor

class SaverOnTwoMonitors : public w16test::SaverOnXvfb {
  protected:
    SaverOnTwoMonitors() : SaverOnXvfb(std::make_unique<w16test::TwoMonitors>("800x600")) {}

    void SetUp() override {
        SaverOnXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        x_->PaintDesktop(kDesktop);
        // A window on the second monitor, shown until the saver has started.
        window_ = x_->CreateWindow(kMonitor + 100, 100, 300, 200, kWindowColour);
    }

    // Starts the saver with "Clear Screen First" as given, waits for the animal, then
    // closes the window on the second monitor; the pixels of each monitor by kind.
    struct Census {
        std::size_t black = 0, desktop = 0, window = 0, other = 0;
    };
    std::pair<Census, Census> RunSaver(bool clear, const std::string& shotName) {
        WriteControlIni("[Screen Saver.Grallix]\nClear=" + std::to_string(clear) + "\n");
        Start({"/s"}, {"W16_MONITORS=primary"});
        EXPECT_NE(x_->FindWindow(w16test::kSaverTitle, 20s), 0u);
        x_->DestroyWindow(window_);
        std::pair<Census, Census> census;
        EXPECT_TRUE(w16test::Eventually(
            [&] {
                auto shot = Screenshot(shotName);
                if (!(animal_ = w16test::FindAnimal(shot, {0, 0, kMonitor, 600})))
                    return false;
                census = {};
                for (int y = 0; y < shot.height; ++y) {
                    for (int x = 0; x < shot.width; ++x) {
                        uint32_t pixel = shot.pixels[static_cast<std::size_t>(y) * shot.width + x];
                        Census& monitor = x < kMonitor ? census.first : census.second;
                        ++(pixel == 0               ? monitor.black
                           : pixel == kDesktop      ? monitor.desktop
                           : pixel == kWindowColour ? monitor.window
                                                    : monitor.other);
                    }
                }
                return true;
            },
            w16test::kAnimalShows))
            << "the animal walks on the primary monitor";
        EXPECT_FALSE(x_->KeyboardFree()) << "the saver holds the keyboard";
        return census;
    }

    std::optional<w16test::AnimalSeen> animal_;  // as last seen
    unsigned long window_ = 0;
};

TEST_F(SaverOnTwoMonitors, ClearingCoversTheSecondMonitorInBlack) {
    auto [primary, second] = RunSaver(true, "e2e_two_monitors");
    EXPECT_EQ(primary.desktop, 0u);
    EXPECT_EQ(second.black, std::size_t{kMonitor} * 600) << "all of the second monitor is black";
}

TEST_F(SaverOnTwoMonitors, WithoutClearingTheSecondMonitorKeepsWhatItShowed) {
    auto [primary, second] = RunSaver(false, "e2e_two_monitors_on_desktop");
    EXPECT_EQ(second.window, 300u * 200) << "the window closed since shows as it was";
    EXPECT_EQ(second.desktop + second.window, std::size_t{kMonitor} * 600);
}

// The pointer is kept to the primary monitor; taking it there from the other one is no
// movement of the user's, which would end the saver.
TEST_F(SaverOnTwoMonitors, APointerOnTheOtherMonitorAtTheStartEndsNothing) {
    ASSERT_EQ(std::system("xdotool mousemove 1200 500"), 0);
    RunSaver(true, "e2e_two_monitors_pointer");
    ASSERT_TRUE(animal_);
    EXPECT_TRUE(WaitForTheWalkToGoOn("e2e_two_monitors_pointer", *animal_, {0, 0, kMonitor, 600}));
    EXPECT_FALSE(Exit(0ms)) << "the saver runs on";
    // As a real mouse does: the first motion only records where the pointer is.
    ASSERT_EQ(std::system("xdotool mousemove_relative -- -1 0 sleep 0.2 mousemove_relative -- "
                          "-40 -30"),
              0);
    EXPECT_EQ(Exit(20s), 0) << "a movement of the user's ends it";
}

}  // namespace
