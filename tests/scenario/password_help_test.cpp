// Help in the change-password dialog: the Help button and F1 open the help topic, every
// later closing of the dialog sends HELP_QUIT, and a help file that cannot be read brings
// the message that help cannot start. The trace shows each help call.
#include <gtest/gtest.h>

#include <string>

#include "scenario/password_scenario.h"

namespace {

using w16test::CountLines;
using w16test::Outcome;
using w16test::ProtectedIni;
using w16test::RunConfigure;
using w16test::TempDir;

constexpr int kConfigureClosed = 1;
const std::string kShown = "help control.hlp HELP_CONTEXT 9000: shown";
const std::string kQuit = "help control.hlp HELP_QUIT";

// The configure dialog; `input` follows its opening, and a last Esc closes it.
Outcome RunHelp(const std::string& input, const TempDir& windir,
                const std::string& ini = ProtectedIni(std::nullopt)) {
    return RunConfigure(input + "; wait 100; key Esc", windir, ini);
}

struct HelpCase {
    const char* name;
    std::string ini;
    std::string input;
    int shown;  // help topics opened
    int quits;  // HELP_QUIT sent
};

void PrintTo(const HelpCase& c, std::ostream* os) {
    *os << c.name;
}

class ChangePasswordHelpTest : public testing::TestWithParam<HelpCase> {};

TEST_P(ChangePasswordHelpTest, OpensTheTopicAndQuitsItWithTheDialog) {
    const HelpCase& c = GetParam();
    TempDir windir;
    Outcome outcome = RunHelp(c.input, windir, c.ini);
    EXPECT_EQ(outcome.exitCode, kConfigureClosed) << outcome.trace;
    EXPECT_EQ(CountLines(outcome.trace, kShown), c.shown) << outcome.trace;
    EXPECT_EQ(CountLines(outcome.trace, kQuit), c.quits) << outcome.trace;
    EXPECT_EQ(outcome.errors, "");
}

const std::string kProtected = ProtectedIni(std::nullopt);
const std::string kStored = kProtected + "[ScreenSaver]\nPassword=QQQ\n";
// The help window takes the activation when it opens; Alt+Tab goes back to the dialog and
// leaves it open, so that the dialog's closing is what ends it.
const std::string kBack = "; key alt+tab; wait 100";

INSTANTIATE_TEST_SUITE_P(
    Ways, ChangePasswordHelpTest,
    testing::Values(
        HelpCase{"HelpButton", kProtected,
                 "key alt+s; wait 100; key alt+h; wait 100" + kBack + "; key Esc", 1, 1},
        HelpCase{"F1InTheNewField", kProtected,
                 "key alt+s; wait 100; key F1; wait 100" + kBack + "; key Esc", 1, 1},
        HelpCase{"ShiftF1InTheOldField", kStored,
                 "key alt+s; wait 100; type x; key shift+F1; wait 100" + kBack + "; key Esc", 1, 1},
        HelpCase{"F1InTheRetypedField", kProtected,
                 "key alt+s; wait 100; key Tab; key F1; wait 100" + kBack + "; key Esc", 1, 1},
        HelpCase{"OKAfterHelpQuitsIt", kProtected,
                 "key alt+s; wait 100; key F1; wait 100" + kBack +
                     "; type a; key Tab; type a; key Enter",
                 1, 1},
        HelpCase{"NoHelpNoQuit", kProtected, "key alt+s; wait 100; key Esc", 0, 0},
        // Once started, help stays marked for the rest of the run: a later dialog that
        // never opened help sends HELP_QUIT when it closes.
        HelpCase{"LaterDialogsQuitItToo", kProtected,
                 "key alt+s; wait 100; key F1; wait 100" + kBack +
                     "; key Esc; wait 100; key alt+s; wait 100; key Esc; wait 100; key alt+s; "
                     "wait 100; key Esc",
                 1, 3},
        HelpCase{"TwiceInOneDialog", kProtected,
                 "key alt+s; wait 100; key F1; wait 100" + kBack + "; key alt+h; wait 100" + kBack +
                     "; key Esc",
                 2, 1}),
    [](const testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.name); });

// A help file that cannot be read: the message box says so under the display name, and
// closing the dialog sends no HELP_QUIT.
TEST(ChangePasswordHelpRunTest, UnreadableHelpFileBringsTheMessage) {
    TempDir windir;
    w16test::WriteFile(windir.File("control.hlp"), "not a help file\n");
    Outcome outcome =
        RunHelp("key alt+s; wait 100; key alt+h; wait 100; key Enter; wait 100; key Esc", windir);
    EXPECT_EQ(outcome.exitCode, kConfigureClosed) << outcome.trace;
    EXPECT_EQ(CountLines(outcome.trace, "HELP_CONTEXT 9000: no help file"), 1) << outcome.trace;
    EXPECT_EQ(
        CountLines(outcome.trace, "message box \"Grallix\" \"Not enough memory to start Help."), 1)
        << outcome.trace;
    EXPECT_EQ(CountLines(outcome.trace, kQuit), 0);
}

}  // namespace
