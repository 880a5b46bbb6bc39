// The Windows directory as the 16-bit system's set-up or a person's copy leaves it, its
// names in capitals or mixed case: the saver keeps its lock, the configure dialog reads and
// writes the one file there, and F1 shows that directory's help file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scenario/password_scenario.h"

namespace {

using w16test::CountLines;
using w16test::kConfigureClosed;
using w16test::kStillRunning;
using w16test::Outcome;
using w16test::ProtectedIni;
using w16test::ReadFile;
using w16test::RunConfigure;
using w16test::RunScenario;
using w16test::Scenario;
using w16test::TempDir;
using w16test::WriteFile;

const char* const kSpellings[] = {"CONTROL.INI", "Control.ini", "control.ini"};

// A key opens the prompt, whose Esc lets the saver run on: the lock held.
TEST(FileCaseTest, TheSaverKeepsTheLockOfTheFileInAnySpelling) {
    for (const char* spelling : kSpellings) {
        TempDir windir;
        WriteFile(windir.File(spelling), ProtectedIni("Walk9"));
        Scenario scenario;
        scenario.input = "wait 300; key Space; wait 100; key Esc; wait 300";
        Outcome outcome = RunScenario(scenario, windir);
        EXPECT_EQ(outcome.exitCode, kStillRunning) << spelling << "\n" << outcome.trace;
        EXPECT_EQ(CountLines(outcome.trace, "dialog created \"<name of screensaver>\""), 1)
            << spelling;
    }
}

// The dialog opens with the file's switches (protection on, no clearing), and OK (Enter
// after the clearing is switched twice, which leaves the focus off Cancel) writes them back
// into that file, which keeps its name; no second file appears beside it.
TEST(FileCaseTest, TheConfigureDialogReadsAndWritesTheOneFile) {
    const std::string ini = "[Screen Saver.Grallix]\nPWProtected=1\nClear=0\n";
    for (const char* spelling : kSpellings) {
        TempDir windir;
        WriteFile(windir.File(spelling), ini);
        Outcome outcome = RunConfigure("key alt+c; key alt+c; key Enter", windir);
        EXPECT_EQ(outcome.exitCode, kConfigureClosed) << spelling;
        EXPECT_EQ(ReadFile(windir.File(spelling)), ini) << spelling;
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(windir.path()))
            files += entry.path().extension() == ".ini" || entry.path().extension() == ".INI";
        EXPECT_EQ(files, 1) << spelling;
        EXPECT_EQ(CountLines(outcome.trace, "ini write control.ini"), 2) << outcome.trace;
    }
}

// F1 in the change-password dialog shows the Windows directory's CONTROL.HLP rather than
// the installed help.
TEST(FileCaseTest, HelpShowsTheWindowsDirectorysFileInAnySpelling) {
    for (const char* spelling : {"CONTROL.HLP", "Control.Hlp"}) {
        TempDir windir;
        WriteFile(windir.File(spelling), ".title Local Help\n.topic 9000 Local\nText\n");
        Outcome outcome = RunConfigure("key alt+s; wait 100; key F1; wait 100; key Esc; key Esc",
                                       windir, ProtectedIni(std::nullopt));
        EXPECT_EQ(CountLines(outcome.trace, "window created W16Help \"Local Help\""), 1)
            << spelling << "\n"
            << outcome.trace;
    }
}

}  // namespace
