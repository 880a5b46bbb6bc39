// The real `grallix` run by the hosts of the Linux desktop under Xvfb: XScreenSaver's daemon
// runs it as a hack, xsecurelock as its saver, a settings preview in a small window of
// someone else's. It draws only into the window it is given (scaled down in a preview),
// shows no window of its own, never prompts for a password (the host locks), ends on
// SIGTERM with 143, and refuses a window id that names no window.
#include <dirent.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "e2e/saver_run.h"

namespace {

using namespace std::chrono_literals;
using w16test::AnimalSeen;
using w16test::Box;
using w16test::Eventually;
using w16test::FindAnimal;

constexpr uint32_t kDesktop = 0x336699;    // the root window, where nothing may draw
constexpr uint32_t kHostPaint = 0x804020;  // what the host's window shows before the run

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The box of a picture that holds every pixel matching, and how many match.
struct Found {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    std::size_t count = 0;
    int width() const { return count ? right - left : 0; }
    int height() const { return count ? bottom - top : 0; }
};

Found Find(const w16::display::Picture& shot, int x, int y, int width, int height,
           const std::function<bool(uint32_t)>& matches) {
    Found found;
    for (int row = y; row < std::min(y + height, shot.height); ++row) {
        for (int col = x; col < std::min(x + width, shot.width); ++col) {
            if (!matches(shot.pixels[static_cast<std::size_t>(row) * shot.width + col]))
                continue;
            ++found.count;
            found.left = std::min(found.left, col);
            found.top = std::min(found.top, row);
            found.right = std::max(found.right, col + 1);
            found.bottom = std::max(found.bottom, row + 1);
        }
    }
    return found;
}

class HostedRun : public w16test::SaverOnXvfb {
  protected:
    HostedRun() : SaverOnXvfb(std::make_unique<w16test::Xvfb>("1024x768x24")) {}

    void SetUp() override {
        SaverOnXvfb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        x_->PaintDesktop(kDesktop);
        WriteSettings(true);
    }
    void TearDown() override {
        for (pid_t pid : started_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        SaverOnXvfb::TearDown();
    }

    // Password protection on: a prompt in a hosted run would show at the first input.
    void WriteSettings(bool clear) {
        std::ofstream(windir_.File("control.ini"))
            << "[Screen Saver.Grallix]\nClear=" << clear << "\nPWProtected=1\n";
    }

    // Starts a program as Spawn does, traced, its stderr in the file Said reads; kept to
    // be ended with the test.
    pid_t Start(const std::vector<std::string>& argv,
                const std::vector<std::pair<std::string, std::string>>& environment = {},
                std::optional<uid_t> as = std::nullopt) {
        std::vector<std::pair<std::string, std::string>> traced{
            {"W16_TRACE", windir_.File("trace")}};
        traced.insert(traced.end(), environment.begin(), environment.end());
        pid_t pid = Spawn(argv, traced, windir_.File("stderr"), as);
        if (pid > 0)
            started_.push_back(pid);
        return pid;
    }

    // The exit status once the program has ended within `limit`.
    std::optional<int> Exit(pid_t pid, std::chrono::milliseconds limit) {
        std::optional<int> status = w16test::ExitStatus(pid, limit);
        if (status)
            started_.erase(std::find(started_.begin(), started_.end(), pid));
        return status;
    }

    // The grallix processes running with this test's settings, whoever started them.
    std::vector<pid_t> Savers() {
        std::vector<pid_t> savers;
        DIR* proc = opendir("/proc");
        if (!proc)
            return savers;
        std::string mine = "WINDIR=" + windir_.path();
        while (dirent* entry = readdir(proc)) {
            pid_t pid = std::atoi(entry->d_name);
            std::string base = "/proc/" + std::string(entry->d_name);
            char exe[4096];
            ssize_t n = pid > 0 ? readlink((base + "/exe").c_str(), exe, sizeof exe - 1) : -1;
            if (n <= 0 || std::string(exe, static_cast<std::size_t>(n)) != binary_)
                continue;
            std::string environ = ReadFile(base + "/environ");
            std::replace(environ.begin(), environ.end(), '\0', '\n');
            if (("\n" + environ).find("\n" + mine + "\n") != std::string::npos)
                savers.push_back(pid);
        }
        closedir(proc);
        return savers;
    }

    // What the programs wrote on stderr.
    std::string Said() { return ReadFile(windir_.File("stderr")); }

    std::vector<pid_t> started_;
};

// XScreenSaver's settings preview: `grallix /s --window-id ID` in a small pane.
TEST_F(HostedRun, APreviewShowsTheAnimalScaledDownInTheHostsWindowAndNothingElse) {
    unsigned long pane = x_->CreateWindow(100, 80, 320, 240, kHostPaint);
    char id[32];
    std::snprintf(id, sizeof id, "%#lx", pane);
    pid_t saver = Start({binary_, "/s", "--window-id", id});
    std::optional<AnimalSeen> animal = WaitForTheAnimal("e2e_hosted_preview", {100, 80, 420, 320});
    ASSERT_TRUE(animal) << "the animal shows in the pane: " << Said();
    EXPECT_NEAR(animal->scale, 0.5, 0.05) << "a 640 x 480 screen shown at half size";
    auto shot = Screenshot("e2e_hosted_preview");
    Found black = Find(shot, 100, 80, 320, 240, [](uint32_t p) { return p == 0; });
    EXPECT_GT(black.count, 320u * 240 / 2) << "Clear Screen First: the pane is black";
    Found outside = Find(shot, 0, 0, 1024, 768, [](uint32_t p) { return p != kDesktop; });
    EXPECT_GE(outside.left, 100);
    EXPECT_GE(outside.top, 80);
    EXPECT_LE(outside.right, 420);
    EXPECT_LE(outside.bottom, 320) << "nothing is drawn beyond the pane";
    EXPECT_EQ(x_->ShownTopLevels(), std::vector<unsigned long>{pane}) << "no window of its own";

    // The host makes the pane larger and wider: the picture follows, whole and in its own
    // shape, black beside it, once the saver has painted all of the pane anew.
    x_->ResizeWindow(pane, 480, 300);
    EXPECT_TRUE(Eventually(
        [&] {
            shot = Screenshot("e2e_hosted_preview_resized");
            animal = FindAnimal(shot, {100, 80, 580, 380});
            return animal && std::abs(animal->scale - 0.625) < 0.05 &&
                   Find(shot, 100, 80, 480, 300, [](uint32_t p) {
                       return p == kHostPaint;
                   }).count == 0;
        },
        20s))
        << "the saver paints the whole pane, the animal at the view's scale";
    ASSERT_TRUE(animal);
    EXPECT_GE(animal->box.left, 100 + 40) << "the view is 400 x 300, centred";
    EXPECT_LE(animal->box.right, 100 + 440);

    kill(saver, SIGTERM);
    EXPECT_EQ(Exit(saver, 20s), 143);
}

// Another window over the host's and gone again: the X server paints what it uncovers with
// the host window's background, and the saver, which hears of the exposure, paints its
// picture there again (there is no repaint of the whole window otherwise).
TEST_F(HostedRun, WhatAnotherWindowUncoversIsPaintedAgain) {
    constexpr uint32_t kOver = 0x00FF00;
    unsigned long window = x_->CreateWindow(0, 0, 800, 600, kHostPaint);
    pid_t saver = Start({binary_, "-window-id", std::to_string(window)});
    ASSERT_TRUE(WaitForTheAnimal("e2e_hosted_exposed", {0, 0, 800, 600})) << Said();
    auto shows = [&](const std::function<bool(uint32_t)>& matches) {
        return Find(x_->Screenshot(), 500, 50, 200, 150, matches).count;
    };
    unsigned long over = x_->CreateWindow(500, 50, 200, 150, kOver);
    ASSERT_TRUE(Eventually([&] { return shows([](uint32_t p) { return p == kOver; }) > 0; }, 20s));
    x_->DestroyWindow(over);
    EXPECT_TRUE(Eventually(
        [&] { return shows([](uint32_t p) { return p == kOver || p == kHostPaint; }) == 0; }, 20s))
        << "what the window uncovered is the saver's picture again";
    kill(saver, SIGTERM);
    EXPECT_EQ(Exit(saver, 20s), 143);
}

// As the hosts start a saver: the window in XSCREENSAVER_WINDOW, nothing on the command
// line. The host handles input and locking: a key or the mouse ends nothing and asks for
// no password.
TEST_F(HostedRun, AFullSizeHostWindowStartsFromWhatItShowsAndNeverPrompts) {
    WriteSettings(false);
    unsigned long window = x_->CreateWindow(0, 0, 800, 600, kHostPaint);
    pid_t saver = Start({binary_}, {{"XSCREENSAVER_WINDOW", std::to_string(window)}});
    std::optional<AnimalSeen> animal = WaitForTheAnimal("e2e_hosted_no_clear", {0, 0, 800, 600});
    ASSERT_TRUE(animal) << "the animal shows: " << Said();
    EXPECT_NEAR(animal->scale, 1, 0.05) << "at full size";
    auto shot = Screenshot("e2e_hosted_no_clear");
    Found scene = Find(shot, 0, 0, 800, 600, [](uint32_t p) { return p == kHostPaint; });
    EXPECT_GT(scene.count, 800u * 600 / 2) << "the scene is what the window showed";

    ASSERT_EQ(std::system("xdotool mousemove 400 300 sleep 0.2 mousemove 500 400 key a"), 0);
    EXPECT_TRUE(WaitForTheWalkToGoOn("e2e_hosted_no_clear", *animal, {0, 0, 800, 600}))
        << "the saver walks on after the input";
    EXPECT_FALSE(Exit(saver, 0ms)) << "input is the host's";
    EXPECT_EQ(ReadFile(windir_.File("trace")).find("dialog"), std::string::npos)
        << "no password prompt: " << ReadFile(windir_.File("trace"));
    kill(saver, SIGTERM);
    EXPECT_EQ(Exit(saver, 20s), 143);
}

// A compositing host's window has an alpha channel: the saver draws it opaque, or the
// compositor would show nothing.
TEST_F(HostedRun, AWindowWithAnAlphaChannelIsDrawnOpaque) {
    unsigned long window = x_->CreateWindow(0, 0, 640, 480, kHostPaint, true);
    ASSERT_EQ(x_->WindowPixel(window, 5, 5), 0xFF000000u | kHostPaint) << "a 32-bit window";
    pid_t saver = Start({binary_, "-window-id", std::to_string(window)});
    ASSERT_TRUE(WaitForTheAnimal("e2e_hosted_argb", {0, 0, 640, 480})) << Said();
    EXPECT_EQ(x_->WindowPixel(window, 5, 5), 0xFF000000u) << "opaque black";
    kill(saver, SIGTERM);
    EXPECT_EQ(Exit(saver, 20s), 143);
}

TEST_F(HostedRun, AWindowIdThatNamesNoWindowStopsTheStartWithOneLine) {
    struct Case {
        std::vector<std::string> arguments;
        std::string variable;
        std::string named;
    } cases[] = {
        {{"--window-id", "0x1ffffff0"}, "", "'0x1ffffff0'"},  // a number, but no window
        {{"-window-id", "0xZZ"}, "", "'0xZZ'"},
        {{"/s", "-window-id"}, "", "-window-id"},
        {{}, "banana", "'banana'"},
        {{"-root"}, "123456789", "'123456789'"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{binary_};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::vector<std::pair<std::string, std::string>> environment;
        if (!c.variable.empty())
            environment.emplace_back("XSCREENSAVER_WINDOW", c.variable);
        unlink(windir_.File("stderr").c_str());
        pid_t saver = Start(argv, environment);
        EXPECT_EQ(Exit(saver, 20s), 2) << c.named;
        std::string said = ReadFile(windir_.File("stderr"));
        EXPECT_NE(said.find(c.named), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_TRUE(x_->ShownTopLevels().empty()) << "no full-screen window over the host";
    }
}

TEST_F(HostedRun, AHostWindowDestroyedUnderTheRunEndsItWith143) {
    unsigned long window = x_->CreateWindow(0, 0, 640, 480, kHostPaint);
    pid_t saver = Start({binary_, "-window-id", std::to_string(window)});
    ASSERT_TRUE(WaitForTheAnimal("e2e_hosted_lost", {0, 0, 640, 480})) << Said();
    x_->DestroyWindow(window);
    EXPECT_EQ(Exit(saver, 20s), 143);
    EXPECT_NE(ReadFile(windir_.File("stderr")).find("is gone"), std::string::npos)
        << ReadFile(windir_.File("stderr"));
}

// The daemon, configured as the README says, with a test HOME of its own. It runs no hack
// as root, so here it runs as nobody, a copy of the program that nobody may run.
TEST_F(HostedRun, XScreenSaverRunsItAsAHackAndEndsItWhenDeactivated) {
    std::optional<uid_t> as = ConfigureXScreenSaver();
    ASSERT_FALSE(HasFailure());
    std::vector<std::pair<std::string, std::string>> home{{"HOME", windir_.path()}};
    pid_t daemon = Start({"xscreensaver", "-no-splash"}, home, as);
    ASSERT_GT(daemon, 0);
    // Asked until the daemon answers, which it does once it has started.
    ASSERT_TRUE(Eventually(
        [&] {
            return Exit(Start({"xscreensaver-command", "-activate"}, home, as), 20s) == 0;
        },
        20s))
        << Said();

    ASSERT_TRUE(WaitForTheAnimal("e2e_xscreensaver"))
        << "the animal shows in XScreenSaver's window (see e2e_xscreensaver.png): " << Said();
    auto shot = Screenshot("e2e_xscreensaver");
    EXPECT_EQ(Find(shot, 0, 0, 1024, 768, [](uint32_t p) { return p == kDesktop; }).count, 0u)
        << "XScreenSaver's window covers the desktop";
    EXPECT_EQ(Savers().size(), 1u);

    EXPECT_EQ(Exit(Start({"xscreensaver-command", "-deactivate"}, home, as), 20s), 0);
    EXPECT_TRUE(Eventually([&] { return Savers().empty(); }, 20s)) << "deactivated, the hack ends";
    kill(daemon, SIGTERM);
    Exit(daemon, 20s);
}

// The lock screen with Grallix as its saver: the animal walks under its password prompt.
TEST_F(HostedRun, XSecureLockShowsTheAnimalUnderItsPrompt) {
    pid_t locker = Start({"xsecurelock"}, {{"XSECURELOCK_SAVER", binary_}});
    ASSERT_GT(locker, 0);
    std::optional<AnimalSeen> animal = WaitForTheAnimal("e2e_xsecurelock");
    ASSERT_TRUE(animal) << "the animal shows under the lock: " << Said();
    EXPECT_EQ(Savers().size(), 1u);

    // A key brings up the lock's own prompt over the saver (its text, where the saver
    // shows only black beside the animal), which walks on.
    ASSERT_EQ(std::system("xdotool key a"), 0);
    EXPECT_TRUE(Eventually(
        [&] {
            auto shot = Screenshot("e2e_xsecurelock_prompt");
            auto seen = FindAnimal(shot);
            if (!seen)
                return false;
            Found besides = Find(shot, 0, 0, 1024, 768, [](uint32_t p) { return p != 0; });
            Found animalOnly = Find(shot, seen->box.left, seen->box.top, seen->box.width(),
                                    seen->box.height(), [](uint32_t p) { return p != 0; });
            return besides.count > animalOnly.count + 200;
        },
        20s))
        << "the lock's prompt shows";
    EXPECT_TRUE(WaitForTheWalkToGoOn("e2e_xsecurelock_prompt", *animal));
    EXPECT_EQ(Savers().size(), 1u);

    kill(locker, SIGTERM);
    Exit(locker, 20s);
    EXPECT_TRUE(Eventually([&] { return Savers().empty(); }, 20s))
        << "the saver goes with the lock";
}

// The idle daemons that run a command: `grallix /s` covers the screen on its own, and its
// own password prompt is the lock. (xss-lock may end itself where no login manager
// answers, as in a bare test server; the saver it started runs on regardless.)
TEST_F(HostedRun, XAutoLockAndXssLockStartTheStandaloneSaverWhosePromptIsTheLock) {
    struct Case {
        std::vector<std::string> daemon;
        const char* trigger;
    } cases[] = {
        {{"xautolock", "-time", "1", "-locker", binary_ + " /s"}, "xautolock -locknow"},
        {{"xss-lock", "--", binary_, "/s"}, "xset s 600 0 && xset s activate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.daemon[0]);
        unlink(windir_.File("trace").c_str());
        pid_t daemon = Start(c.daemon);
        ASSERT_GT(daemon, 0);
        // Triggered again every 2 s until a saver runs, for the daemon may not listen yet;
        // on a loaded machine a repeated trigger can start a second copy, which finds the
        // first and exits at once.
        auto triggered = std::chrono::steady_clock::now() - 1h;
        ASSERT_TRUE(Eventually(
            [&] {
                if (!Savers().empty())
                    return true;
                if (std::chrono::steady_clock::now() - triggered >= 2s) {
                    std::system((std::string(c.trigger) + " 2>/dev/null").c_str());
                    triggered = std::chrono::steady_clock::now();
                }
                return false;
            },
            20s))
            << Said();
        ASSERT_TRUE(Eventually([&] { return Savers().size() == 1; }, 20s)) << Said();
        ASSERT_NE(x_->FindWindow(w16test::kSaverTitle, 20s), 0u);
        ASSERT_TRUE(WaitForTheAnimal("e2e_" + c.daemon[0]));
        auto shot = Screenshot("e2e_" + c.daemon[0]);
        EXPECT_EQ(Find(shot, 0, 0, 1024, 768, [](uint32_t p) { return p == kDesktop; }).count, 0u);

        ASSERT_EQ(std::system("xdotool key a"), 0);
        EXPECT_TRUE(Eventually(
            [&] {
                return ReadFile(windir_.File("trace")).find("dialog created") != std::string::npos;
            },
            20s))
            << "the password prompt";
        Screenshot("e2e_" + c.daemon[0] + "_prompt");
        EXPECT_EQ(Savers().size(), 1u) << "no password typed, the saver runs on";
        for (pid_t saver : Savers()) kill(saver, SIGTERM);
        EXPECT_TRUE(Eventually([&] { return Savers().empty(); }, 20s));
        kill(daemon, SIGTERM);
        Exit(daemon, 20s);
    }
}

}  // namespace
