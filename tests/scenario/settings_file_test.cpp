// control.ini as other programs and editors leave it, and as the disk refuses it: a
// byte-order mark, CR LF lines, a last line ending in a lone CR and a switch of 2 keep
// the lock and its password; a write that fails at the configure dialog's OK or at a
// password change is told to the user once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "scenario/password_scenario.h"

namespace {

using w16test::CountLines;
using w16test::kConfigureClosed;
using w16test::kSaverClosed;
using w16test::Outcome;
using w16test::RunConfigure;
using w16test::RunScenario;
using w16test::Scenario;
using w16test::Scrambled;
using w16test::TempDir;

const std::string kByteOrderMark = "\xEF\xBB\xBF";
// The scrambled password of "secret" on a last line that ends in a lone CR, as another
// program left it.
const std::string kLoneCrIni = "[ScreenSaver]\r\nPassword=\xB2\x44\xF1\xF4\x53\xB4\r";

std::string WithCrLf(const std::string& lf) {
    std::string crlf;
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crlf;
}

// A saver run: a key, an empty entry, which is wrong, then a second key and the right
// password. With the lock on that is two prompts and the end; with it lost the first key
// ends the saver at once.
Outcome RunLockedSaver(const std::string& ini, const TempDir& windir) {
    Scenario scenario;
    scenario.controlIni = ini;
    scenario.input =
        "wait 300; key Space; wait 100; key Enter; wait 100; key Enter; wait 100; key Shift; "
        "wait 100; type secret; key Enter; wait 300";
    return RunScenario(scenario, windir);
}

int Prompts(const Outcome& outcome) {
    return CountLines(outcome.trace, "dialog created \"<name of screensaver>\"");
}

TEST(SettingsFileTest, LockHoldsWhateverTheFileLooksLike) {
    const std::string lf =
        "[Screen Saver.Grallix]\nPWProtected=1\n[ScreenSaver]\nPassword=" + Scrambled("secret") +
        "\n";
    const struct {
        const char* name;
        std::string ini;
    } cases[] = {
        {"ByteOrderMark", kByteOrderMark + lf},
        {"CrLf", WithCrLf(lf)},
        {"ByteOrderMarkCrLf", kByteOrderMark + WithCrLf(lf)},
        {"LoneCrAtTheEnd", WithCrLf(lf).substr(0, WithCrLf(lf).size() - 1)},
        {"SwitchOfTwo",
         kByteOrderMark + "[Screen Saver.Grallix]\r\nPWProtected=2\r\n" + kLoneCrIni},
    };
    for (const auto& c : cases) {
        TempDir windir;
        Outcome outcome = RunLockedSaver(c.ini, windir);
        EXPECT_EQ(Prompts(outcome), 2) << c.name << "\n" << outcome.trace;
        EXPECT_EQ(outcome.exitCode, kSaverClosed) << c.name;
        EXPECT_EQ(outcome.controlIni, c.ini) << c.name;
    }
}

// Protection switched on at the configure dialog of a file whose password line ends in a
// lone CR: the saver's section goes after it and "secret" still ends the saver.
TEST(SettingsFileTest, ConfigureOKKeepsThePasswordBeforeALoneCr) {
    ASSERT_EQ(Scrambled("secret"), "\xB2\x44\xF1\xF4\x53\xB4");
    TempDir windir;
    Outcome configured = RunConfigure("key alt+p; key Enter", windir, kLoneCrIni);
    EXPECT_EQ(configured.exitCode, kConfigureClosed) << configured.trace;
    EXPECT_EQ(configured.controlIni, kLoneCrIni +
                                         "\n\r\n[Screen Saver.Grallix]\r\nPWProtected=1\r\n"
                                         "Clear=1\r\n");
    TempDir saverWindir;
    Outcome saver = RunLockedSaver(configured.controlIni, saverWindir);
    EXPECT_EQ(Prompts(saver), 2) << saver.trace;
    EXPECT_EQ(saver.exitCode, kSaverClosed);
}

// A switch of 2 shows as a plain check mark, is written back as 1, and one click clears it.
TEST(SettingsFileTest, SwitchOfTwoIsOn) {
    const std::string ini = "[Screen Saver.Grallix]\nPWProtected=2\nClear=2\n";
    const struct {
        const char* input;
        std::string after;
    } cases[] = {
        {"key alt+c; key alt+c; key Enter", "[Screen Saver.Grallix]\nPWProtected=1\nClear=1\n"},
        {"key alt+c; key alt+p; key Enter", "[Screen Saver.Grallix]\nPWProtected=0\nClear=0\n"},
    };
    for (const auto& c : cases) {
        TempDir windir;
        Outcome outcome = RunConfigure(c.input, windir, ini);
        EXPECT_EQ(outcome.exitCode, kConfigureClosed) << c.input << "\n" << outcome.trace;
        EXPECT_EQ(outcome.controlIni, c.after) << c.input;
        EXPECT_EQ(CountLines(outcome.trace, "message box"), 0) << c.input;
    }
}

const std::string kNotSaved =
    "message box \"Grallix\" \"Cannot save the settings to control.ini.\"";

struct UnwritableCase {
    const char* name;
    std::function<void(const TempDir&)> spoil;  // makes control.ini unwritable
    std::string setPassword;                    // the keys that open the change-password dialog
};

void PrintTo(const UnwritableCase& c, std::ostream* os) {
    *os << c.name;
}

class UnwritableFileTest : public testing::TestWithParam<UnwritableCase> {};

// OK at the configure dialog and at the change-password dialog, each after a change: the
// message comes once, the file stays as it was, and the dialogs close as before.
TEST_P(UnwritableFileTest, FailedWriteIsToldOnce) {
    const std::string ini = w16test::ProtectedIni(std::nullopt);
    const std::string inputs[] = {
        "key alt+c; key Enter; wait 100; key Enter",
        GetParam().setPassword +
            "; wait 100; type pw; key Tab; type pw; key Enter; wait 100; key Enter; wait 100; "
            "key Esc",
    };
    for (const std::string& input : inputs) {
        TempDir windir;
        w16test::WriteFile(windir.File("control.ini"), ini);
        GetParam().spoil(windir);
        std::string before = w16test::ReadFile(windir.File("control.ini"));
        Outcome outcome = RunConfigure(input, windir);
        EXPECT_EQ(outcome.exitCode, kConfigureClosed) << input << "\n" << outcome.trace;
        EXPECT_EQ(CountLines(outcome.trace, kNotSaved), 1) << input << "\n" << outcome.trace;
        EXPECT_EQ(CountLines(outcome.trace, "dialog ended \"Grallix\" 0"), 1) << input;
        EXPECT_EQ(outcome.controlIni, before) << input;
        EXPECT_EQ(CountLines(outcome.trace, "dialog ended \"Change Password\" 1"),
                  input == inputs[1] ? 1 : 0)
            << input;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnwritableFileTest,
    testing::Values(UnwritableCase{"ReadOnly",
                                   [](const TempDir& windir) {
                                       chmod(windir.File("control.ini").c_str(), 0400);
                                   },
                                   "key alt+s"},
                    UnwritableCase{"SymbolicLinkLoop",
                                   [](const TempDir& windir) {
                                       unlink(windir.File("control.ini").c_str());
                                       symlink("control.ini", windir.File("control.ini").c_str());
                                   },
                                   // Unreadable, the file leaves protection off.
                                   "key alt+p; key alt+s"},
                    UnwritableCase{"OverTheSizeLimit",
                                   [](const TempDir& windir) {
                                       w16test::WriteFile(windir.File("control.ini"),
                                                          w16test::ProtectedIni(std::nullopt) +
                                                              std::string(5 << 20, ';'));
                                   },
                                   "key alt+s"}),
    [](const testing::TestParamInfo<UnwritableCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
