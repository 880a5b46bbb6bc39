// The real `grallix /s` on the SDL driver under Xvfb: it covers the screen, the animal
// shows, a close request of the window system does not end it, a key does (status 0), and
// SIGTERM ends it at once (status 143) and gives the display back.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <thread>

#include "display/display.h"
#include "display/screen.h"
#include "support/golden.h"
#include "support/test_system.h"
#include "support/xvfb.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kTitle = "SCRNSAVE : Grallix";
constexpr uint32_t kDesktop = 0x336699;

class GrallixOnSdl : public testing::Test {
  protected:
    void SetUp() override {
        binary_ = std::string(GRALLIX_BINARY_DIR) + "/grallix";
        ASSERT_EQ(access(binary_.c_str(), X_OK), 0) << "no program at " << binary_;
        if (!xvfb_.running() && w16test::Xvfb::MayBeMissing())
            GTEST_SKIP() << "Xvfb cannot start here";
        ASSERT_TRUE(xvfb_.running()) << "Xvfb cannot start (set GRALLIX_ALLOW_NO_XVFB=1 to skip)";
        setenv("DISPLAY", xvfb_.display().c_str(), 1);
        x_ = std::make_unique<w16test::XClient>();
        ASSERT_TRUE(x_->connected());
        x_->PaintDesktop(kDesktop);
        SetClearScreen(true);
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    void SetClearScreen(bool clear) {
        std::ofstream(windir_.File("control.ini"))
            << "[Screen Saver.Grallix]\nClear=" << clear << "\n";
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

    // Starts `grallix /s` as the system starts a screen saver, on this server.
    void StartSaver() {
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            setenv("WINDIR", windir_.path().c_str(), 1);
            setenv("XDG_RUNTIME_DIR", windir_.path().c_str(), 1);
            unsetenv("W16_DRIVER");
            unsetenv("W16_DEBUG");
            execl(binary_.c_str(), binary_.c_str(), "/s", static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(pid_, 0);
    }

    // Starts the saver and lets it run for `running` once its window is there; the window.
    unsigned long RunSaver(std::chrono::milliseconds running) {
        StartSaver();
        unsigned long window = x_->FindWindow(kTitle, 10s);
        if (window)
            std::this_thread::sleep_for(running);
        return window;
    }

    // The exit status once the program has ended within `limit` (128 + n for signal n).
    std::optional<int> Exit(std::chrono::milliseconds limit) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }

    // What the monitor shows; also written into the build directory for people to see.
    w16::display::Picture Screenshot(const std::string& name) {
        auto shot = x_->Screenshot();
        w16::display::Screen screen(shot.width, shot.height, 0);
        std::copy(shot.pixels.begin(), shot.pixels.end(), screen.Pixels().begin());
        w16::display::WritePng(screen, w16test::PicturePath(name));
        return shot;
    }

    w16test::Xvfb xvfb_;
    w16test::TempDir windir_;
    std::string binary_;
    std::unique_ptr<w16test::XClient> x_;
    pid_t pid_ = -1;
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
    EXPECT_EQ(x_->FindWindow(kTitle), 0u) << "the window is gone";
}

}  // namespace
