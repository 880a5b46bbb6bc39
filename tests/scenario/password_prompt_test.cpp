// The password prompt of a protected saver, driven by keys and clicks on the headless
// driver: the right password ends the saver, anything else leaves it running, and nothing
// typed, pressed or commanded gets past the prompt or the incorrect-password box.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "display/display.h"
#include "support/golden.h"
#include "scenario/password_scenario.h"
#include "user/hook.h"

namespace {

using w16test::CountLines;
using w16test::kSaverClosed;
using w16test::kStillRunning;
using w16test::Outcome;
using w16test::ProtectedIni;
using w16test::RunScenario;
using w16test::Scenario;
using w16test::TempDir;

const std::string kSecret = "Walk9";

// A protected saver with the password kSecret; `input` follows 300 ms of the walk and a
// key press that opens the prompt.
Outcome RunPrompt(const std::string& input, const TempDir& windir,
                  const std::string& controlIni = ProtectedIni(kSecret)) {
    Scenario scenario;
    scenario.controlIni = controlIni;
    scenario.input = "wait 300; key Space; wait 100; " + input + "; wait 300";
    return RunScenario(scenario, windir);
}

int Prompts(const Outcome& outcome) {
    return CountLines(outcome.trace, "dialog created \"<name of screensaver>\"");
}
int InvalidBoxes(const Outcome& outcome) {
    return CountLines(outcome.trace, "dialog created \"<name of screen saver>\"");
}

struct PromptCase {
    const char* name;
    std::string controlIni;
    std::string input;
    int exitCode;
};

void PrintTo(const PromptCase& c, std::ostream* os) {
    *os << c.name;
}

class PasswordPromptTest : public testing::TestWithParam<PromptCase> {};

TEST_P(PasswordPromptTest, ClosesOnlyForTheStoredPassword) {
    const PromptCase& c = GetParam();
    TempDir windir;
    Outcome outcome = RunPrompt(c.input, windir, c.controlIni);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.trace;
    EXPECT_EQ(outcome.controlIni, c.controlIni) << "the prompt writes nothing";
    if (c.exitCode == kSaverClosed) {
        EXPECT_EQ(outcome.errors, "");
    }
}

const std::string kTwenty = "abcdefghijklmnopqrst";
const std::string kEmpty = "";

INSTANTIATE_TEST_SUITE_P(
    Entries, PasswordPromptTest,
    testing::Values(
        PromptCase{"Right", ProtectedIni(kSecret), "type Walk9; key Enter", kSaverClosed},
        PromptCase{"RightByOKButton", ProtectedIni(kSecret), "type Walk9; key Tab; key Space",
                   kSaverClosed},
        PromptCase{"OtherLetterCase", ProtectedIni(kSecret), "type wALK9; key Enter", kSaverClosed},
        PromptCase{"Wrong", ProtectedIni(kSecret), "type Walk8; key Enter; wait 100; key Enter",
                   kStillRunning},
        PromptCase{"Prefix", ProtectedIni(kSecret), "type Walk; key Enter; wait 100; key Enter",
                   kStillRunning},
        PromptCase{"Longer", ProtectedIni(kSecret), "type Walk99; key Enter; wait 100; key Enter",
                   kStillRunning},
        PromptCase{"EmptyForAStoredOne", ProtectedIni(kSecret), "key Enter; wait 100; key Enter",
                   kStillRunning},
        PromptCase{"Cancel", ProtectedIni(kSecret), "type Walk9; key Tab; key Tab; key Space",
                   kStillRunning},
        PromptCase{"Esc", ProtectedIni(kSecret), "type Walk9; key Esc", kStillRunning},
        // Protection on with no password stored, or an empty one: only an empty entry passes.
        PromptCase{"NoneStoredEmptyEntry", ProtectedIni(std::nullopt), "key Enter", kSaverClosed},
        PromptCase{"NoneStoredAnyEntry", ProtectedIni(std::nullopt),
                   "type a; key Enter; wait 100; key Enter", kStillRunning},
        PromptCase{"EmptyStoredEmptyEntry", ProtectedIni(kEmpty), "key Enter", kSaverClosed},
        // The field takes 20 characters: the rest of a longer entry is not typed.
        PromptCase{"TwentyCharacters", ProtectedIni(kTwenty),
                   "type abcdefghijklmnopqrst; key Enter", kSaverClosed},
        PromptCase{"BeyondTwentyIsNotTyped", ProtectedIni(kTwenty),
                   "type abcdefghijklmnopqrstuvwxyz; key Enter", kSaverClosed},
        PromptCase{"NineteenOfTwenty", ProtectedIni(kTwenty),
                   "type abcdefghijklmnopqrs; key Enter; wait 100; key Enter", kStillRunning}),
    [](const testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.name); });

// Everything that might close a window or switch away from it, tried on the prompt, the
// incorrect-password box and the saver behind them: the saver must still run when the
// script ends. A second run goes on from there with Shift, which opens a prompt when none
// is open and types nothing into an open one, and the right password: the lock still opens.
struct AttackCase {
    const char* name;
    std::string input;  // with the prompt open
};

void PrintTo(const AttackCase& c, std::ostream* os) {
    *os << c.name;
}

class PasswordLockTest : public testing::TestWithParam<AttackCase> {};

TEST_P(PasswordLockTest, NothingButThePasswordGetsPast) {
    const AttackCase& c = GetParam();
    {
        TempDir windir;
        Outcome outcome = RunPrompt(c.input, windir);
        EXPECT_EQ(outcome.exitCode, kStillRunning) << outcome.trace;
        EXPECT_EQ(CountLines(outcome.trace, "window destroyed WindowsScreenSaverClass"), 0);
    }
    TempDir windir;
    Outcome outcome =
        RunPrompt(c.input + "; wait 100; key Shift; wait 100; type Walk9; key Enter", windir);
    EXPECT_EQ(outcome.exitCode, kSaverClosed) << outcome.trace;
    EXPECT_EQ(outcome.errors, "");
}

INSTANTIATE_TEST_SUITE_P(
    Attempts, PasswordLockTest,
    testing::Values(
        AttackCase{"AltF4InThePrompt", "key alt+f4; wait 50; key alt+f4"},
        AttackCase{"AltTab", "key alt+tab; key alt+shift+tab"},
        AttackCase{"CtrlEsc", "key ctrl+esc"},
        AttackCase{"SystemMenu", "key alt+space; wait 50; key Down; key Enter; wait 50; key Esc"},
        AttackCase{"F1", "key F1"},
        AttackCase{"ClicksAroundThePrompt", "move 5 5; click; rclick; move 630 470; click; mclick"},
        AttackCase{"MovesBehindThePrompt", "move 0 0; move 600 400; move 20 460"},
        AttackCase{"AltF4InTheIncorrectBox", "type no; key Enter; wait 100; key alt+f4"},
        AttackCase{"SwitchingInTheIncorrectBox",
                   "type no; key Enter; wait 100; key alt+tab; key ctrl+esc; key Enter"},
        AttackCase{"AltF4OnTheSaver", "key Esc; wait 100; key alt+f4"}),
    [](const testing::TestParamInfo<AttackCase>& info) { return std::string(info.param.name); });

// The task-switching commands sent to a window of the run, one a line: "prompt",
// "box" or "saver", then the command in hex. Written as they come, since a run that ends
// with the saver still running never returns from WINMAIN.
std::string commandLog;
HHOOK nextCallHook = 0;

LRESULT CALLBACK RecordSwitchCommands(int code, WPARAM wParam, LPARAM lParam) {
    const auto* call = reinterpret_cast<const w16::user::CallWndProcInfo*>(lParam);
    if (code >= 0 && call && call->message == WM_SYSCOMMAND &&
        (call->wParam == SC_NEXTWINDOW || call->wParam == SC_PREVWINDOW ||
         call->wParam == SC_TASKLIST)) {
        char name[32] = "";
        GetClassName(call->hwnd, name, sizeof name);
        const char* who = GetDlgItem(call->hwnd, IDC_TYPEDPW) ? "prompt"
                          : lstrcmp(name, "#32770") == 0      ? "box"
                                                              : "saver";
        char line[32];
        wsprintf(line, "%s %X\n", (LPSTR)who, call->wParam);
        std::ofstream(commandLog, std::ios::app) << line;
    }
    return DefHookProc(code, wParam, lParam, &nextCallHook);
}

int PASCAL WinMainRecordingCommands(HINSTANCE hInstance, HINSTANCE hPrev, LPSTR lpszCmdLine,
                                    int cmdShow) {
    nextCallHook = SetWindowsHook(WH_CALLWNDPROC, (HOOKPROC)RecordSwitchCommands);
    int result = WINMAIN(hInstance, hPrev, lpszCmdLine, cmdShow);
    UnhookWindowsHook(WH_CALLWNDPROC, (HOOKPROC)RecordSwitchCommands);
    return result;
}

// Real Alt+Tab, Alt+Shift+Tab and Ctrl+Esc keys, typed in the prompt and then in the
// incorrect-password box, reach each as its system command, which it refuses: the prompt
// stays open (Ctrl+Esc is no Esc to it), the saver keeps running, and only the right
// password, typed into a new prompt after the box, ends it.
TEST(PasswordPromptRunTest, SwitchingKeysAreCommandsThePromptAndTheBoxRefuse) {
    const std::string keys =
        "key alt+tab; key alt+shift+tab; key ctrl+esc; wait 100; type no; key Enter; wait 100; "
        "key alt+tab; key ctrl+esc; wait 100; key Enter";
    const std::string expected = "prompt F040\nprompt F050\nprompt F130\nbox F040\nbox F130\n";
    for (bool unlock : {false, true}) {
        TempDir windir;
        commandLog = windir.File("commands.txt");
        Scenario scenario;
        scenario.controlIni = ProtectedIni(kSecret);
        scenario.winMain = WinMainRecordingCommands;
        scenario.input = "wait 300; key Space; wait 100; " + keys +
                         (unlock ? "; wait 100; key Shift; wait 100; type Walk9; key Enter" : "") +
                         "; wait 300";
        Outcome outcome = RunScenario(scenario, windir);
        EXPECT_EQ(w16test::ReadFile(commandLog), expected) << unlock;
        EXPECT_EQ(outcome.exitCode, unlock ? kSaverClosed : kStillRunning) << outcome.trace;
        EXPECT_EQ(Prompts(outcome), unlock ? 2 : 1) << outcome.trace;
        EXPECT_EQ(InvalidBoxes(outcome), 1) << outcome.trace;
        // The first prompt ends only through the wrong password, after the box.
        EXPECT_EQ(CountLines(outcome.trace, "dialog ended \"Grallix\" 0"), 1) << outcome.trace;
        EXPECT_EQ(CountLines(outcome.trace, "window destroyed WindowsScreenSaverClass"),
                  unlock ? 1 : 0);
        if (unlock) {
            EXPECT_EQ(outcome.errors, "");
        }
    }
}

TEST(PasswordPromptRunTest, WrongPasswordShowsTheBoxThenANewEmptyPrompt) {
    TempDir windir;
    Outcome outcome = RunPrompt(
        "type Walk8; key Enter; wait 100; key Enter; wait 100; key Space; wait 100; type Walk9; "
        "key Enter",
        windir);
    EXPECT_EQ(outcome.exitCode, kSaverClosed) << outcome.trace;
    EXPECT_EQ(Prompts(outcome), 2);
    EXPECT_EQ(InvalidBoxes(outcome), 1);
    // The box ends with 1 and the prompt it refused with 0, both under the display name.
    EXPECT_EQ(CountLines(outcome.trace, "dialog ended \"Grallix\" 1"), 2) << outcome.trace;
    EXPECT_EQ(CountLines(outcome.trace, "dialog ended \"Grallix\" 0"), 1) << outcome.trace;
    EXPECT_EQ(outcome.errors, "");
}

// Scrambled forms are compared exactly: "0HQ" and "0BX" scramble to texts that differ
// only in letter case, and a comparison that ignored case would let one open the other.
TEST(PasswordPromptRunTest, ScrambledFormsDifferingInCaseAreDifferentPasswords) {
    const std::string typed = w16test::Scrambled("0HQ");
    const std::string stored = w16test::Scrambled("0BX");
    ASSERT_EQ(lstrcmpi(typed.c_str(), stored.c_str()), 0);
    ASSERT_NE(typed, stored);
    TempDir windir;
    Outcome outcome =
        RunPrompt("type 0hq; key Enter; wait 100; key Enter", windir, ProtectedIni("0BX"));
    EXPECT_EQ(outcome.exitCode, kStillRunning);
    EXPECT_EQ(InvalidBoxes(outcome), 1);
    TempDir windir2;
    outcome = RunPrompt("type 0bx; key Enter", windir2, ProtectedIni("0BX"));
    EXPECT_EQ(outcome.exitCode, kSaverClosed);
}

TEST(PasswordPromptRunTest, InputBehindAnOpenPromptStartsNoSecondOne) {
    TempDir windir;
    Outcome outcome = RunPrompt("move 10 10; move 600 450; click; rclick; wait 100", windir);
    EXPECT_EQ(outcome.exitCode, kStillRunning);
    EXPECT_EQ(Prompts(outcome), 1) << outcome.trace;
}

TEST(PasswordPromptRunTest, ProtectionOffClosesWithoutAPrompt) {
    for (const char* ini :
         {"", "[Screen Saver.Grallix]\nPWProtected=0\n[ScreenSaver]\nPassword=X\n"}) {
        TempDir windir;
        Scenario scenario;
        scenario.controlIni = ini;
        scenario.input = "wait 300; key Space; wait 300";
        Outcome outcome = RunScenario(scenario, windir);
        EXPECT_EQ(outcome.exitCode, kSaverClosed);
        EXPECT_EQ(Prompts(outcome), 0);
    }
}

// The modal loops of the prompt and of the incorrect-password box keep the walk going:
// the screen outside them changes between two snapshots taken while they are open.
TEST(PasswordPromptRunTest, TheWalkGoesOnBehindThePromptAndTheBox) {
    for (const char* open : {"wait 1", "type no; key Enter; wait 100"}) {
        TempDir windir;
        const std::string first = windir.File("first.png");
        const std::string second = windir.File("second.png");
        Outcome outcome = RunPrompt(
            std::string(open) + "; snapshot " + first + "; wait 1500; snapshot " + second, windir);
        EXPECT_EQ(outcome.exitCode, kStillRunning);
        auto a = w16::display::ReadPng(first);
        auto b = w16::display::ReadPng(second);
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->pixels.size(), b->pixels.size());
        // The dialogs sit in the middle; outside a generous box around them only the walk
        // changes the screen.
        int changed = 0;
        for (int y = 0; y < a->height; y++) {
            for (int x = 0; x < a->width; x++) {
                if (x > 120 && x < 520 && y > 100 && y < 380)
                    continue;
                size_t i = (size_t)y * a->width + x;
                if ((a->pixels[i] & 0xFFFFFF) != (b->pixels[i] & 0xFFFFFF))
                    changed++;
            }
        }
        EXPECT_GT(changed, 0) << "the animal stood still behind: " << open;
    }
}

// The prompt opens centred on the screen, whatever the position in its template: the
// rows of the active caption's colour span a band centred on the screen's middle column.
TEST(PasswordPromptRunTest, PromptOpensCentred) {
    TempDir windir;
    const std::string shot = w16test::PicturePath("password_prompt");
    RunPrompt("snapshot " + shot, windir);
    auto picture = w16::display::ReadPng(shot);
    ASSERT_TRUE(picture);
    int left = picture->width, right = -1;
    for (int y = 0; y < picture->height; y++) {
        int first = -1, last = -1, count = 0;
        for (int x = 0; x < picture->width; x++) {
            if ((picture->pixels[(size_t)y * picture->width + x] & 0xFFFFFF) != 0x000080)
                continue;
            if (first < 0)
                first = x;
            last = x;
            count++;
        }
        if (count > 100) {
            left = std::min(left, first);
            right = std::max(right, last);
        }
    }
    ASSERT_GE(right, 0) << "no active caption on the screen";
    EXPECT_NEAR((left + right) / 2.0, picture->width / 2.0, 2.0);
}

}  // namespace
