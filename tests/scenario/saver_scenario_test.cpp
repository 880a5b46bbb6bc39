// Whole runs of the program on the headless driver: the command line, the exit codes, a
// second copy, the pen extension, ending the saver by input, and what it leaves behind.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "kernel/kernel_state.h"
#include "scenario/scenario.h"
#include "shell/globals.h"

namespace {

using w16test::CountLines;
using w16test::kStillRunning;
using w16test::Outcome;
using w16test::RunScenario;
using w16test::Scenario;
using w16test::TempDir;

// What every run that ends by itself must leave: no debug report, nothing alive.
void ExpectCleanRun(const Outcome& outcome) {
    // The whole of the run's stderr is compared, so a single stray line of any kind fails the test
    // and is shown in the failure.
    EXPECT_EQ(outcome.errors, "") << "debug reports or objects alive at exit";
}

// Judged from the trace, which outlives the window: a line naming the class counts even when the
// window is long destroyed by the end of the run.
bool SaverWindowCreated(const Outcome& outcome) {
    return CountLines(outcome.trace, "WindowsScreenSaverClass") > 0;
}

// `saver` also settles the expected exit code: true means the saver ran and closed with 0, false
// means the configure dialog was cancelled with 1.
struct CommandLineCase {
    const char* name;
    std::vector<std::string> args;
    bool saver;
};

// GoogleTest finds this through the namespace of the argument's type, so it must stay beside the
// struct. Without it a failure prints the parameter as raw bytes.
void PrintTo(const CommandLineCase& c, std::ostream* out) {
    *out << c.name;
}

class CommandLineTest : public testing::TestWithParam<CommandLineCase> {};

// A saver ends with the key; a configure dialog is cancelled with Esc.
TEST_P(CommandLineTest, ChoosesTheModeFromTheWholeLine) {
    const CommandLineCase& c = GetParam();
    TempDir windir;
    Scenario scenario;
    scenario.args = c.args;
    // One script serves both modes, since Esc is a key like any other to the saver and Cancel to
    // the dialog. The wait comes first so that the key finds a window to go to.
    scenario.input = "wait 200; key Esc";
    Outcome outcome = RunScenario(scenario, windir);
    EXPECT_EQ(outcome.exitCode, c.saver ? 0 : 1);
    EXPECT_EQ(SaverWindowCreated(outcome), c.saver);
    ExpectCleanRun(outcome);
}

// Only the saver switch standing alone starts the saver. No argument, an unknown switch such as
// /p, or a second argument that is not empty all lead to the configure dialog.
INSTANTIATE_TEST_SUITE_P(
    Switches, CommandLineTest,
    testing::Values(
        CommandLineCase{"SlashS", {"/s"}, true}, CommandLineCase{"DashS", {"-s"}, true},
        CommandLineCase{"BareS", {"s"}, true}, CommandLineCase{"UpperSlashS", {"/S"}, true},
        CommandLineCase{"UpperDashS", {"-S"}, true}, CommandLineCase{"UpperBareS", {"S"}, true},
        CommandLineCase{"SlashC", {"/c"}, false}, CommandLineCase{"UpperSlashC", {"/C"}, false},
        CommandLineCase{"Empty", {}, false}, CommandLineCase{"OtherSwitch", {"/p"}, false},
        // Empty arguments count for nothing, wherever they stand; a blank is something.
        CommandLineCase{"SaverWithTrailingEmptyArgument", {"/s", ""}, true},
        CommandLineCase{"SaverWithLeadingEmptyArgument", {"", "/s"}, true},
        CommandLineCase{"SaverWithTrailingBlank", {"/s "}, false},
        CommandLineCase{"SaverWithLeadingBlank", {" /s"}, false},
        CommandLineCase{"SaverWithSecondArgument", {"/s", "1234"}, false},
        CommandLineCase{"ConfigureWithSecondArgument", {"/c", "1234"}, false},
        CommandLineCase{"SlashSS", {"/ss"}, false}),
    [](const testing::TestParamInfo<CommandLineCase>& info) {
        // The name becomes part of the test's name, where GoogleTest takes only letters, digits
        // and underscores, and must be unique in the suite. Hence SlashS and not /s.
        return std::string(info.param.name);
    });

TEST(SaverRunTest, RunsUntilInputAndWritesNothing) {
    TempDir windir;
    Scenario scenario;
    scenario.input = "wait 5000";
    Outcome outcome = RunScenario(scenario, windir);
    // The script runs out while the saver is still up, which gives 124. Such a run did not end by
    // itself, so it is not held to ExpectCleanRun.
    EXPECT_EQ(outcome.exitCode, kStillRunning) << "nothing but input ends the saver";
    EXPECT_TRUE(SaverWindowCreated(outcome));
    // ReadFile gives an empty string for a missing file too, so this holds whether control.ini was
    // never made or is empty.
    EXPECT_EQ(outcome.controlIni, "");
}

TEST(SaverRunTest, SecondCopyExitsAtOnceWithoutAWindow) {
    TempDir windir;
    // The lock that a running copy holds for its whole run.
    int fd = open(windir.File("GRLX.lock").c_str(), O_RDWR | O_CREAT, 0600);
    // flock ties the lock to this one open of the file, so another open of it in the run
    // conflicts. The descriptor must stay open until RunScenario returns.
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    Scenario scenario;
    scenario.input = "wait 5000";
    Outcome outcome = RunScenario(scenario, windir);
    close(fd);
    // A saver that did start would outlast the script and give 124, so 0 here means the copy left
    // of its own accord.
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_FALSE(SaverWindowCreated(outcome));
    ExpectCleanRun(outcome);
}

TEST(SaverRunTest, ConfigureRunsWhileAnotherCopyRuns) {
    TempDir windir;
    int fd = open(windir.File("GRLX.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    Scenario scenario;
    scenario.args = {"/c"};
    scenario.input = "wait 100; key Esc";
    Outcome outcome = RunScenario(scenario, windir);
    close(fd);
    // With the lock held as in the test above, 1 shows that the dialog still opened and was closed
    // by Esc: the lock stops only a second saver.
    EXPECT_EQ(outcome.exitCode, 1);
    ExpectCleanRun(outcome);
}

struct EndCase {
    const char* name;
    std::string input;
    int exitCode;
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

class SaverEndTest : public testing::TestWithParam<EndCase> {};

// A move to where the pointer already is makes no mouse message, so each case's first
// move goes elsewhere than the middle of the screen, where the headless pointer starts.
TEST_P(SaverEndTest, InputEndsTheSaverAsTheShellSays) {
    const EndCase& c = GetParam();
    TempDir windir;
    Scenario scenario;
    scenario.input = "wait 300; " + c.input + "; wait 300";
    Outcome outcome = RunScenario(scenario, windir);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    // A run stopped at 124 still has its window, so the clean exit and the single destroy are
    // asked only of runs that end.
    if (c.exitCode == 0) {
        ExpectCleanRun(outcome);
        EXPECT_EQ(CountLines(outcome.trace, "destroy"), 1) << outcome.trace;
    }
}

// The first move only sets the starting point: from the middle, 320 240, to 300 200 is far more
// than four pixels, yet ThreePixels survives it. After that the two axes are added: 303 200 is 3 +
// 0 and stays, 302 202 is 2 + 2 and ends the saver, though the straight line is under 3. Four
// moves of one pixel also reach 4.
INSTANTIATE_TEST_SUITE_P(
    Input, SaverEndTest,
    testing::Values(EndCase{"Key", "key A", 0}, EndCase{"F1", "key F1", 0},
                    EndCase{"AltKey", "key alt+f4", 0}, EndCase{"Click", "click", 0},
                    EndCase{"RightClick", "rclick", 0}, EndCase{"MiddleClick", "mclick", 0},
                    EndCase{"ThreePixels", "move 300 200; move 303 200", kStillRunning},
                    EndCase{"FourPixels", "move 300 200; move 302 202", 0},
                    EndCase{"SmallMovesAddUp",
                            "move 300 200; move 301 200; move 302 200; move 303 200; move 304 200",
                            0},
                    EndCase{"ManyInputsCloseOnce", "key A; key B; click; move 0 0", 0}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// The pen extension: its registration is made at the start and withdrawn at the end.
std::string penCalls;
// Runs in the scenario's child process, so what it appends to penCalls never reaches the test's
// own copy of the string.
void WINAPI RegisterPenApp(WORD wFlags, BOOL fRegister) {
    penCalls += std::to_string(wFlags) + (fRegister ? " register;" : " withdraw;");
}
const w16::kernel::ExportEntry kPenExports[] = {
    {1, "RegisterPenApp", (FARPROC)(void (*)(void))RegisterPenApp}};
const w16::kernel::ModuleImage kPenImage{"PENWIN", "pen extension", 0, 0, 0x030A, {}, kPenExports};
std::string penLog;

// Wraps WINMAIN so that the pen module is in place before the program starts and stays until it
// has returned, covering both calls.
int PASCAL WinMainWithPen(HINSTANCE hInstance, HINSTANCE hPrev, LPSTR lpszCmdLine, int cmdShow) {
    w16::kernel::Modules& modules = w16::kernel::TheKernel().modules();
    HMODULE pen = modules.Load(kPenImage);
    modules.SetPenModule(pen);
    int result = WINMAIN(hInstance, hPrev, lpszCmdLine, cmdShow);
    // The kernel's pen module is cleared before the unload, so that it never names a module
    // already gone.
    modules.SetPenModule(0);
    modules.Unload(pen);
    // The file is the way back to the test, and must be written before returning, as the child
    // exits soon after.
    w16test::WriteFile(penLog, penCalls);
    return result;
}

TEST(PenExtensionTest, RegistersAtStartAndWithdrawsAtEndInBothModes) {
    for (const char* mode : {"/s", "/c"}) {
        TempDir windir;
        // Set before RunScenario, because the child works with the value the variable has when it
        // starts.
        penLog = windir.File("pen.txt");
        Scenario scenario;
        scenario.args = {mode};
        scenario.input = "wait 100; key Esc";
        scenario.winMain = WinMainWithPen;
        Outcome outcome = RunScenario(scenario, windir);
        // The exact string checks count, order and flags at once: one registration, then one
        // withdrawal, both with flag word 1. Each mode has a new child, so the calls of the first
        // do not carry over.
        EXPECT_EQ(w16test::ReadFile(penLog), "1 register;1 withdraw;") << mode;
        ExpectCleanRun(outcome);
    }
}

TEST(PenExtensionTest, WithoutOneNothingIsLookedUp) {
    TempDir windir;
    Scenario scenario;
    scenario.input = "wait 100; key Esc";
    Outcome outcome = RunScenario(scenario, windir);
    EXPECT_EQ(outcome.exitCode, 0);
    ExpectCleanRun(outcome);  // a lookup in module 0 would be reported
}

// The texts the run loaded, as WINMAIN left them, one a line.
std::string textLog;

// The globals are read after WINMAIN returns, when the run has loaded all it will load.
int PASCAL WinMainRecordingTexts(HINSTANCE hInstance, HINSTANCE hPrev, LPSTR lpszCmdLine,
                                 int cmdShow) {
    int result = WINMAIN(hInstance, hPrev, lpszCmdLine, cmdShow);
    std::string texts;
    for (LPCSTR text :
         {szAppName, szIsPassword, szIniFile, szScreenSaver, szPassword, szDifferentPW, szChangePW,
          szBadOldPW, szHelpFile, szNoHelpMemory, szName}) {
        // The bar closes each text, so one that was not loaded shows as two bars in a row.
        texts += std::string(text) + "|";
    }
    w16test::WriteFile(textLog, texts);
    return result;
}

TEST(SaverTextsTest, BothModesLoadEveryTextWhole) {
    // Same order as the list in WinMainRecordingTexts; change both together. The long messages are
    // spelled out in full so that a text cut short by its buffer is caught.
    const std::string expected =
        "Screen Saver.Grallix|PWProtected|control.ini|ScreenSaver|Password|"
        "The values for New Password and Retype New Password do not match.\n\nTry again.|"
        "Change Password|"
        "The value for Old Password is not correct.\n\nCheck your screen-saver password, and "
        "then try again.|"
        "control.hlp|"
        "Not enough memory to start Help.\n\nQuit one or more applications to increase "
        "available memory, and then try again.|"
        "Grallix|";
    for (const char* mode : {"/s", "/c"}) {
        TempDir windir;
        textLog = windir.File("texts.txt");
        Scenario scenario;
        scenario.args = {mode};
        scenario.input = "wait 100; key Esc";
        scenario.winMain = WinMainRecordingTexts;
        Outcome outcome = RunScenario(scenario, windir);
        EXPECT_EQ(w16test::ReadFile(textLog), expected) << mode;
        ExpectCleanRun(outcome);
    }
}

}  // namespace
