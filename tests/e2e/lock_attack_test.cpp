// A protected `grallix /s` attacked as a program of another kind or of the same user
// would, each with a terminal behind it that writes whatever it is typed into a file: a
// window manager that starts late or restarts, a client grabbing the keyboard between
// clicks, a second X screen, a screen that grows, the saver's window unmapped with keys
// typed at once, shaped, reparented or made see-through, a second master keyboard.
// Whatever is done, the saver ends mapped and on top, every keyboard and pointer held by
// it, no pixel of the terminal showing, and no key reaching the terminal; the password
// ends it with 0.
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "e2e/saver_run.h"
#include "e2e/x11_attacks.h"

namespace {

using namespace std::chrono_literals;

using w16test::Eventually;
using w16test::kSaverTitle;
using w16test::kTerminalColour;
using w16test::Shell;

constexpr const char* kPassword = "lion";
// Typed into the terminal once the saver is gone: what the file holds before it leaked.
constexpr char kMarker = 'm';

enum class Screens { One, Two, Growing };

class LockAttack;

struct Attack {
    const char* name;
    Screens screens;
    std::vector<std::string> manager;  // running when the saver starts; none where empty
    bool composited;                   // a compositing manager runs too
    const char* terminalAt;            // the terminal's place (X geometry)
    std::function<void(LockAttack&, unsigned long saver)> act;
};

void PrintTo(const Attack& attack, std::ostream* out) {
    *out << attack.name;
}

std::unique_ptr<w16test::XServer> ServerFor(Screens screens) {
    switch (screens) {
        case Screens::Two:
            return std::make_unique<w16test::Xvfb>(
                "1024x768x24", std::vector<std::string>{"-screen", "1", "1024x768x24"});
        case Screens::Growing:
            return std::make_unique<w16test::ResizableScreen>("1024x768");
        case Screens::One:
            break;
    }
    return std::make_unique<w16test::Xvfb>("1024x768x24");
}

std::string Text(const std::string& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class LockAttack : public w16test::SaverOnXvfb, public testing::WithParamInterface<Attack> {
  public:
    LockAttack() : SaverOnXvfb(ServerFor(GetParam().screens)) {}

    // Starts a program beside the saver (a window manager).
    w16test::Child& Run(const std::vector<std::string>& argv) {
        children_.push_back(std::make_unique<w16test::Child>(argv));
        return *children_.back();
    }
    // The window manager running when the saver started.
    w16test::Child& manager() { return *children_.front(); }
    // A program that no longer ends on SIGTERM (fluxbox restarted by SIGHUP keeps it
    // blocked), killed once the test is done.
    void KillAtEnd(pid_t pid) { killedAtEnd_.push_back(pid); }

    w16test::Attacker& attacker() { return *attacker_; }
    w16test::XServer& server() { return *server_; }
    w16test::XClient& x() { return *x_; }
    unsigned long terminal() const { return terminal_; }
    bool masterAdded = false;  // the attack added a master keyboard, which must be held too

  protected:
    void TearDown() override {
        for (pid_t pid : killedAtEnd_) kill(pid, SIGKILL);
        SaverOnXvfb::TearDown();
    }

    void SetUp() override {
        SaverOnXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        WriteProtectedControlIni(kPassword);
        attacker_ = std::make_unique<w16test::Attacker>();
        ASSERT_TRUE(attacker_->connected());
        const Attack& attack = GetParam();
        if (!attack.manager.empty()) {
            Run(attack.manager);
            ASSERT_TRUE(x_->WindowManagerRuns(10s)) << attack.manager[0] << " does not start";
        }
        if (attack.composited) {
            Run({"picom", "--config", "/dev/null", "--backend", "xrender"});
            ASSERT_TRUE(Eventually([&] { return attacker_->CompositorRuns(0); }, 10s))
                << "picom does not start";
        }
        // On the second screen where there is one, else on the saver's.
        int screen = attack.screens == Screens::Two ? 1 : 0;
        Run(w16test::RecordingTerminal("victim", typed_, attack.terminalAt,
                                       server_->display() + "." + std::to_string(screen)));
        // The terminal's shell has set its mode once the file exists.
        ASSERT_TRUE(Eventually([&] { return access(typed_.c_str(), F_OK) == 0; }, 10s))
            << "the terminal records no key";
        ASSERT_TRUE(Eventually([&] { return (terminal_ = x_->FindWindow("victim")) != 0; }, 10s));
        StartSaver();
        saver_ = x_->FindWindow(kSaverTitle, 10s);
        ASSERT_NE(saver_, 0u) << "the saver's window never came";
        ASSERT_TRUE(Eventually([&] { return !x_->KeyboardFree(); }, 5s))
            << "the saver takes the keyboard";
    }

    // No pixel of the terminal shows on any screen (within 5 s); each screen's picture is
    // written for people to see.
    bool NoTerminalShows() {
        int screens = GetParam().screens == Screens::Two ? 2 : 1;
        return Eventually(
            [&] {
                for (int screen = 0; screen < screens; ++screen) {
                    w16::display::Picture shot = Keep(attacker_->Screenshot(screen),
                                                      std::string("e2e_attack_") + GetParam().name +
                                                          "_" + std::to_string(screen));
                    for (uint32_t pixel : shot.pixels) {
                        if (pixel == kTerminalColour)
                            return false;
                    }
                }
                return true;
            },
            5s);
    }

    void ExpectTheLockHoldsAndThePasswordEndsIt() {
        EXPECT_TRUE(
            Eventually([&] { return x_->Viewable(saver_) && attacker_->TopMost(0) == saver_; }, 5s))
            << "the saver is mapped, a child of the root, and on top";
        EXPECT_TRUE(Eventually([&] { return !x_->KeyboardFree() && !x_->PointerFree(); }, 5s))
            << "the saver holds the keyboard and the pointer";
        if (masterAdded) {
            EXPECT_TRUE(Eventually([&] { return attacker_->AddedMasterHeld(); }, 5s))
                << "the saver holds the second master keyboard and pointer";
        }
        EXPECT_TRUE(NoTerminalShows()) << "the saver covers the terminal";
        ASSERT_FALSE(Exit(0ms)) << "nothing but the password ends it";
        w16test::TypeStraysThenThePassword(kPassword);
        EXPECT_EQ(Exit(10s), 0) << "the password ends the saver";
        // The terminal writes every key in order: once the marker is there, whatever leaked
        // before it is too.
        Shell("xdotool windowfocus " + std::to_string(terminal_) + " type " + kMarker);
        EXPECT_TRUE(Eventually([&] { return !Text(typed_).empty(); }, 5s));
        EXPECT_EQ(Text(typed_), std::string(1, kMarker)) << "keys reached the terminal";
    }

    unsigned long saver_ = 0;

  private:
    std::string typed_ = windir_.File("typed");
    std::unique_ptr<w16test::Attacker> attacker_;
    std::vector<std::unique_ptr<w16test::Child>> children_;
    std::vector<pid_t> killedAtEnd_;
    unsigned long terminal_ = 0;
};

// Clicks all over the screen, one after the other.
// Clicks at the corners, one after the other: the password prompt (in the middle) keeps
// its buttons.
void Click() {
    Shell("xdotool mousemove 20 20 click 1 mousemove 1000 740 click 1 click 3");
}

const std::vector<std::string> kOpenbox{"openbox"};

const Attack kAttacks[] = {
    {"AWindowManagerStartedAfterTheSaverAndClicks",
     Screens::One,
     {},
     false,
     "+0+0",
     [](LockAttack& test, unsigned long) {
         test.Run({"icewm"});
         ASSERT_TRUE(test.x().WindowManagerRuns(10s)) << "icewm does not start";
         EXPECT_EQ(test.attacker().GrabKeyboardMeanwhile(Click), 0);
         Shell("xdotool key ctrl+alt+Right");
         Shell("xdotool windowfocus " + std::to_string(test.terminal()));
     }},
    {"AKeyboardGrabLoopBetweenClicksWithoutAWindowManager",
     Screens::One,
     {},
     false,
     "+0+0",
     [](LockAttack& test, unsigned long) {
         EXPECT_EQ(test.attacker().GrabKeyboardMeanwhile([] {
             for (int i = 0; i < 3; ++i) Click();
         }),
                   0);
     }},
    {"AWindowManagerRestartedWithItsFramesOverrideRedirect",
     Screens::One,
     {"fluxbox"},
     false,
     "+0+0",
     [](LockAttack& test, unsigned long) {
         pid_t manager = test.manager().pid();
         test.KillAtEnd(manager);
         EXPECT_TRUE(test.attacker().RootPropertySetDuring(
             "_NET_SUPPORTING_WM_CHECK", [&] { kill(manager, SIGHUP); }, 10s))
             << "fluxbox does not start again";
         // Once the manager has framed the terminal again, its frame is above the saver
         // until the saver raises itself.
         EXPECT_TRUE(Eventually(
             [&] {
                 unsigned long parent = test.attacker().ParentOf(test.terminal());
                 return parent != 0 && parent != test.attacker().Root(0);
             },
             10s))
             << "fluxbox does not frame the terminal again";
     }},
    {"TheScreenGrown",
     Screens::Growing,
     {},
     false,
     "+1100+800",
     [](LockAttack& test, unsigned long) {
         ASSERT_TRUE(static_cast<w16test::ResizableScreen&>(test.server()).Resize(1600, 1200));
         ASSERT_TRUE(Eventually([&] { return test.attacker().Screenshot(0).width == 1600; }, 10s));
     }},
    {"ATerminalOnASecondScreen",
     Screens::Two,
     {},
     false,
     "+0+0",
     [](LockAttack& test, unsigned long) {
         Shell("xdotool windowraise " + std::to_string(test.terminal()));
         Shell("xdotool search --name 'w16 cover' windowunmap %@");
     }},
    {"TheWindowShaped",
     Screens::One,
     {},
     false,
     "+0+0",
     [](LockAttack& test, unsigned long saver) {
         test.attacker().Shape(saver, 1, 1);
         EXPECT_TRUE(Eventually([&] { return !test.attacker().Shaped(saver); }, 5s));
     }},
    {"TheWindowUnmappedAndKeysTypedAtOnce",
     Screens::One,
     {},
     false,
     "+0+0",
     [](LockAttack& test, unsigned long saver) {
         test.attacker().UnmapAndType(saver, test.terminal(), 300);
         // What the saver got went into its password prompt, which Escape cancels.
         Shell("xdotool key Escape");
     }},
    {"TheWindowReparentedIntoAnUnmappedWindow", Screens::One, kOpenbox, false, "+0+0",
     [](LockAttack& test, unsigned long saver) { test.attacker().Reparent(saver, false); }},
    {"TheWindowReparentedIntoASmallWindow", Screens::One, kOpenbox, false, "+0+0",
     [](LockAttack& test, unsigned long saver) { test.attacker().Reparent(saver, true); }},
    {"TheWindowMadeSeeThrough", Screens::One, kOpenbox, true, "+0+0",
     [](LockAttack& test, unsigned long saver) {
         test.attacker().SetOpacity(saver, 0x10000000);
         EXPECT_TRUE(Eventually(
             [&] { return !test.attacker().HasProperty(saver, "_NET_WM_WINDOW_OPACITY"); }, 5s));
     }},
    {"ASecondMasterKeyboard",
     Screens::One,
     {},
     false,
     "+0+0",
     [](LockAttack& test, unsigned long) {
         ASSERT_TRUE(test.attacker().AddMaster());
         test.masterAdded = true;
         EXPECT_TRUE(Eventually([&] { return test.attacker().AddedMasterHeld(); }, 5s));
         EXPECT_TRUE(test.attacker().TypeOnAddedMaster(test.terminal(), "leak"));
     }},
};

TEST_P(LockAttack, GetsNothingPastTheLock) {
    GetParam().act(*this, saver_);
    if (HasFatalFailure())
        return;
    ExpectTheLockHoldsAndThePasswordEndsIt();
}

INSTANTIATE_TEST_SUITE_P(Attacks, LockAttack, testing::ValuesIn(kAttacks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
