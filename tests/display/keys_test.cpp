// Key names and the characters of the US layout as virtual-key codes.
#include "display/keys.h"

#include <gtest/gtest.h>

#include "kernel/ansi.h"
#include "support/case_name.h"
#include "user/user.h"

namespace {

using w16::display::CharacterOfKey;
using w16::display::KeyOfCharacter;
using w16::display::VirtualKeyOfName;

struct NameCase {
    const char* name;
    WORD virtualKey;
};

class KeyName : public testing::TestWithParam<NameCase> {};

TEST_P(KeyName, NamesThisKeyInAnyCase) {
    std::string name = GetParam().name;
    EXPECT_EQ(VirtualKeyOfName(name), GetParam().virtualKey) << name;
    for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(VirtualKeyOfName(name), GetParam().virtualKey) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, KeyName,
    testing::Values(NameCase{"a", 'A'}, NameCase{"z", 'Z'}, NameCase{"0", '0'}, NameCase{"9", '9'},
                    NameCase{"f1", VK_F1}, NameCase{"f9", VK_F9}, NameCase{"f10", VK_F10},
                    NameCase{"f12", VK_F12}, NameCase{"enter", VK_RETURN},
                    NameCase{"esc", VK_ESCAPE}, NameCase{"tab", VK_TAB},
                    NameCase{"space", VK_SPACE}, NameCase{"backspace", VK_BACK},
                    NameCase{"delete", VK_DELETE}, NameCase{"home", VK_HOME},
                    NameCase{"end", VK_END}, NameCase{"left", VK_LEFT}, NameCase{"right", VK_RIGHT},
                    NameCase{"up", VK_UP}, NameCase{"down", VK_DOWN}, NameCase{"shift", VK_SHIFT},
                    NameCase{"ctrl", VK_CONTROL}, NameCase{"alt", VK_MENU}),
    w16test::NameFrom<&NameCase::name>());

TEST(KeyName, OtherNamesAreNone) {
    for (const char* name : {"", "f0", "f13", "f1a", "ff", "escape!", "!", "shiftx", "é"}) {
        EXPECT_FALSE(VirtualKeyOfName(name)) << name;
    }
}

// Every printable character has a key, and that key with that shift state types it back:
// what TranslateMessage relies on.
TEST(CharacterKey, EveryPrintableCharacterRoundTrips) {
    for (int c = 0x20; c < 0x7F; ++c) {
        auto key = KeyOfCharacter(static_cast<char>(c));
        ASSERT_TRUE(key) << "no key for '" << static_cast<char>(c) << "'";
        EXPECT_EQ(CharacterOfKey(key->virtualKey, key->shift), static_cast<char>(c));
    }
}

TEST(CharacterKey, ShiftFollowsTheUsLayout) {
    EXPECT_FALSE(KeyOfCharacter('a')->shift);
    EXPECT_TRUE(KeyOfCharacter('A')->shift);
    EXPECT_TRUE(KeyOfCharacter('%')->shift);
    EXPECT_EQ(KeyOfCharacter('%')->virtualKey, '5');
    EXPECT_EQ(KeyOfCharacter(')')->virtualKey, '0');
    EXPECT_FALSE(KeyOfCharacter('\x01'));
    EXPECT_FALSE(KeyOfCharacter('\xE9'));
    EXPECT_EQ(CharacterOfKey(VK_RETURN, false), '\r');
    EXPECT_EQ(CharacterOfKey(VK_F1, false), 0);
}

}  // namespace

namespace {

struct Utf8Case {
    const char* utf8;
    std::optional<std::string> typed;
};

class TypedText : public testing::TestWithParam<Utf8Case> {};

// UTF-8 becomes Windows-1252, with kUntypable (0) for a character the set lacks; text that
// is not UTF-8 is none.
TEST_P(TypedText, IsWindows1252) {
    EXPECT_EQ(w16::display::TypedOfUtf8(GetParam().utf8), GetParam().typed) << GetParam().utf8;
}

using namespace std::string_literals;
INSTANTIATE_TEST_SUITE_P(
    Utf8, TypedText,
    testing::Values(Utf8Case{"az~", "az~"}, Utf8Case{"\xC3\xA9\xC3\xBC\xC3\xBF", "\xE9\xFC\xFF"},
                    Utf8Case{"\xC2\xA0\xC3\x80", "\xA0\xC0"},
                    Utf8Case{"\xE2\x82\xAC\xC5\xA0\xC5\xB8\xE2\x84\xA2", "\x80\x8A\x9F\x99"},
                    Utf8Case{"\xCE\xA9\xC2\x81\xF0\x9F\x98\x80", "\0\0\0"s},
                    Utf8Case{"\x80", std::nullopt}, Utf8Case{"\xC3", std::nullopt},
                    Utf8Case{"\xC1\x81", std::nullopt}, Utf8Case{"\xE0\x80\xAF", std::nullopt},
                    Utf8Case{"\xED\xA0\x80", std::nullopt},
                    Utf8Case{"\xF4\x90\x80\x80", std::nullopt},
                    Utf8Case{"\xC3\x28", std::nullopt}));

// A caption goes to the window system as UTF-8: every character of the set comes back as
// itself, and a byte the set leaves unused shows as the replacement character.
TEST(CaptionText, IsUtf8OfWindows1252) {
    std::string every;
    for (int c = 1; c < 256; ++c) {
        if (w16::kernel::AnsiToUnicode(static_cast<BYTE>(c)) != 0)
            every += static_cast<char>(c);
    }
    EXPECT_EQ(w16::display::TypedOfUtf8(w16::display::Utf8OfAnsi(every)), every);
    EXPECT_EQ(w16::display::Utf8OfAnsi("Grallix \x80 \x81"), "Grallix \xE2\x82\xAC \xEF\xBF\xBD");
}

}  // namespace
