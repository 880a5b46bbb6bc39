// The headless input script: steps become the events a keyboard and mouse would send;
// malformed scripts are refused with where and why.
#include "display/headless/input_script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string_view>
#include <vector>

#include "support/case_name.h"
#include "support/test_system.h"
#include "user/user.h"

namespace {

using w16::display::InputEvent;
using w16::display::InputKind;
using w16::display::MouseButton;
using w16::display::ParseInputScript;
using w16::display::StepKind;

// An event as a short word, so a whole sequence compares in one line: +X key down, -X
// key up (X the virtual-key code in hex), a key down's typed text as "X'hex bytes',
// m(X,Y) move, b+L / b-L buttons.
std::string Describe(const InputEvent& e) {
    char text[32];
    const char* button = e.button == MouseButton::Left    ? "L"
                         : e.button == MouseButton::Right ? "R"
                                                          : "M";
    switch (e.kind) {
        case InputKind::KeyDown:
            std::snprintf(text, sizeof text, "+%02X", e.virtualKey);
            if (e.text) {
                std::string typed = std::string(text) + "'";
                for (char c : *e.text) {
                    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned char>(c));
                    typed += text;
                }
                return typed + "'";
            }
            break;
        case InputKind::KeyUp:
            std::snprintf(text, sizeof text, "-%02X", e.virtualKey);
            break;
        case InputKind::MouseMove:
            std::snprintf(text, sizeof text, "m(%d,%d)", e.position.x, e.position.y);
            break;
        case InputKind::ButtonDown:
            std::snprintf(text, sizeof text, "b+%s", button);
            break;
        case InputKind::ButtonUp:
            std::snprintf(text, sizeof text, "b-%s", button);
            break;
        default:
            std::snprintf(text, sizeof text, "?");
            break;
    }
    return text;
}

// The whole script as one line: events, "w<ms>" for waits, "s<path>" for snapshots.
std::string Flatten(const std::vector<w16::display::ScriptStep>& steps) {
    std::string line;
    for (const auto& step : steps) {
        if (step.kind == StepKind::Wait)
            line += "w" + std::to_string(step.millis) + " ";
        if (step.kind == StepKind::Snapshot)
            line += "s" + step.path + " ";
        for (const auto& e : step.events) line += Describe(e) + " ";
    }
    if (!line.empty())
        line.pop_back();
    return line;
}

struct GoodCase {
    const char* script;
    const char* events;
};

class GoodScript : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodScript, BecomesTheseEvents) {
    std::string error;
    auto steps = ParseInputScript(GetParam().script, error);
    ASSERT_TRUE(steps) << error;
    EXPECT_EQ(Flatten(*steps), GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, GoodScript,
    testing::Values(
        GoodCase{"", ""}, GoodCase{" ;\n; \r\n", ""}, GoodCase{"wait 250", "w250"},
        GoodCase{"WAIT 0", "w0"}, GoodCase{"wait 4294967295", "w4294967295"},
        GoodCase{"key a", "+41 -41"}, GoodCase{"key Z", "+5A -5A"}, GoodCase{"key 7", "+37 -37"},
        GoodCase{"key ENTER; key esc; key Tab", "+0D -0D +1B -1B +09 -09"},
        GoodCase{"key space;key backspace;key delete", "+20 -20 +08 -08 +2E -2E"},
        GoodCase{"key home\nkey end\nkey left\nkey right\nkey up\nkey down",
                 "+24 -24 +23 -23 +25 -25 +27 -27 +26 -26 +28 -28"},
        GoodCase{"key f1; key F12", "+70 -70 +7B -7B"},
        // Modifiers go down first and come up last, in reverse order.
        GoodCase{"key shift+tab", "+10 +09 -09 -10"}, GoodCase{"key alt+f4", "+12 +73 -73 -12"},
        GoodCase{"key ctrl+shift+esc", "+11 +10 +1B -1B -10 -11"},
        GoodCase{"key Ctrl + A", "+11 +41 -41 -11"},
        GoodCase{"down shift; key a; up shift", "+10 +41 -41 -10"},
        GoodCase{"down ctrl+c; up ctrl+c", "+11 +43 -43 -11"},
        GoodCase{"move 10 20; click", "m(10,20) b+L b-L"}, GoodCase{"move -5 32767", "m(-5,32767)"},
        GoodCase{"rclick; mclick", "b+R b-R b+M b-M"},
        // A drag: press, moves while the button is down, release; left when none is named.
        GoodCase{"move 1 2; press; move 3 4; release", "m(1,2) b+L m(3,4) b-L"},
        GoodCase{"PRESS Right; Release RIGHT", "b+R b-R"},
        GoodCase{"press middle; press left; release middle; release left", "b+M b+L b-M b-L"},
        GoodCase{"press left; rclick; release", "b+L b+R b-R b-L"},
        GoodCase{"press; release; press; release left", "b+L b-L b+L b-L"},
        GoodCase{"press right", "b+R"},  // a button may stay down when the script ends
        GoodCase{"snapshot out/a b.png", "sout/a b.png"},
        GoodCase{"wait 10; key a; wait 20", "w10 +41 -41 w20"}),
    w16test::NameFrom<&GoodCase::script>());

struct TypeCase {
    const char* name;
    const char* text;
    const char* events;
};

class TypeStep : public testing::TestWithParam<TypeCase> {};

// type presses Shift around each character the US layout types with it.
TEST_P(TypeStep, PressesTheKeysOfTheUsLayout) {
    std::string error;
    auto steps = ParseInputScript(std::string("type ") + GetParam().text, error);
    ASSERT_TRUE(steps) << error;
    EXPECT_EQ(Flatten(*steps), GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, TypeStep,
    testing::Values(
        TypeCase{"Letters", "ab", "+41 -41 +42 -42"},
        TypeCase{"Capital", "aB", "+41 -41 +10 +42 -42 -10"},
        TypeCase{"DigitAndShiftedDigit", "1!", "+31 -31 +10 +31 -31 -10"},
        TypeCase{"Blank", "a b", "+41 -41 +20 -20 +42 -42"},
        TypeCase{"ShiftedDigits", "@(", "+10 +32 -32 -10 +10 +39 -39 -10"},
        TypeCase{"MinusAndEquals", "-_=+", "+BD -BD +10 +BD -BD -10 +BB -BB +10 +BB -BB -10"},
        TypeCase{"Quotes", "\"'", "+10 +DE -DE -10 +DE -DE"},
        TypeCase{"SlashAndPunctuation", "?/.,<>",
                 "+10 +BF -BF -10 +BF -BF +BE -BE +BC -BC +10 +BC -BC -10 +10 "
                 "+BE -BE -10"},
        // Beyond ASCII: an unassigned key typing its Windows-1252 character,
        // 00 where the set has none (Greek omega, the C1 control U+0085).
        TypeCase{"BeyondAsciiInTheSet", "p\xC3\xA9\xE2\x82\xAC!",
                 "+50 -50 +FF'E9' -FF +FF'80' -FF +10 +31 -31 -10"},
        TypeCase{"BeyondTheSet", "\xCE\xA9\xC2\x85\xC3\xBC", "+FF'00' -FF +FF'00' -FF +FF'FC' -FF"},
        TypeCase{"BracketsAndTheRest", "[]{}\\|`~:",
                 "+DB -DB +DD -DD +10 +DB -DB -10 +10 +DD -DD -10 +DC -DC +10 +DC "
                 "-DC -10 +C0 -C0 +10 +C0 -C0 -10 +10 +BA -BA -10"}),
    w16test::NameFrom<&TypeCase::name>());

struct BadCase {
    const char* script;
    const char* where;   // the position the error must name
    const char* reason;  // a word of the reason
};

class BadScript : public testing::TestWithParam<BadCase> {};

TEST_P(BadScript, IsRefusedWithItsPosition) {
    std::string error;
    auto steps = ParseInputScript(GetParam().script, error);
    EXPECT_FALSE(steps);
    EXPECT_NE(error.find(GetParam().where), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Steps, BadScript,
    testing::Values(
        BadCase{"jump", "line 1, step 1", "unknown step"},
        BadCase{"wait 5; key a; frobnicate 3", "line 1, step 3", "unknown step 'frobnicate'"},
        BadCase{"wait 5\n\nkey a\nkey nokey", "line 4, step 3", "unknown key name 'nokey'"},
        BadCase{"wait", "step 1", "milliseconds"}, BadCase{"wait -1", "step 1", "milliseconds"},
        BadCase{"wait 10ms", "step 1", "milliseconds"},
        BadCase{"wait 4294967296", "step 1", "milliseconds"},
        BadCase{"key", "step 1", "needs a key name"},
        BadCase{"key a+b", "step 1", "not a modifier"},
        BadCase{"key ctrl+", "step 1", "unknown key name ''"},
        BadCase{"key f13", "step 1", "unknown key name"},
        BadCase{"key f0", "step 1", "unknown key name"},
        BadCase{"key f01", "step 1", "unknown key name"},
        BadCase{"down", "step 1", "needs a key name"}, BadCase{"type", "step 1", "needs text"},
        BadCase{"type caf\xE9", "step 1", "not UTF-8 at 0xE9"},
        BadCase{"type \xC0\xAF", "step 1", "not UTF-8"},
        BadCase{"type \xE2\x82", "step 1", "not UTF-8"},
        BadCase{"move 10", "step 1", "two coordinates"},
        BadCase{"move 10 20 30", "step 1", "two coordinates"},
        BadCase{"move -5 40000", "step 1", "two coordinates"},
        BadCase{"move x y", "step 1", "two coordinates"},
        BadCase{"click 3", "step 1", "nothing after"}, BadCase{"snapshot", "step 1", "file path"},
        BadCase{"press up", "step 1", "unknown button name 'up'"},
        BadCase{"release 1", "step 1", "unknown button name '1'"},
        BadCase{"press left right", "step 1", "one button name at most"},
        BadCase{"pressleft", "step 1", "unknown step"},
        // What no mouse sends: a button pressed twice, or released while up.
        BadCase{"press; move 5 5;\npress left", "line 2, step 3", "left button is already down"},
        BadCase{"press right; rclick", "step 2", "right button is already down"},
        BadCase{"release", "step 1", "left button is not down"},
        BadCase{"press; release; release", "step 3", "left button is not down"},
        BadCase{"press middle; release right", "step 2", "right button is not down"}),
    w16test::NameFrom<&BadCase::script>());

// A script that ends right after a modifier's '+': the text is read up to its end and no
// further (the sanitizer build checks: the bytes are a block of exactly that size).
TEST(InputScript, AKeyNameCutAtTheEndOfTheTextIsRefused) {
    const std::string text = "key shift+";
    std::vector<char> exact(text.begin(), text.end());
    std::string error;
    EXPECT_FALSE(ParseInputScript(std::string_view(exact.data(), exact.size()), error));
    EXPECT_NE(error.find("unknown key name ''"), std::string::npos) << error;
}

TEST(InputScript, ReadsAScriptFromAFile) {
    w16test::TempDir dir;
    std::ofstream(dir.File("script")) << "wait 5\r\nkey a\r\n";
    std::string error;
    auto steps = w16::display::LoadInputScript("@" + dir.File("script"), error);
    ASSERT_TRUE(steps) << error;
    EXPECT_EQ(Flatten(*steps), "w5 +41 -41");
}

TEST(InputScript, AMissingScriptFileIsAnError) {
    std::string error;
    EXPECT_FALSE(w16::display::LoadInputScript("@/nonexistent/script", error));
    EXPECT_NE(error.find("/nonexistent/script"), std::string::npos) << error;
}

TEST(InputScript, AScriptGivenInlineIsParsedAsIs) {
    std::string error;
    auto steps = w16::display::LoadInputScript("key a", error);
    ASSERT_TRUE(steps) << error;
    EXPECT_EQ(Flatten(*steps), "+41 -41");
}

}  // namespace
