// Every dialog of the program as a person sees it, each taken by a snapshot step of a
// whole run and compared with its golden picture (tests/scenario/golden/dialog_<name>.png):
// the configure dialog, the change-password dialog in both modes, its message boxes and
// help, the password prompt and the incorrect-password box.
#include <gtest/gtest.h>

#include <string>

#include "scenario/scenario.h"
#include "support/golden.h"

namespace {

using w16test::Outcome;
using w16test::RunScenario;
using w16test::Scenario;
using w16test::TempDir;

// One row of the table below: how to start the program, which keys bring the dialog up, and which
// keys close everything again once the picture is taken.
struct ShotCase {
    // Used three times: as the test's name, in the snapshot's path and in the golden file's name.
    // It must be unique and hold only letters, digits and underscores, as GoogleTest requires of
    // parameter names.
    const char* name;
    std::vector<std::string> args;
    std::string ini;
    std::string before;  // input that opens the dialog
    std::string after;   // input that ends the run
    // Defaults to false, so that rows can leave it out.
    bool unreadableHelp = false;
};

// GoogleTest finds this by argument lookup and prints the name for a failed case instead of the
// struct's bytes.
void PrintTo(const ShotCase& c, std::ostream* os) {
    *os << c.name;
}

class DialogSnapshotTest : public testing::TestWithParam<ShotCase> {};

TEST_P(DialogSnapshotTest, LooksAsItsGoldenPicture) {
    const ShotCase& c = GetParam();
    TempDir windir;
    // The bad help file has to be in the directory before the run starts.
    if (c.unreadableHelp)
        w16test::WriteFile(windir.File("control.hlp"), "not a help file\n");
    const std::string path = w16test::PicturePath(std::string("dialog_") + c.name);
    Scenario scenario;
    scenario.args = c.args;
    scenario.controlIni = c.ini;
    // The row change_first gives "wait 200; key alt+s; wait 100; snapshot <path>; key Esc; key
    // Esc". The second wait gives the dialog time to appear before the picture is taken.
    scenario.input = "wait 200; " + c.before + "; wait 100; snapshot " + path + "; " + c.after;
    Outcome outcome = RunScenario(scenario, windir);
    // An EXPECT, so the picture is still compared when the run reported errors. The exit code is
    // not checked, since Esc at the password prompt leaves the saver running.
    EXPECT_EQ(outcome.errors, "");
    EXPECT_TRUE(w16test::SnapshotMatchesGolden(
        path, std::string("tests/scenario/golden/dialog_") + c.name + ".png"));
}

const std::string kProtected = "[Screen Saver.Grallix]\nPWProtected=1\n";
// Built from kProtected, which must stay defined above it: constants of one file are initialised
// in order.
const std::string kStored = kProtected + "[ScreenSaver]\nPassword=QQQ\n";
const std::vector<std::string> kConfigure{"/c"};
const std::vector<std::string> kSaver{"/s"};

// The closing keys undo the windows from the top down: "key Enter; key Esc; key Esc" ends a
// message box, the change-password dialog and then the configure dialog. Toggling a switch twice,
// as in configure, leaves its value unchanged but moves the focus to it.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogSnapshotTest,
    testing::Values(
        ShotCase{"configure", kConfigure, "", "key alt+c; key alt+c", "key Esc"},
        ShotCase{"configure_menu", kConfigure, "", "key Alt", "key Esc; key Esc"},
        ShotCase{"configure_protected", kConfigure, kProtected, "key alt+p; key alt+p", "key Esc"},
        ShotCase{"change_first", kConfigure, kProtected, "key alt+s", "key Esc; key Esc"},
        ShotCase{"change_first_typed", kConfigure, kProtected, "key alt+s; wait 100; type abc",
                 "key Esc; key Esc"},
        ShotCase{"change_stored", kConfigure, kStored, "key alt+s", "key Esc; key Esc"},
        ShotCase{"change_stored_typed", kConfigure, kStored, "key alt+s; wait 100; type abc",
                 "key Esc; key Esc"},
        ShotCase{"message_bad_old_password", kConfigure, kStored,
                 "key alt+s; wait 100; type abc; key Enter", "key Enter; key Esc; key Esc"},
        ShotCase{"message_passwords_differ", kConfigure, kProtected,
                 "key alt+s; wait 100; type abc; key Tab; type abd; key Enter",
                 "key Enter; key Esc; key Esc"},
        ShotCase{"message_no_help", kConfigure, kProtected, "key alt+s; wait 100; key alt+h",
                 "key Enter; key Esc; key Esc", true},
        ShotCase{"help", kConfigure, kProtected, "key alt+s; wait 100; key alt+h",
                 "key Esc; key Esc; key Esc"},
        ShotCase{"password_prompt", kSaver, kStored, "wait 300; key Space; wait 100; type abc",
                 "key Esc"},
        ShotCase{"incorrect_password", kSaver, kStored,
                 "wait 300; key Space; wait 100; type abc; key Enter", "key Enter"}),
    [](const testing::TestParamInfo<ShotCase>& info) { return std::string(info.param.name); });

}  // namespace
