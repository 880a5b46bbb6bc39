// The change-password dialog run from the configure dialog's "Set Password...", driven by
// keys on the headless driver, with control.ini checked after each run: a first password,
// a change, a wrong old password, entries that differ, the empty password, the 20-character
// limit, letter case, Cancel, and the help it opens.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "scenario/password_scenario.h"

namespace {

using w16test::CountLines;
using w16test::kConfigureClosed;
using w16test::Outcome;
using w16test::ProtectedIni;
using w16test::RunConfigure;
using w16test::RunScenario;
using w16test::Scenario;
using w16test::Scrambled;
using w16test::TempDir;

// The value of the stored password as the file holds it; none when the key is missing.
std::optional<std::string> StoredPassword(const std::string& ini) {
    std::istringstream lines(ini);
    bool inSection = false;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] == '[')
            inSection = line == "[ScreenSaver]";
        if (inSection && line.rfind("Password=", 0) == 0)
            return line.substr(9);
    }
    return std::nullopt;
}

// "Set Password..." opens the dialog; `input` runs in it; a last Esc then closes the
// configure dialog, which ends the run with 1 only when the change dialog has closed.
Outcome RunChange(const std::string& input, const TempDir& windir, const std::string& ini) {
    return RunConfigure("key alt+s; wait 100; " + input + "; wait 100; key Esc", windir, ini);
}

struct ChangeCase {
    const char* name;
    std::optional<std::string> stored;  // the password stored before, typed form
    std::string input;
    std::optional<std::string> result;  // the password stored after, typed form
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class ChangePasswordTest : public testing::TestWithParam<ChangeCase> {};

TEST_P(ChangePasswordTest, StoresOnlyAnAgreedNewPassword) {
    const ChangeCase& c = GetParam();
    TempDir windir;
    Outcome outcome = RunChange(c.input, windir, ProtectedIni(c.stored));
    EXPECT_EQ(outcome.exitCode, kConfigureClosed) << outcome.trace;
    std::optional<std::string> expected;
    if (c.result)
        expected = Scrambled(*c.result);
    EXPECT_EQ(StoredPassword(outcome.controlIni), expected) << outcome.controlIni;
    EXPECT_EQ(CountLines(outcome.controlIni, "PWProtected=1"), 1) << "the switch stays";
    EXPECT_EQ(outcome.errors, "");
}

const std::string kTyped25 = "abcdefghijklmnopqrstuvwxy";

INSTANTIATE_TEST_SUITE_P(
    Entries, ChangePasswordTest,
    testing::Values(
        // No password stored: the new field has the focus and Cancel is the default button
        // until it holds text.
        ChangeCase{"FirstPassword", std::nullopt, "type secret; key Tab; type secret; key Enter",
                   "SECRET"},
        ChangeCase{"FirstPasswordRetypedInOtherCase", std::nullopt,
                   "type Secret; key Tab; type sECRET; key Enter", "SECRET"},
        ChangeCase{"FirstPasswordCannotBeEmpty", std::nullopt, "key Enter", std::nullopt},
        ChangeCase{"TypedAndDeletedMakesCancelTheDefaultAgain", std::nullopt,
                   "type a; key Backspace; key Enter", std::nullopt},
        ChangeCase{"RetypedFieldAloneEnablesNothing", std::nullopt, "key Tab; type abc; key Enter",
                   std::nullopt},
        ChangeCase{
            "FirstPasswordEntriesDiffer", std::nullopt,
            "type aaa; key Tab; type bbb; key Enter; wait 100; key Enter; wait 100; key Enter",
            std::nullopt},
        ChangeCase{"FirstPasswordEntriesDifferThenAgree", std::nullopt,
                   "type aaa; key Tab; type bbb; key Enter; wait 100; key Enter; wait 100; "
                   "type ccc; key Tab; type ccc; key Enter",
                   "CCC"},
        ChangeCase{"TwentyCharactersAtMost", std::nullopt,
                   "type " + kTyped25 + "; key Tab; type " + kTyped25 + "; key Enter",
                   "ABCDEFGHIJKLMNOPQRST"},
        // A password stored: the old field has the focus, the new fields open once it holds
        // text, and OK stays the default button.
        ChangeCase{"Change", "old", "type old; key Tab; type new1; key Tab; type new1; key Enter",
                   "NEW1"},
        ChangeCase{"OldInOtherLetterCase", "old",
                   "type OlD; key Tab; type new1; key Tab; type NEW1; key Enter", "NEW1"},
        ChangeCase{"WrongOldEmptiesAllThree", "old",
                   "type bad; key Tab; type x; key Tab; type x; key Enter; wait 100; key Enter; "
                   "wait 100; type old; key Tab; type y; key Tab; type y; key Enter",
                   "Y"},
        // "0HQ" scrambles to the stored form of "0BX" but for letter case: still wrong.
        ChangeCase{"OldMatchingOnlyButForCaseIsWrong", "0BX",
                   "type 0hq; key Tab; type x; key Tab; type x; key Enter; wait 100; key Enter; "
                   "wait 100; key Esc",
                   "0BX"},
        ChangeCase{"WrongOldStoresNothing", "old",
                   "type bad; key Enter; wait 100; key Enter; wait 100; key Esc", "old"},
        ChangeCase{"EntriesDifferKeepTheOld", "old",
                   "type old; key Tab; type aaa; key Tab; type bbb; key Enter; wait 100; "
                   "key Enter; wait 100; type ccc; key Tab; type ccc; key Enter",
                   "CCC"},
        ChangeCase{"EmptyNewPasswordUnsetsIt", "old", "type old; key Enter", ""},
        ChangeCase{"Cancel", "old", "type old; key Tab; type n; key Tab; type n; key Esc", "old"},
        ChangeCase{"AltF4IsCancel", "old", "type old; key Tab; type n; key Tab; type n; key alt+f4",
                   "old"}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST(ChangePasswordRunTest, MessagesOfAWrongOldPasswordAndOfDifferingEntries) {
    TempDir windir;
    Outcome outcome = RunChange(
        "type bad; key Enter; wait 100; key Enter; wait 100; type old; key Tab; type a; key Tab; "
        "type b; key Enter; wait 100; key Enter; wait 100; key Esc",
        windir, ProtectedIni("old"));
    EXPECT_EQ(outcome.exitCode, kConfigureClosed);
    EXPECT_EQ(CountLines(outcome.trace, "Old Password is not correct"), 1) << outcome.trace;
    EXPECT_EQ(CountLines(outcome.trace, "do not match"), 1) << outcome.trace;
}

// Characters beyond ASCII are typed and scrambled in Windows-1252, in the dialog that
// stores the password and in the prompt that asks for it; one alone is a password of one
// character, not an empty one.
TEST(PasswordRoundTripTest, CharactersBeyondAsciiAreStoredAndAccepted) {
    struct Case {
        std::string typed;      // UTF-8, as the keyboard's text
        std::string ansi;       // the same in Windows-1252
        std::string otherCase;  // UTF-8, other letter case: accepted too
    };
    const Case cases[] = {
        {"p\xC3\xA9\xE2\x82\xAC\x31", "p\xE9\x80\x31", "P\xC3\x89\xE2\x82\xAC\x31"},  // pé€1
        {"\xC3\xBC", "\xFC", "\xC3\x9C"},                                             // ü
    };
    for (const Case& c : cases) {
        TempDir windir;
        Outcome change = RunChange("type " + c.typed + "; key Tab; type " + c.typed + "; key Enter",
                                   windir, ProtectedIni(std::nullopt));
        ASSERT_EQ(StoredPassword(change.controlIni), Scrambled(c.ansi)) << change.controlIni;
        EXPECT_EQ(Scrambled(c.ansi).size(), c.ansi.size());
        for (const auto& [entry, exitCode] : {std::pair{c.typed, 0}, std::pair{c.otherCase, 0},
                                              std::pair{std::string("p1"), 124}}) {
            Scenario prompt;
            prompt.controlIni = change.controlIni;
            prompt.input = "wait 300; key Space; wait 100; type " + entry + "; key Enter; wait 300";
            TempDir promptDir;
            EXPECT_EQ(RunScenario(prompt, promptDir).exitCode, exitCode) << entry;
        }
    }
}

}  // namespace
