// The real `grallix /s` on the tests' own Wayland compositor: a session lock that holds
// before the first frame, covers every output (one added later too), ends only with the
// right password, stays locked when the saver is killed, gives way to another locker with
// status 2, and ends at once when the compositor goes.
#include <linux/input-event-codes.h>

#include <algorithm>

#include "e2e/saver_run.h"
#include "shell/password.h"
#include "support/wayland_compositor.h"

namespace {

using namespace std::chrono_literals;

using w16test::Eventually;
using w16test::WaylandCompositor;
using LockState = WaylandCompositor::LockState;
using Role = WaylandCompositor::Role;

// Key codes, not characters; they must spell the password that Protect() stores, so change both
// together.
constexpr uint32_t kPasswordKeys[] = {KEY_L, KEY_I, KEY_O, KEY_N};  // "lion"

// Each test calls StartCompositor() before StartSaver(), which reads the compositor's runtime
// directory and socket, and calls Protect() before it too, so that control.ini is there when the
// saver starts. One saver runs at a time, held in pid_.
class WaylandSaver : public testing::Test {
  protected:
    void StartCompositor(WaylandCompositor::Options options = {}) {
        compositor_ = std::make_unique<WaylandCompositor>(std::move(options));
        ASSERT_TRUE(compositor_->running());
    }

    // ConvertString() works on the buffer in place, and its result goes into the file. The
    // temporary stream closes at the end of the statement, so the file is complete on return.
    void Protect() {
        char stored[64] = "lion";
        ConvertString(stored);
        std::ofstream(windir_.File("control.ini"))
            << "[Screen Saver.Grallix]\nPWProtected=1\nClear=1\n[ScreenSaver]\nPassword=" << stored
            << "\n";
    }

    void StartSaver() {
        std::string binary = std::string(GRALLIX_BINARY_DIR) + "/grallix";
        std::string errors = windir_.File("errors");
        pid_ = fork();
        if (pid_ == 0) {
            // The setting survives execl, so a test run that dies does not leave the saver behind.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            setenv("WINDIR", windir_.path().c_str(), 1);
            setenv("XDG_RUNTIME_DIR", compositor_->runtimeDir().c_str(), 1);
            setenv("WAYLAND_DISPLAY", compositor_->socket().c_str(), 1);
            // Whatever the shell running the tests has set for these must not reach the saver.
            unsetenv("DISPLAY");
            unsetenv("W16_DRIVER");
            unsetenv("W16_SCALE");
            // Errors() reads this file back. Mode "w" empties it, so a second start in the same
            // test begins with no old messages.
            std::freopen(errors.c_str(), "w", stderr);
            execl(binary.c_str(), binary.c_str(), "/s", nullptr);
            // Reached only when execl fails. _exit skips the exit handlers and stdio buffers
            // copied from the test process.
            _exit(127);
        }
        ASSERT_GT(pid_, 0);
    }

    // Empty when the saver still runs after `limit`. Once it has ended, pid_ goes back to -1, so
    // TearDown() does not signal a process number that may belong to something else by then.
    std::optional<int> Exit(std::chrono::milliseconds limit) {
        std::optional<int> status = w16test::ExitStatus(pid_, limit);
        if (status)
            pid_ = -1;
        return status;
    }

    std::string Errors() {
        std::ifstream in(windir_.File("errors"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The lock surfaces alive, one an output.
    std::vector<WaylandCompositor::SurfaceState> LockSurfaces() {
        std::vector<WaylandCompositor::SurfaceState> locks;
        for (auto& s : compositor_->Surfaces()) {
            if (s.alive && s.role == Role::Lock)
                locks.push_back(std::move(s));
        }
        return locks;
    }

    // Every output has a lock surface showing a buffer of its size.
    bool Covered(std::size_t outputs, int width = 1280, int height = 960) {
        auto locks = LockSurfaces();
        // The count comes first because all_of is true for an empty list. One size is asked of all
        // surfaces, so this suits outputs of equal size.
        return locks.size() == outputs && std::all_of(locks.begin(), locks.end(), [&](auto& s) {
                   return s.picture.width == width && s.picture.height == height;
               });
    }

    void TypePassword(bool right) {
        compositor_->Focus();
        compositor_->Press(KEY_SPACE);  // brings up the password dialog
        // The letters wait until the dialog is drawn. A failed assertion leaves just this helper,
        // with nothing more typed.
        ASSERT_TRUE(Eventually([&] { return Dialogue(); }, 10s)) << "no password dialog shows";
        for (uint32_t key : kPasswordKeys) compositor_->Press(right ? key : KEY_X);
        compositor_->Press(KEY_ENTER);
    }

    // The primary output shows something besides black and the walk's colours: a dialog's
    // grey face.
    bool Dialogue() {
        auto locks = LockSurfaces();
        if (locks.empty())
            return false;
        const auto& pixels = locks[0].picture.pixels;
        // Counts exact matches: a grey patch of 50 by 40 pixels, 2000 in all, is not yet enough.
        return std::count(pixels.begin(), pixels.end(), 0xC0C0C0u) > 2000;
    }

    void TearDown() override {
        // The guard matters: kill() with -1 would signal every process the user may signal.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    w16test::TempDir windir_;
    std::unique_ptr<WaylandCompositor> compositor_;
    pid_t pid_ = -1;
};

TEST_F(WaylandSaver, LocksBeforeTheFirstFrameAndCoversEveryOutput) {
    StartCompositor({.outputs = {{1280, 960, 1}, {1024, 768, 1}}});
    // Set before the saver starts, so that its request is already held when it comes.
    compositor_->HoldLocks(true);
    StartSaver();
    // One request stands for the whole session, although there are two outputs.
    ASSERT_TRUE(Eventually([&] { return compositor_->LocksWaiting() == 1; }, 10s)) << Errors();
    // Nothing shows while the lock is not yet granted.
    for (auto& s : compositor_->Surfaces()) EXPECT_TRUE(s.picture.pixels.empty()) << s.id;
    compositor_->AnswerLocks();
    ASSERT_TRUE(Eventually(
        [&] {
            auto locks = LockSurfaces();
            return locks.size() == 2 && !locks[0].picture.pixels.empty() &&
                   locks[1].picture.width == 1024;
        },
        10s))
        << Errors();
    auto locks = LockSurfaces();
    for (auto& s : locks) EXPECT_TRUE(s.lockedBeforeFirstBuffer) << s.id;
    const auto& other = locks[1].picture.pixels;
    EXPECT_EQ(std::count(other.begin(), other.end(), 0u), static_cast<long>(other.size()))
        << "the second output is black";
    w16test::WritePicture(locks[0].picture, w16test::PicturePath("wayland_locked_primary"));

    compositor_->AddOutput({800, 600, 1});
    EXPECT_TRUE(Eventually(
        [&] {
            auto locks = LockSurfaces();
            return locks.size() == 3 && locks[2].picture.width == 800;
        },
        10s))
        << "an output added while locked gets a lock surface of its own";
    EXPECT_EQ(compositor_->lockState(), LockState::Locked);
}

TEST_F(WaylandSaver, OnlyTheRightPasswordUnlocks) {
    StartCompositor();
    Protect();
    StartSaver();
    ASSERT_TRUE(Eventually([&] { return Covered(1); }, 10s)) << Errors();
    TypePassword(false);
    // A pass takes the full two seconds, as an empty result means the saver is still running.
    ASSERT_FALSE(Exit(2s)) << "a wrong password ends the saver";
    EXPECT_EQ(compositor_->lockState(), LockState::Locked);
    compositor_->Press(KEY_ENTER);  // the message box that says it was wrong
    // Dialogue() knows a dialog only by its grey, so a message box still on screen would pass for
    // the password dialog.
    std::this_thread::sleep_for(300ms);
    TypePassword(true);
    EXPECT_EQ(Exit(10s), 0) << Errors();
    EXPECT_EQ(compositor_->lockState(), LockState::Unlocked);
}

TEST_F(WaylandSaver, AKilledSaverLeavesTheSessionLocked) {
    for (int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        StartCompositor();
        Protect();
        StartSaver();
        ASSERT_TRUE(Eventually([&] { return Covered(1); }, 10s)) << Errors();
        kill(pid_, signal);
        // 143 for SIGTERM (15) and 137 for SIGKILL (9).
        EXPECT_EQ(Exit(10s), 128 + signal);
        EXPECT_EQ(compositor_->lockState(), LockState::Locked);
        // Ends this round's compositor before the next one is built; assignment alone would
        // construct the new one first.
        compositor_.reset();
    }
}

TEST_F(WaylandSaver, AnotherLockerEndsTheStartWithTwo) {
    StartCompositor();
    compositor_->RefuseLocks(true);
    StartSaver();
    EXPECT_EQ(Exit(10s), 2);
    EXPECT_NE(Errors().find("another screen locker"), std::string::npos) << Errors();
    for (auto& s : compositor_->Surfaces()) EXPECT_TRUE(s.picture.pixels.empty()) << s.id;
}

TEST_F(WaylandSaver, ALostCompositorEndsTheRunAtOnce) {
    StartCompositor();
    StartSaver();
    ASSERT_TRUE(Eventually([&] { return Covered(1); }, 10s)) << Errors();
    compositor_->DropClients();
    // 128 + 15, the same status as a saver ended by SIGTERM.
    EXPECT_EQ(Exit(5s), 143);
    std::string errors = Errors();
    EXPECT_NE(errors.find("connection to the Wayland compositor was lost"), std::string::npos)
        << errors;
}

TEST_F(WaylandSaver, WithoutALockItCoversEveryOutputFullScreenAndSaysSoOnce) {
    StartCompositor({.outputs = {{1280, 960, 1}, {1024, 768, 1}}, .offerLock = false});
    StartSaver();
    ASSERT_TRUE(Eventually(
        [&] {
            int shown = 0;
            // Each surface adds 0 or 1, so the sum is the number of live full-screen surfaces with
            // a picture.
            for (auto& s : compositor_->Surfaces())
                shown += s.alive && s.fullscreen && !s.picture.pixels.empty();
            return shown == 2;
        },
        10s))
        << Errors();
    compositor_->Focus();
    // Protect() was not called, so a single key is enough to end the saver with status 0.
    compositor_->Press(KEY_A);
    EXPECT_EQ(Exit(10s), 0);
    std::string errors = Errors();
    auto first = errors.find("offers no session lock");
    ASSERT_NE(first, std::string::npos) << errors;
    // Searching from one past the first match finds any repeat of the message.
    EXPECT_EQ(errors.find("offers no session lock", first + 1), std::string::npos) << errors;
}

}  // namespace
