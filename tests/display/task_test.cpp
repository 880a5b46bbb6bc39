// Task start-up: the values WINMAIN gets, the host options and what stays of the command
// line, the lock per target, the end of a run from outside, the snapshot at exit, and a
// start that cannot happen.
#include "task.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "display/display.h"
#include "kernel/kernel_state.h"
#include "kernel/services.h"
#include "start_options.h"
#include "support/test_system.h"
#include "support/write_png.h"
#include "system.h"

namespace {

using w16::RunTask;
using w16::kernel::TaskEnded;

const w16::kernel::ModuleImage kModule{.name = "TESTMOD", .description = "SCRNSAVE : Test"};

// What the last WINMAIN saw.
struct Seen {
    HINSTANCE instance = 0;
    HINSTANCE previous = 0;
    std::string commandLine;
    int cmdShow = 0;
} seen;

int RecordingWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int cmdShow) {
    seen = Seen{instance, previous, commandLine, cmdShow};
    return 7;
}

// The message wait as USER runs it: after every Wait, a run that ended ends the task.
[[noreturn]] void WaitUntilEnded() {
    auto* driver = w16::System::Current().display().driver();
    for (;;) {
        auto now = w16::System::Current().kernel().clock().Millis();
        driver->Wait(now + 55);
        if (driver->Ended())
            throw TaskEnded{driver->EndStatus()};
    }
}

int WaitingWinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    WaitUntilEnded();
}

class Task : public testing::Test {
  protected:
    Task() {
        settings = w16test::TestSettings(dir.path());
        settings.screen = SIZE{32, 24};
    }
    w16test::TempDir dir;
    w16::Settings settings;
};

TEST_F(Task, WinMainGetsTheInstanceAndTheArgumentsJoinedWithBlanks) {
    EXPECT_EQ(RunTask(settings, kModule, RecordingWinMain, {"/c", "two", "", "x"}), 7);
    EXPECT_NE(seen.instance, 0);
    EXPECT_EQ(seen.previous, 0);
    EXPECT_EQ(seen.commandLine, "/c two x");
    EXPECT_EQ(seen.cmdShow, 1);
    EXPECT_EQ(RunTask(settings, kModule, RecordingWinMain, {}), 7);
    EXPECT_EQ(seen.commandLine, "");
}

using w16::ReadStartOptions;
using Action = w16::StartOptions::Action;

// What start-up reads off the arguments (and XSCREENSAVER_WINDOW), and what stays for the
// program.
TEST(StartOptions, TakeTheHostOptionsOffAndLeaveTheRestJoined) {
    constexpr unsigned long kNone = 0, kRoot = ~0ul;
    struct Case {
        std::vector<std::string> arguments;
        std::string variable;
        std::string commandLine;
        unsigned long host;  // kNone, kRoot or the window id
    } cases[] = {
        // Empty arguments are dropped wherever they stand.
        {{"", "/s"}, "", "/s", kNone},
        {{"/s", ""}, "", "/s", kNone},
        {{"", "/c", "", "", "x", ""}, "", "/c x", kNone},
        {{""}, "", "", kNone},
        {{"/s "}, "", "/s ", kNone},  // a blank inside an argument is the program's business
        {{}, "", "", kNone},
        // The host options, anywhere, in either spelling; a hosted run left with nothing
        // runs the saver.
        {{"--window-id", "0x600D5F"}, "", "/s", 0x600D5F},
        {{"/s", "-window-id", "0x600d5f"}, "", "/s", 0x600D5F},
        {{"-window-id", "4194311", "S"}, "", "S", 4194311},
        {{"-root"}, "", "/s", kRoot},
        {{"--root", "-s"}, "", "-s", kRoot},
        {{"-root", "--window-id", "12"}, "", "/s", 12},  // the last one wins
        // XSCREENSAVER_WINDOW, for saver runs only; an option on the command line wins.
        {{}, "0x1234", "/s", 0x1234},
        {{"/s"}, "77", "/s", 77},
        {{"-root"}, "0x1234", "/s", 0x1234},  // the host's virtual root
        {{"-window-id", "5"}, "0x1234", "/s", 5},
        {{"/c"}, "0x1234", "/c", kNone},
        {{"/c"}, "not a number", "/c", kNone},
        // A host's panel sets the saver up; alone, that is a saver run too.
        {{"-clear"}, "", "/s", kNone},
        {{"--no-clear", "-root"}, "", "/s", kRoot},
        {{"S", "-no-clear"}, "", "S", kNone},
        // Options only as a whole argument, and as written.
        {{"--window-id=5"}, "", "--window-id=5", kNone},
        {{"-ROOT"}, "", "-ROOT", kNone},
    };
    for (const Case& c : cases) {
        auto options = ReadStartOptions(c.arguments, c.variable);
        std::string shown = testing::PrintToString(c.arguments) + " with '" + c.variable + "'";
        ASSERT_EQ(options.action, Action::Run) << shown << ": " << options.error;
        EXPECT_EQ(options.commandLine, c.commandLine) << shown;
        if (c.host == kNone) {
            EXPECT_FALSE(options.host) << shown;
        } else {
            ASSERT_TRUE(options.host) << shown;
            EXPECT_EQ(options.host->root, c.host == kRoot) << shown;
            EXPECT_EQ(options.host->id, c.host == kRoot ? 0 : c.host) << shown;
        }
    }
}

TEST(StartOptions, RefuseWhatNamesNoWindowNamingTheValue) {
    struct Case {
        std::vector<std::string> arguments;
        std::string variable;
        std::string said;
    } cases[] = {
        {{"--window-id", "0xZZ"}, "", "--window-id: '0xZZ' is not a window id"},
        {{"-window-id", "12ab"}, "", "'12ab' is not a window id"},
        {{"-window-id", ""}, "", "'' is not a window id"},
        {{"-window-id", "0x"}, "", "'0x' is not a window id"},
        {{"-window-id", "0"}, "", "'0' is not a window id"},
        {{"-window-id", "-5"}, "", "'-5' is not a window id"},
        {{"-window-id", "0x20000000"}, "", "'0x20000000' is not a window id"},  // past 29 bits
        {{"-window-id", "99999999999999999999"}, "", "'99999999999999999999' is not"},
        {{"/s", "--window-id"}, "", "--window-id: a window id must follow"},
        {{}, "abc", "XSCREENSAVER_WINDOW: 'abc' is not a window id"},
        {{"s"}, "0x12 ", "XSCREENSAVER_WINDOW: '0x12 ' is not a window id"},
        // A hosted run gets no input of its own, so no dialog could ever be closed there.
        {{"-root", "/c"}, "", "-root runs the saver only, not '/c'"},
        {{"--window-id", "5", "/s", "x"}, "", "--window-id runs the saver only, not '/s x'"},
        // The configure dialog shows and saves the settings themselves.
        {{"-clear", "/c"}, "", "-clear sets up the saver only, not '/c'"},
        {{"x", "--no-clear"}, "", "--no-clear sets up the saver only, not 'x'"},
    };
    for (const Case& c : cases) {
        auto options = ReadStartOptions(c.arguments, c.variable);
        std::string shown = testing::PrintToString(c.arguments) + " with '" + c.variable + "'";
        ASSERT_EQ(options.action, Action::Refuse) << shown;
        EXPECT_NE(options.error.find(c.said), std::string::npos) << shown << ": " << options.error;
        EXPECT_EQ(options.error.find('\n'), std::string::npos) << "one line";
    }
}

// A clear option becomes the value of Clear in the saver's own section, for a saver's
// module only.
TEST(StartOptions, AClearOptionIsHandedToTheSaverAsItsClearKey) {
    auto on = w16::SaverOverrides(ReadStartOptions({"-clear"}, ""), "SCRNSAVE : Grallix");
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0].file, "control.ini");
    EXPECT_EQ(on[0].section, "Screen Saver.Grallix");
    EXPECT_EQ(on[0].key, "Clear");
    EXPECT_EQ(on[0].value, "1");
    auto off = w16::SaverOverrides(ReadStartOptions({"-clear", "-no-clear"}, ""), "SCRNSAVE : X");
    ASSERT_EQ(off.size(), 1u) << "the last one wins";
    EXPECT_EQ(off[0].section, "Screen Saver.X");
    EXPECT_EQ(off[0].value, "0");
    EXPECT_TRUE(w16::SaverOverrides(ReadStartOptions({"/s"}, ""), "SCRNSAVE : X").empty());
    EXPECT_TRUE(w16::SaverOverrides(ReadStartOptions({"-clear"}, ""), "Clock").empty())
        << "not a screen saver";
}

TEST(StartOptions, HelpAndVersionWinWhereverTheyStand) {
    EXPECT_EQ(ReadStartOptions({"--help"}, "").action, Action::Help);
    EXPECT_EQ(ReadStartOptions({"/s", "--version", "--window-id", "x"}, "").action,
              Action::Version);
    EXPECT_EQ(ReadStartOptions({"-window-id", "--help"}, "").action, Action::Refuse)
        << "the id's place is the id's";
}

// --help and --version answer on stdout before anything starts: no driver, no WINMAIN.
TEST_F(Task, HelpAndVersionAnswerWithoutRunningTheProgram) {
    settings.driver = "nosuchdriver";
    seen = Seen{};
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunTask(settings, kModule, RecordingWinMain, {"--help"}, "grallix"), 0);
    std::string usage = testing::internal::GetCapturedStdout();
    EXPECT_EQ(usage.rfind("Usage: grallix ", 0), 0u) << usage;
    EXPECT_NE(usage.find("-window-id ID"), std::string::npos) << usage;
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunTask(settings, kModule, RecordingWinMain, {"--version"}, "grallix"), 0);
    std::string version = testing::internal::GetCapturedStdout();
    EXPECT_THAT(version, testing::MatchesRegex("grallix [0-9]+\\.[0-9]+\\.[0-9]+\n"));
    EXPECT_EQ(seen.instance, 0) << "WINMAIN never ran";
}

TEST_F(Task, AHostedRunGivesTheProgramWhatStays) {
    EXPECT_EQ(RunTask(settings, kModule, RecordingWinMain, {"--window-id", "0x1234"}), 7);
    EXPECT_EQ(seen.commandLine, "/s");
    EXPECT_EQ(RunTask(settings, kModule, RecordingWinMain, {"-root", "", "-S"}), 7);
    EXPECT_EQ(seen.commandLine, "-S");
}

TEST_F(Task, AWindowIdThatIsNoNumberStopsTheStartWith2) {
    seen = Seen{};
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunTask(settings, kModule, RecordingWinMain, {"-window-id", "0x12g"}), 2);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("'0x12g'"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(seen.instance, 0) << "WINMAIN never ran";
}

// One saver per user, X display and target: a preview beside a full-screen saver, or
// savers on two displays, are not one another's previous instance.
TEST_F(Task, TheInstanceLockIsPerDisplayAndTarget) {
    struct Case {
        const char* held;
        const char* display;
        std::vector<std::string> arguments;
        bool previous;
    } cases[] = {
        {"TESTMOD@:5.lock", ":5", {"/s"}, true},
        {"TESTMOD@:5.lock", ":6", {"/s"}, false},
        {"TESTMOD@:5.lock", ":5", {"-window-id", "0x1234"}, false},
        {"TESTMOD@:5#0x1234.lock", ":5", {"-window-id", "4660"}, true},
        {"TESTMOD@:5#0x1234.lock", ":5", {"-window-id", "0x1235"}, false},
        {"TESTMOD@:5#root.lock", ":5", {"-root"}, true},
        {"TESTMOD@localhost_10.0.lock", "localhost/10.0", {"/s"}, true},
        {"TESTMOD.lock", "", {"/s"}, true},
    };
    for (const Case& c : cases) {
        int held = open((dir.path() + "/" + c.held).c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_GE(held, 0);
        ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
        settings.xDisplay = c.display;
        RunTask(settings, kModule, RecordingWinMain, c.arguments);
        EXPECT_EQ(seen.previous != 0, c.previous) << c.held << " on '" << c.display << "'";
        close(held);
    }
}

// Another copy holds the module's lock: this one learns of it through hPrevInstance.
TEST_F(Task, ASecondCopyGetsTheFirstOnesInstance) {
    int held = open((dir.path() + "/TESTMOD.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    RunTask(settings, kModule, RecordingWinMain, {"/s"});
    EXPECT_NE(seen.previous, 0);
    EXPECT_EQ(seen.previous, seen.instance);
    close(held);
    RunTask(settings, kModule, RecordingWinMain, {"/s"});
    EXPECT_EQ(seen.previous, 0) << "the lock went with its holder";
}

TEST_F(Task, AUsedUpScriptEndsTheRunWith124) {
    settings.input = "key a; wait 100";
    int signal = -1;
    EXPECT_EQ(RunTask(settings, kModule, WaitingWinMain, {"/s"}, "", &signal), 124);
    EXPECT_EQ(signal, -1) << "no signal ended it";
}

int terminatingSignal = SIGTERM;

int TerminatedWinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    kill(getpid(), terminatingSignal);
    auto* driver = w16::System::Current().display().driver();
    // The signal reaches the driver from a thread of its own.
    for (int i = 0; i < 5000 && !driver->terminateRequested(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    auto event = driver->Wait(std::nullopt);
    if (!event || event->kind != w16::display::InputKind::Terminate)
        return 99;
    WaitUntilEnded();
}

// Each ends the run with the status a shell gives for it and names itself, so that the
// process can die by it; the snapshot at exit is written first.
TEST_F(Task, ATerminatingSignalEndsTheRunWith128PlusItsNumber) {
    struct Case {
        int signal;
        int status;
    } cases[] = {{SIGTERM, 143}, {SIGINT, 130}, {SIGHUP, 129}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        terminatingSignal = c.signal;
        settings.input = "wait 100000000";
        settings.snapshot = dir.File("ended.png");
        unlink(settings.snapshot.c_str());
        int signal = 0;
        EXPECT_EQ(RunTask(settings, kModule, TerminatedWinMain, {"/s"}, "", &signal), c.status);
        EXPECT_EQ(signal, c.signal);
        EXPECT_TRUE(w16::display::ReadPng(settings.snapshot));
    }
}

int DrawingWinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    w16::System::Current().display().screen().Row(3)[4] = 0x102030;
    return 0;
}

TEST_F(Task, TheSnapshotAtExitHoldsTheLastScreen) {
    settings.snapshot = dir.File("exit.png");
    EXPECT_EQ(RunTask(settings, kModule, DrawingWinMain, {}), 0);
    auto picture = w16::display::ReadPng(settings.snapshot);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 32);
    EXPECT_EQ(picture->height, 24);
    EXPECT_EQ(picture->pixels[3 * 32 + 4], 0x102030u);
}

TEST_F(Task, AMalformedScriptStopsTheStartWith2) {
    settings.input = "wait 10; key nosuchkey";
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunTask(settings, kModule, RecordingWinMain, {}), 2);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("line 1, step 2"), std::string::npos) << said;
}

// Keeps an environment variable unset for one test.
class Unset {
  public:
    explicit Unset(const char* name) : name_(name) {
        if (const char* value = std::getenv(name))
            saved_ = value;
        unsetenv(name);
    }
    ~Unset() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
    }

  private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST_F(Task, WithoutADisplayOrADriverTheStartFailsWith2) {
    Unset display("DISPLAY"), wayland("WAYLAND_DISPLAY");
    settings.driver = "";
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunTask(settings, kModule, RecordingWinMain, {"/s"}), 2);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no display"), std::string::npos) << said;
}

// A screen or desktop picture too large for the memory there is stops the start with a
// message, before anything that large is allocated.
TEST_F(Task, AScreenOrPictureTooLargeStopsTheStartWith2) {
    ASSERT_TRUE(w16test::WriteTestPng(dir.File("huge.png"),
                                      {.width = 32767, .height = 32767, .rowsWritten = 50},
                                      [](int, int) { return 0u; }));
    struct Case {
        SIZE screen;
        std::string desktop;
        const char* said;
    };
    for (const Case& c : {Case{{32767, 32767}, "", "W16_HEAP_LIMIT"},
                          Case{{640, 480}, dir.File("huge.png"), "huge.png"}}) {
        settings.screen = c.screen;
        settings.desktop = c.desktop;
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunTask(settings, kModule, RecordingWinMain, {}), 2);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
    }
}

// Under an address-space limit a screen that the heap limit allows but the limit does not
// is refused with a message instead of failing to allocate. Run in a child, where the limit
// can be set; the sanitizers' own reservations do not live under such a limit.
TEST_F(Task, AScreenBeyondTheMachinesMemoryStopsTheStartWith2) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit and AddressSanitizer do not mix";
#endif
    settings.screen = SIZE{16384, 16384};  // 1 GiB of pixels
    settings.heapLimit = 1ull << 40;
    std::string said = dir.File("said.txt");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{1ull << 30, 1ull << 30};
        setrlimit(RLIMIT_AS, &limit);
        freopen(said.c_str(), "w", stderr);
        int status = RunTask(settings, kModule, RecordingWinMain, {});
        std::fflush(stderr);
        _exit(status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::ifstream in(said);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("this machine allows"), std::string::npos) << text;
}

}  // namespace
