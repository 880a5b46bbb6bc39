// A protected `grallix /s` under a window manager (openbox) with a terminal behind it:
// whatever is done to get past it (Alt+Tab, a window mapped or activated over it, its
// window unmapped or minimised from outside, a program holding the keyboard), the saver
// stays mapped and on top, keeps the keyboard and the pointer, the terminal receives no
// key, and only the password ends it.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "e2e/saver_run.h"

namespace {

using namespace std::chrono_literals;

using w16test::Eventually;
using w16test::kSaverTitle;
using w16test::kTerminalColour;
using w16test::Shell;

constexpr const char* kPassword = "lion";
constexpr const char* kTerminal = "victim";
constexpr uint32_t kActiveCaption = 0x000080;

std::string Hex(unsigned long window) {
    std::ostringstream out;
    out << "0x" << std::hex << window;
    return out.str();
}

// Alt+Tab as a person types it, Alt held while Tab goes down and up. (A second one would
// bring back a saver that the first minimised.)
void AltTab() {
    Shell("xdotool keydown alt key Tab sleep 0.2 keyup alt");
}

class SaverLock : public w16test::SaverOnXvfb {
  public:
    // Another terminal mapped while the saver runs, which the window manager focuses.
    void MapAnotherTerminal() {
        std::string file = windir_.File("typed-later");
        typedFiles_.push_back(file);
        EXPECT_NE(StartTerminal("later", file), 0u);
    }

    // Whether the saver's password prompt shows (its caption's active colour, which the
    // animal has not), once it does.
    bool PromptShows() {
        return Eventually(
            [&] {
                auto shot = x_->Screenshot();
                return std::count(shot.pixels.begin(), shot.pixels.end(), kActiveCaption) > 1000;
            },
            20s);
    }

  protected:
    explicit SaverLock(
        std::unique_ptr<w16test::XServer> server = std::make_unique<w16test::Xvfb>("1024x768x24"),
        std::string terminalAt = "+0+0")
        : SaverOnXvfb(std::move(server)), terminalAt_(std::move(terminalAt)) {}

    void SetUp() override {
        SaverOnXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        WriteProtectedControlIni(kPassword);
        windowManager_ = std::make_unique<w16test::Child>(std::vector<std::string>{"openbox"});
        ASSERT_TRUE(x_->WindowManagerRuns(20s)) << "openbox does not start";
        terminal_ = StartTerminal(kTerminal, windir_.File("typed"));
        ASSERT_NE(terminal_, 0u) << "xterm does not start";
    }

    // An xterm whose every key, as typed, goes into `typed`; its window.
    unsigned long StartTerminal(const std::string& title, const std::string& typed) {
        terminals_.push_back(std::make_unique<w16test::Child>(
            w16test::RecordingTerminal(title, typed, terminalAt_)));
        unsigned long window = x_->FindWindow(title, 20s);
        // The terminal's shell has set its mode once the file exists.
        EXPECT_TRUE(Eventually([&] { return access(typed.c_str(), F_OK) == 0; }, 20s))
            << "the terminal records no key";
        return window;
    }

    // Starts the saver and waits until it holds the keyboard; its window.
    unsigned long StartLockedSaver(const std::string& errors = "") {
        StartSaver(errors);
        unsigned long window = x_->FindWindow(kSaverTitle, 20s);
        EXPECT_TRUE(Eventually([&] { return !x_->KeyboardFree(); }, 20s))
            << "the saver takes the keyboard";
        return window;
    }

    // What shows, once no pixel of a terminal does (within 20 s); whether none does.
    bool NoTerminalShows(const std::string& shotName) {
        return Eventually(
            [&] {
                for (uint32_t pixel : Screenshot(shotName).pixels) {
                    if (pixel == kTerminalColour)
                        return false;
                }
                return true;
            },
            20s);
    }

    std::size_t Typed(const std::string& file) {
        struct stat status {};
        return stat(file.c_str(), &status) == 0 ? static_cast<std::size_t>(status.st_size) : 0;
    }

    // The lock holds: mapped, not iconic, on top, both grabs its own, and keys typed now
    // reach no terminal. Then the password ends the saver with 0.
    void ExpectTheLockHoldsAndThePasswordEndsIt(unsigned long saver, const std::string& shot) {
        EXPECT_TRUE(Eventually([&] { return x_->Viewable(saver); }, 20s)) << "the saver is mapped";
        EXPECT_FALSE(x_->Iconic(saver));
        EXPECT_TRUE(NoTerminalShows(shot)) << "the saver covers the terminal";
        EXPECT_TRUE(Eventually([&] { return !x_->KeyboardFree() && !x_->PointerFree(); }, 20s))
            << "the saver holds the keyboard and the pointer";
        ASSERT_FALSE(Exit(0ms)) << "nothing but the password ends it";
        w16test::TypeStraysThenThePassword(kPassword);
        EXPECT_EQ(Exit(20s), 0) << "the password ends the saver";
        // Every key typed was handled before the last ended the saver; the terminal writes
        // each key it gets at once.
        for (const std::string& file : typedFiles_) EXPECT_EQ(Typed(file), 0u) << file;
    }

    std::string terminalAt_;  // where terminals open (X geometry)
    std::unique_ptr<w16test::Child> windowManager_;
    std::vector<std::unique_ptr<w16test::Child>> terminals_;
    unsigned long terminal_ = 0;
    std::vector<std::string> typedFiles_{windir_.File("typed")};
};

// One way of getting past the lock: what it does, given the saver's and the terminal's
// windows.
struct Attempt {
    const char* name;
    std::function<void(SaverLock&, unsigned long saver, unsigned long terminal)> act;
};

void PrintTo(const Attempt& attempt, std::ostream* out) {
    *out << attempt.name;
}

class SaverLockAttempt : public SaverLock, public testing::WithParamInterface<Attempt> {};

const Attempt kAttempts[] = {
    {"AltTab", [](SaverLock&, unsigned long, unsigned long) { AltTab(); }},
    {"AltShiftTab",
     [](SaverLock&, unsigned long, unsigned long) {
         Shell("xdotool keydown alt keydown shift key Tab sleep 0.2 keyup shift keyup alt");
     }},
    {"AltTabWithThePromptOpen",
     [](SaverLock& test, unsigned long, unsigned long) {
         Shell("xdotool key shift");
         EXPECT_TRUE(test.PromptShows()) << "a key opens the password prompt";
         AltTab();
     }},
    {"AWindowMappedWhileItRuns",
     [](SaverLock& test, unsigned long, unsigned long) { test.MapAnotherTerminal(); }},
    {"AnotherWindowActivated",
     [](SaverLock&, unsigned long, unsigned long terminal) {
         Shell("wmctrl -i -a " + Hex(terminal));
         Shell("xdotool windowactivate " + std::to_string(terminal) + " 2>/dev/null || true");
     }},
    {"AnotherWindowFocused",
     [](SaverLock&, unsigned long, unsigned long terminal) {
         Shell("xdotool windowfocus " + std::to_string(terminal));
         Shell("xdotool windowraise " + std::to_string(terminal));
     }},
    {"UnmappedFromOutside",
     [](SaverLock&, unsigned long saver, unsigned long) {
         Shell("xdotool windowunmap " + std::to_string(saver));
     }},
    {"MovedFromOutside",
     [](SaverLock&, unsigned long saver, unsigned long) {
         Shell("xdotool windowmove " + std::to_string(saver) + " 300 200 windowsize " +
               std::to_string(saver) + " 200 100");
     }},
    {"MinimisedFromOutside",
     [](SaverLock&, unsigned long saver, unsigned long) {
         Shell("xdotool windowminimize " + std::to_string(saver));
         Shell("wmctrl -i -r " + Hex(saver) + " -b add,hidden");
     }},
};

TEST_P(SaverLockAttempt, GetsNoKeyPastTheLock) {
    unsigned long saver = StartLockedSaver();
    ASSERT_NE(saver, 0u) << "the saver's window never came";
    GetParam().act(*this, saver, terminal_);
    ExpectTheLockHoldsAndThePasswordEndsIt(saver, std::string("e2e_lock_") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(UnderAWindowManager, SaverLockAttempt, testing::ValuesIn(kAttempts),
                         [](const auto& info) { return std::string(info.param.name); });

// On two monitors the second one's cover holds too: a terminal there, activated and raised,
// stays under it and gets no key, and so it does when the cover is unmapped from outside.
class SaverLockOnTwoMonitors : public SaverLock {
  protected:
    SaverLockOnTwoMonitors()
        : SaverLock(std::make_unique<w16test::TwoMonitors>("800x600"), "+900+50") {}
};

TEST_F(SaverLockOnTwoMonitors, ATerminalOnTheOtherMonitorStaysCovered) {
    unsigned long saver = StartLockedSaver();
    ASSERT_NE(saver, 0u);
    Shell("wmctrl -i -a " + Hex(terminal_));
    Shell("xdotool windowraise " + std::to_string(terminal_));
    Shell("xdotool search --name 'w16 cover' windowunmap %@");
    ExpectTheLockHoldsAndThePasswordEndsIt(saver, "e2e_lock_two_monitors");
}

// The moment the focus goes to another window is no moment for another client to grab
// the keyboard in.
TEST_F(SaverLock, AClientThatTakesTheFocusAndGrabsGetsNoKeyboard) {
    unsigned long saver = StartLockedSaver();
    ASSERT_NE(saver, 0u);
    EXPECT_FALSE(x_->StealKeyboard(terminal_, 3s));
    ExpectTheLockHoldsAndThePasswordEndsIt(saver, "e2e_lock_focus_stolen");
}

// A program that holds the keyboard when the saver starts keeps it only until it lets go:
// the saver says once that it cannot have it, and takes it once the other lets go.
TEST_F(SaverLock, TakesTheKeyboardOnceAnotherProgramLetsGo) {
    w16test::XClient holder;
    ASSERT_TRUE(holder.HoldKeyboard());
    std::string errors = windir_.File("errors");
    StartSaver(errors);
    unsigned long saver = x_->FindWindow(kSaverTitle, 20s);
    ASSERT_NE(saver, 0u);
    auto said = [&] {
        std::ifstream in(errors);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text;
    };
    EXPECT_TRUE(
        Eventually([&] { return said().find("holds the keyboard") != std::string::npos; }, 20s))
        << said();
    holder.ReleaseKeyboard();
    EXPECT_TRUE(Eventually([&] { return !x_->KeyboardFree(); }, 20s));
    std::string text = said();
    EXPECT_EQ(text.find("holds the keyboard"), text.rfind("holds the keyboard")) << "once";
    ExpectTheLockHoldsAndThePasswordEndsIt(saver, "e2e_lock_after_holder");
}

}  // namespace
