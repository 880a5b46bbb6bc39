// `grallix /s` on two monitors side by side (Xinerama): each monitor has an animal walking
// a walk of its own, the one on the other monitor a hosted run in that monitor's cover;
// one key ends both, the prompt shows on the primary only, no run outlives the saver, and
// W16_MONITORS=primary leaves the other monitor black.
#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "e2e/saver_run.h"

namespace {

using namespace std::chrono_literals;

using w16test::Box;
using w16test::Eventually;
using w16test::Shell;

constexpr int kMonitor = 800;  // each monitor is 800 x 600, the second to the right
constexpr Box kPrimary{0, 0, kMonitor, 600}, kSecond{kMonitor, 0, 2 * kMonitor, 600};
constexpr uint32_t kDesktop = 0x336699;
constexpr uint32_t kWindowColour = 0xC04000;   // a window open on the second monitor
constexpr uint32_t kActiveCaption = 0x000080;  // the prompt's caption, which the animal has not
constexpr const char* kPassword = "lion";

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The pixels of `box` of the picture that are `colour`.
std::size_t CountOf(const w16::display::Picture& shot, Box box, uint32_t colour) {
    std::size_t count = 0;
    for (int y = box.top; y < box.bottom; ++y) {
        const uint32_t* row = shot.pixels.data() + static_cast<std::size_t>(y) * shot.width;
        count += std::count(row + box.left, row + box.right, colour);
    }
    return count;
}

bool SameArea(const w16::display::Picture& shot, Box a, Box b) {
    for (int y = a.top; y < a.bottom; ++y) {
        const uint32_t* row = shot.pixels.data() + static_cast<std::size_t>(y) * shot.width;
        if (!std::equal(row + a.left, row + a.right, row + b.left))
            return false;
    }
    return true;
}

class MonitorWalks : public w16test::SaverOnXvfb {
  protected:
    MonitorWalks() : SaverOnXvfb(std::make_unique<w16test::TwoMonitors>("800x600")) {}

    void SetUp() override {
        SaverOnXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        x_->PaintDesktop(kDesktop);
    }

    // Starts `grallix /s` with the variables given and a mark that every process of this
    // run inherits, so that its walks are counted however other tests run beside it.
    void StartMarkedSaver(std::vector<std::string> environment = {}) {
        environment.push_back(mark_);
        Start({"/s"}, environment);
    }

    // The running processes of the program that carry this run's mark: the saver and its
    // walks, wherever their parent is now.
    int Runs() const {
        int count = 0;
        DIR* proc = opendir("/proc");
        while (dirent* entry = proc ? readdir(proc) : nullptr) {
            std::string pid = entry->d_name;
            if (pid.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::string stat = FileText("/proc/" + pid + "/stat");
            auto state = stat.rfind(") ");
            if (state == std::string::npos || stat[state + 2] == 'Z')
                continue;
            std::string environment = FileText("/proc/" + pid + "/environ");
            if (environment.find(mark_ + '\0') != std::string::npos || environment.ends_with(mark_))
                ++count;
        }
        if (proc)
            closedir(proc);
        return count;
    }

    // The two monitors once an animal shows on each; the last look is written as `shot`.
    w16::display::Picture WaitForAnimalsOnBoth(const std::string& shot) {
        w16::display::Picture last;
        EXPECT_TRUE(Eventually(
            [&] {
                last = x_->Screenshot();
                return w16test::FindAnimal(last, kPrimary) && w16test::FindAnimal(last, kSecond);
            },
            w16test::kAnimalShows))
            << "an animal walks on each monitor";
        return Keep(std::move(last), shot);
    }

    // Whether the two monitors come to show different pictures: two walks, not one copied.
    bool TheWalksDiffer() {
        return Eventually([&] { return !SameArea(x_->Screenshot(), kPrimary, kSecond); }, 20s);
    }

    bool NoRunLeft() {
        return Eventually([&] { return Runs() == 0; }, 20s);
    }

    std::string mark_ = "W16_TEST_RUN=monitor-walks-" + std::to_string(getpid());
};

TEST_F(MonitorWalks, EachMonitorWalksItsOwnWalkAndOneKeyEndsBoth) {
    WriteControlIni("[Screen Saver.Grallix]\nClear=1\n");
    StartMarkedSaver();
    WaitForAnimalsOnBoth("e2e_monitor_walks");
    EXPECT_EQ(Runs(), 2) << "the saver and one walk on the other monitor";
    EXPECT_TRUE(TheWalksDiffer());
    std::optional<w16test::AnimalSeen> second = WaitForTheAnimal("e2e_monitor_walks", kSecond);
    ASSERT_TRUE(second);
    EXPECT_TRUE(WaitForTheWalkToGoOn("e2e_monitor_walks_on", *second, kSecond))
        << "the other monitor's animal walks on";
    EXPECT_FALSE(Exit(0ms)) << "the saver runs on";
    Shell("xdotool key space");
    EXPECT_EQ(Exit(20s), 0) << "one key ends the saver";
    EXPECT_TRUE(NoRunLeft()) << "and the walk on the other monitor with it";
}

// With "Clear Screen First" off each animal walks over its own monitor's desktop as it was:
// the other monitor's with the window that was open there.
TEST_F(MonitorWalks, WithoutClearingEachWalksOverItsOwnDesktop) {
    WriteControlIni("[Screen Saver.Grallix]\nClear=0\n");
    unsigned long window = x_->CreateWindow(kMonitor + 100, 100, 300, 200, kWindowColour);
    StartMarkedSaver();
    EXPECT_NE(x_->FindWindow(w16test::kSaverTitle, 20s), 0u);
    auto shot = WaitForAnimalsOnBoth("e2e_monitor_walks_on_desktop");
    x_->DestroyWindow(window);
    std::size_t whole = std::size_t{kMonitor} * 600;
    EXPECT_GT(CountOf(shot, kSecond, kWindowColour), 300u * 200 / 2);
    EXPECT_GT(CountOf(shot, kSecond, kDesktop) + CountOf(shot, kSecond, kWindowColour),
              whole * 9 / 10);
    EXPECT_GT(CountOf(shot, kPrimary, kDesktop), whole * 9 / 10);
    Shell("xdotool key space");
    EXPECT_EQ(Exit(20s), 0);
    EXPECT_TRUE(NoRunLeft());
}

// Protected, a key opens the prompt on the primary monitor only; the other walks on, and
// the password ends both.
TEST_F(MonitorWalks, ThePromptShowsOnThePrimaryOnly) {
    WriteProtectedControlIni(kPassword);
    StartMarkedSaver();
    WaitForAnimalsOnBoth("e2e_monitor_walks_protected");
    Shell("xdotool key shift");
    w16::display::Picture shot;
    EXPECT_TRUE(Eventually(
        [&] { return CountOf(shot = x_->Screenshot(), kPrimary, kActiveCaption) > 1000; }, 20s))
        << "a key opens the password prompt on the primary monitor";
    Keep(shot, "e2e_monitor_walks_prompt");
    EXPECT_EQ(CountOf(shot, kSecond, kActiveCaption), 0u) << "and no prompt on the other";
    // Its animal may be part way past an edge at any one look.
    std::optional<w16test::AnimalSeen> second =
        WaitForTheAnimal("e2e_monitor_walks_prompt_on", kSecond);
    ASSERT_TRUE(second) << "the other monitor's animal still shows";
    EXPECT_TRUE(WaitForTheWalkToGoOn("e2e_monitor_walks_prompt_on", *second, kSecond));
    Shell(std::string("xdotool type --delay 20 ") + kPassword);
    Shell("xdotool key Return");
    EXPECT_EQ(Exit(20s), 0) << "the password ends the saver";
    EXPECT_TRUE(NoRunLeft());
}

TEST_F(MonitorWalks, APrimaryOnlySettingLeavesTheOtherMonitorBlack) {
    WriteControlIni("[Screen Saver.Grallix]\nClear=1\n");
    StartMarkedSaver({"W16_MONITORS=primary"});
    std::optional<w16test::AnimalSeen> animal = WaitForTheAnimal("e2e_monitor_walks_primary");
    ASSERT_TRUE(animal);
    EXPECT_TRUE(WaitForTheWalkToGoOn("e2e_monitor_walks_primary", *animal, kPrimary));
    EXPECT_EQ(CountOf(x_->Screenshot(), kSecond, 0), std::size_t{kMonitor} * 600)
        << "all of the other monitor is black";
    EXPECT_EQ(Runs(), 1) << "the saver alone";
    Shell("xdotool key space");
    EXPECT_EQ(Exit(20s), 0);
}

// A saver that dies without a word takes its walks with it.
TEST_F(MonitorWalks, NoWalkOutlivesASaverKilled) {
    WriteControlIni("[Screen Saver.Grallix]\nClear=1\n");
    StartMarkedSaver();
    WaitForAnimalsOnBoth("e2e_monitor_walks_killed");
    ASSERT_EQ(Runs(), 2);
    kill(pid_, SIGKILL);
    EXPECT_EQ(Exit(20s), 128 + SIGKILL);
    EXPECT_TRUE(NoRunLeft());
}

}  // namespace
