// The configure dialog driven by keys on the headless driver, with control.ini checked after
// each run: the switches from no file, OK and Cancel, "Set Password..." following "Password
// Protected", the focus after the change-password dialog, F1 and Alt+F4.
#include <gtest/gtest.h>

#include <string>

#include "scenario/password_scenario.h"

namespace {

using w16test::CountLines;
using w16test::Outcome;
using w16test::RunConfigure;
using w16test::TempDir;

constexpr int kConfigureClosed = 1;

int ChangeDialogs(const Outcome& outcome) {
    return CountLines(outcome.trace, "dialog created \"Change Password\"");
}

struct ConfigureCase {
    const char* name;
    std::string ini;    // before
    std::string input;  // ends the configure dialog
    std::string after;  // control.ini after the run
};

void PrintTo(const ConfigureCase& c, std::ostream* os) {
    *os << c.name;
}

class ConfigureDialogTest : public testing::TestWithParam<ConfigureCase> {};

TEST_P(ConfigureDialogTest, WritesBothSwitchesAtOKOnly) {
    const ConfigureCase& c = GetParam();
    TempDir windir;
    Outcome outcome = RunConfigure(c.input, windir, c.ini);
    EXPECT_EQ(outcome.exitCode, kConfigureClosed) << outcome.trace;
    EXPECT_EQ(outcome.controlIni, c.after);
    EXPECT_EQ(CountLines(outcome.trace, "dialog ended \"Grallix\" 0"), 1) << outcome.trace;
    EXPECT_EQ(outcome.errors, "");
}

// OK without a change: "Clear Screen First" toggled twice takes the focus, so that Enter
// presses the default button, OK.
const std::string kOK = "key alt+c; key alt+c; key Enter";
const std::string kOn = "[Screen Saver.Grallix]\nPWProtected=1\nClear=0\n";
const std::string kOff = "[Screen Saver.Grallix]\nPWProtected=0\nClear=1\n";

INSTANTIATE_TEST_SUITE_P(
    Switches, ConfigureDialogTest,
    testing::Values(
        // Without a file "Password Protected" starts clear and "Clear Screen First" checked.
        ConfigureCase{"NoFileOK", "", kOK, kOff},
        // OK is no tab stop: the focus starts on Cancel, which Enter then presses.
        ConfigureCase{"EnterAtOnceIsCancel", "", "key Enter", ""},
        ConfigureCase{"NoFileCancel", "", "key Esc", ""},
        ConfigureCase{"NoFileAltF4", "", "key alt+f4", ""},
        ConfigureCase{"BothToggledOK", "", "key alt+c; key alt+p; key Enter", kOn},
        ConfigureCase{"BothToggledBackOK", kOn, "key alt+c; key alt+p; key Enter", kOff},
        ConfigureCase{"ToggledTwiceOK", "", "key alt+c; key alt+c; key alt+p; key alt+p; key Enter",
                      kOff},
        ConfigureCase{"ToggledCancel", kOn, "key alt+c; key alt+p; key Esc", kOn},
        ConfigureCase{"OKWithoutChangeWritesBoth", "[Screen Saver.Grallix]\nClear=0\n", kOK,
                      "[Screen Saver.Grallix]\nClear=0\nPWProtected=0\n"}),
    [](const testing::TestParamInfo<ConfigureCase>& info) { return std::string(info.param.name); });

TEST(ConfigureRunTest, SetPasswordFollowsPasswordProtected) {
    struct {
        std::string ini;
        std::string input;
        int changeDialogs;
    } cases[] = {
        {"", "key alt+s; wait 100; key Esc", 0},
        {"", "key alt+p; key alt+s; wait 100; key Esc; wait 100; key Esc", 1},
        {"", "key alt+p; key alt+p; key alt+s; wait 100; key Esc", 0},
        {kOn, "key alt+s; wait 100; key Esc; wait 100; key Esc", 1},
        {kOn, "key alt+p; key alt+s; wait 100; key Esc", 0},
    };
    for (const auto& c : cases) {
        TempDir windir;
        Outcome outcome = RunConfigure(c.input, windir, c.ini);
        EXPECT_EQ(outcome.exitCode, kConfigureClosed) << c.input << "\n" << outcome.trace;
        EXPECT_EQ(ChangeDialogs(outcome), c.changeDialogs) << c.input;
    }
}

// After the change-password dialog, by Cancel or by OK, Space presses OK, which has the
// focus: had "Set Password..." kept it, the change dialog would open again.
TEST(ConfigureRunTest, OKHasTheFocusAfterTheChangePasswordDialog) {
    for (const char* close : {"key Esc", "type pw; key Tab; type pw; key Enter"}) {
        TempDir windir;
        Outcome outcome = RunConfigure(
            std::string("key alt+s; wait 100; ") + close + "; wait 100; key Space", windir, kOn);
        EXPECT_EQ(outcome.exitCode, kConfigureClosed) << close << "\n" << outcome.trace;
        EXPECT_EQ(ChangeDialogs(outcome), 1) << close;
        EXPECT_EQ(CountLines(outcome.controlIni, "PWProtected=1"), 1) << "OK wrote the switches";
    }
}

TEST(ConfigureRunTest, F1IsConsumedAndOpensNoHelp) {
    TempDir windir;
    Outcome outcome = RunConfigure("key F1; wait 100; key shift+F1; wait 100; key Esc", windir);
    EXPECT_EQ(outcome.exitCode, kConfigureClosed);
    EXPECT_EQ(CountLines(outcome.trace, "help"), 0) << outcome.trace;
    EXPECT_EQ(outcome.controlIni, "");
}

}  // namespace
