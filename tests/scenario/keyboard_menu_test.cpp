// Alt or F10 alone in each of the program's windows that has a system menu (the configure
// dialog, the change-password dialog, the password prompt, the incorrect-password box and
// a message box): the menu is selected, Enter after it drops the menu rather than pressing
// the default button, and Esc leaves it.
#include <gtest/gtest.h>

#include <string>

#include "scenario/password_scenario.h"

namespace {

using w16test::CountLines;
using w16test::kConfigureClosed;
using w16test::kSaverClosed;
using w16test::kStillRunning;
using w16test::Outcome;
using w16test::ProtectedIni;
using w16test::RunConfigure;
using w16test::RunScenario;
using w16test::Scenario;
using w16test::TempDir;

// Protection is on in both, so that "Set Password..." can be used.
enum class Mode { Configure, Saver };

struct MenuCase {
    const char* name;
    Mode mode;
    std::string keys;  // configure: after the opening; saver: after the key that prompts
    int exitCode;
    int dropDowns;  // the system menu dropped
    int iniWrites;
};

void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.name;
}

Outcome RunCase(const MenuCase& c, const TempDir& windir) {
    if (c.mode == Mode::Configure)
        return RunConfigure(c.keys, windir, ProtectedIni(std::nullopt));
    Scenario scenario;
    scenario.controlIni = ProtectedIni("Walk9");
    scenario.input = "wait 300; key Space; wait 100; " + c.keys + "; wait 300";
    return RunScenario(scenario, windir);
}

class KeyboardMenuScenario : public testing::TestWithParam<MenuCase> {};

TEST_P(KeyboardMenuScenario, TheMenuKeyAloneSelectsTheSystemMenu) {
    const MenuCase& c = GetParam();
    TempDir windir;
    Outcome outcome = RunCase(c, windir);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.trace;
    EXPECT_EQ(CountLines(outcome.trace, "window created #32768"), c.dropDowns) << outcome.trace;
    EXPECT_EQ(CountLines(outcome.trace, "ini write"), c.iniWrites) << outcome.trace;
    EXPECT_EQ(outcome.errors, "");
}

// The focus on a check box, so that Enter is OK's.
const std::string kOnCheckBox = "key alt+c; key alt+c; ";
const std::string kMismatch = "key alt+s; wait 100; type a; key Tab; type b; key Enter; wait 100; ";

INSTANTIATE_TEST_SUITE_P(
    Windows, KeyboardMenuScenario,
    testing::Values(
        // The configure dialog: Enter is OK without the menu, drops the menu with it.
        MenuCase{"ConfigureEnterIsOK", Mode::Configure, kOnCheckBox + "key Enter", kConfigureClosed,
                 0, 2},
        MenuCase{"ConfigureAltEnterDropsTheMenu", Mode::Configure,
                 kOnCheckBox + "key Alt; key Enter", kStillRunning, 1, 0},
        MenuCase{"ConfigureF10EnterDropsTheMenu", Mode::Configure,
                 kOnCheckBox + "key F10; key Enter", kStillRunning, 1, 0},
        MenuCase{"ConfigureAltEscLeavesIt", Mode::Configure, kOnCheckBox + "key Alt; key Esc",
                 kStillRunning, 0, 0},
        MenuCase{"ConfigureAltEscThenEnterIsOK", Mode::Configure,
                 kOnCheckBox + "key Alt; key Esc; key Enter", kConfigureClosed, 0, 2},
        MenuCase{"ConfigureAltCloseCancels", Mode::Configure, kOnCheckBox + "key Alt; key c",
                 kConfigureClosed, 0, 0},
        MenuCase{"ConfigureAltWithAKeyBetweenOpensNothing", Mode::Configure,
                 "down Alt; key c; up Alt; key Enter", kConfigureClosed, 0, 2},
        // The change-password dialog: its menu, then Esc twice and Cancel close it alone.
        MenuCase{"ChangePasswordAltEnter", Mode::Configure,
                 "key alt+s; wait 100; key Alt; key Enter; key Esc; key Esc; key Esc",
                 kStillRunning, 1, 0},
        MenuCase{"ChangePasswordF10Esc", Mode::Configure,
                 "key alt+s; wait 100; type a; key Tab; type a; key F10; key Esc; key Enter",
                 kStillRunning, 0, 1},
        // A message box: the menu, then Esc leaves it and Enter is its OK.
        MenuCase{"MessageBoxAltEnter", Mode::Configure, kMismatch + "key Alt; key Enter",
                 kStillRunning, 1, 0},
        MenuCase{"MessageBoxAltEscEnter", Mode::Configure,
                 kMismatch + "key Alt; key Esc; key Enter; wait 100; key Esc; key Esc",
                 kConfigureClosed, 0, 0},
        // The password prompt: Enter after F10 or Alt does not submit the typed text.
        MenuCase{"PromptEnterSubmits", Mode::Saver, "type Walk9; key Enter", kSaverClosed, 0, 0},
        MenuCase{"PromptF10EnterDropsTheMenu", Mode::Saver, "type Walk9; key F10; key Enter",
                 kStillRunning, 1, 0},
        MenuCase{"PromptAltEnterDropsTheMenu", Mode::Saver, "type Walk9; key Alt; key Enter",
                 kStillRunning, 1, 0},
        MenuCase{"PromptF10EscThenEnterSubmits", Mode::Saver,
                 "type Walk9; key F10; key Esc; key Enter", kSaverClosed, 0, 0},
        // Its Close is greyed: chosen by its letter it does nothing.
        MenuCase{"PromptAltCloseDoesNothing", Mode::Saver, "type Walk9; key Alt; key c; key Enter",
                 kSaverClosed, 0, 0},
        // The incorrect-password box: its menu holds the box open.
        MenuCase{"IncorrectBoxAltEnter", Mode::Saver,
                 "type no; key Enter; wait 100; key Alt; key Enter", kStillRunning, 1, 0}),
    [](const testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

// The Alt whose press ends the saver opens the prompt; its release there is no tap, so the
// password typed next goes into the field.
TEST(KeyboardMenuScenarioTest, TheAltThatEndsTheSaverSelectsNoMenuInThePrompt) {
    TempDir windir;
    Scenario scenario;
    scenario.controlIni = ProtectedIni("Walk9");
    scenario.input = "wait 300; key Alt; wait 100; type Walk9; key Enter; wait 300";
    Outcome outcome = RunScenario(scenario, windir);
    EXPECT_EQ(outcome.exitCode, kSaverClosed) << outcome.trace;
    EXPECT_EQ(CountLines(outcome.trace, "window created #32768"), 0) << outcome.trace;
}

}  // namespace
