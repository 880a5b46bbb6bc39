// Strings: the ANSI case rules, comparisons, null safety, and wsprintf's conversions and
// bounds.
#include <gtest/gtest.h>

#include <cstring>

#include "kernel/ansi.h"
#include "support/case_name.h"
#include "support/test_system.h"
#include "windows.h"

namespace {

TEST(AnsiCase, UpperAndLowerFollowWindows1252) {
    // à..þ and À..Þ pair up except ÷ and ×; š Š, œ Œ, ž Ž, ÿ Ÿ; ß and µ have no other case.
    char text[] = "abz\xE0\xE9\xFE\xF7\xD7\x9A\x9C\x9E\xFF\xDF\xB5 1[";
    // The conversion is done in place and the same pointer returned, so the text must be a
    // writable array.
    EXPECT_EQ(AnsiUpper(text), text);
    // The distance between the cases varies: E0 to C0 is 0x20, 9A to 8A is 0x10, and FF to 9F is
    // 0x60. The space after \xB5 also ends the escape, which would otherwise take in the digit 1.
    EXPECT_STREQ(text, "ABZ\xC0\xC9\xDE\xF7\xD7\x8A\x8C\x8E\x9F\xDF\xB5 1[");
    AnsiLower(text);
    EXPECT_STREQ(text, "abz\xE0\xE9\xFE\xF7\xD7\x9A\x9C\x9E\xFF\xDF\xB5 1[");
    // A character in the low byte of a pointer is converted and given back the same way.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiUpper(reinterpret_cast<LPSTR>(uintptr_t{0xE7}))),
              0xC7u);
    EXPECT_EQ(AnsiUpper(nullptr), nullptr);
}

// Windows-1252 against Unicode, both ways: Latin-1 but for 0x80..0x9F, whose typographic
// characters go to and from their own code points, and whose five unused bytes map to none.
TEST(AnsiCharacters, AreWindows1252BothWays) {
    struct Case {
        BYTE ansi;
        char32_t unicode;
    };
    for (Case c : {Case{'A', U'A'}, Case{0x80, U'\u20AC'}, Case{0x8A, U'\u0160'},
                   Case{0x9F, U'\u0178'}, Case{0xE9, U'\u00E9'}, Case{0xFF, U'\u00FF'}}) {
        // The byte is printed as an int, since a BYTE would come out as a raw character.
        EXPECT_EQ(w16::kernel::AnsiToUnicode(c.ansi), c.unicode) << int(c.ansi);
        EXPECT_EQ(w16::kernel::UnicodeToAnsi(c.unicode), c.ansi) << int(c.ansi);
    }
    for (BYTE unused : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(w16::kernel::AnsiToUnicode(unused), U'\0') << int(unused);
    // U+0085 is a control character in Unicode, while byte 0x85 is the ellipsis in Windows-1252,
    // so passing the value straight through would be wrong.
    EXPECT_EQ(w16::kernel::UnicodeToAnsi(U'\u0085'), std::nullopt);
    EXPECT_EQ(w16::kernel::UnicodeToAnsi(U'\u03A9'), std::nullopt);
}

TEST(AnsiCase, ComparisonsIgnoreOrKeepCase) {
    EXPECT_EQ(lstrcmpi("\xC9t\xC9", "\xE9T\xE9"), 0);
    EXPECT_EQ(lstrcmpi("\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF"), 0);
    // These two differ by 0x20 just as letter pairs do, yet are not a pair.
    EXPECT_NE(lstrcmpi("\xF7", "\xD7"), 0);
    EXPECT_NE(lstrcmpi("\xDF", "SS"), 0);
    EXPECT_LT(lstrcmpi("abc", "ABD"), 0);
    EXPECT_GT(lstrcmpi("abcd", "ABC"), 0);
    // By character code 'a' (0x61) would come after 'B' (0x42), so this fails with a plain byte
    // comparison.
    EXPECT_LT(lstrcmp("a", "B"), 0) << "letters first, as a dictionary";
    EXPECT_LT(lstrcmp("a", "A"), 0) << "then the small letter first";
    EXPECT_EQ(lstrcmp("Same", "Same"), 0);
    // Null sorts before even the empty string, and two nulls are equal.
    EXPECT_LT(lstrcmp(nullptr, ""), 0);
    EXPECT_EQ(lstrcmpi(nullptr, nullptr), 0);
}

TEST(Strings, CopyConcatenateAndLengthAreNullSafe) {
    char buffer[16] = "ab";
    EXPECT_EQ(lstrcat(buffer, "cd"), buffer);
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_EQ(lstrlen(buffer), 4);
    EXPECT_EQ(lstrcpy(buffer, "xyz"), buffer);
    EXPECT_STREQ(buffer, "xyz");
    EXPECT_EQ(lstrlen(nullptr), 0);
    EXPECT_EQ(lstrcpy(nullptr, "x"), nullptr);
    // A null source gives null and leaves the destination alone, which the last check confirms for
    // both calls.
    EXPECT_EQ(lstrcpy(buffer, nullptr), nullptr);
    EXPECT_EQ(lstrcat(buffer, nullptr), nullptr);
    EXPECT_STREQ(buffer, "xyz");
}

struct FormatCase {
    const char* format;
    // Passed as an int whatever the format says, so a row cannot use %s.
    int argument;
    const char* expected;
};

class WsprintfNumbers : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WsprintfNumbers, FormatsAsThe16BitSystem) {
    char buffer[64];
    int length = wsprintf(buffer, GetParam().format, GetParam().argument);
    EXPECT_STREQ(buffer, GetParam().expected);
    EXPECT_EQ(length, static_cast<int>(std::strlen(GetParam().expected)));
}

// Without l only the low 16 bits count: 65535 is 0xFFFF, which %d shows as -1, and 65536 leaves 0.
// With l all 32 bits are used. The sign counts towards the width, so %05d turns -42 into "-0042".
// An unknown conversion such as %q leaves just its letter.
INSTANTIATE_TEST_SUITE_P(
    Table, WsprintfNumbers,
    ::testing::Values(FormatCase{"%u", 0, "0"}, FormatCase{"%u", 65535, "65535"},
                      FormatCase{"%d", 65535, "-1"}, FormatCase{"%u", 65536, "0"},
                      FormatCase{"%i", -32768, "-32768"}, FormatCase{"%ld", 100000, "100000"},
                      FormatCase{"%ld", -2147483647 - 1, "-2147483648"},
                      FormatCase{"%lu", -1, "4294967295"}, FormatCase{"%x", 0xBEEF, "beef"},
                      FormatCase{"%04X", 0xA, "000A"}, FormatCase{"%lX", 0x12345678, "12345678"},
                      FormatCase{"%#x", 255, "0xff"}, FormatCase{"[%5d]", -42, "[  -42]"},
                      FormatCase{"[%-5d]", 42, "[42   ]"}, FormatCase{"[%05d]", -42, "[-0042]"},
                      FormatCase{"[%.3u]", 7, "[007]"}, FormatCase{"[%3c]", 'A', "[  A]"},
                      FormatCase{"100%% %u", 5, "100% 5"}, FormatCase{"%q", 0, "q"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) {
        return w16test::CaseName(std::string(info.param.format) + " gives " + info.param.expected,
                                 info.index);
    });

TEST(Wsprintf, TextsWithWidthAndPrecision) {
    char buffer[64];
    // The cast gives the null argument a string pointer's type; it prints as "(null)".
    wsprintf(buffer, "[%s|%6s|%-6s|%.2s|%s]", "ab", "ab", "ab", "abcdef",
             static_cast<LPCSTR>(nullptr));
    EXPECT_STREQ(buffer, "[ab|    ab|ab    |ab|(null)]");
    WORD wValue = 65535;
    LONG lValue = -5;
    DWORD dwValue = 0xFFFFFFFFu;
    wsprintf(buffer, "%u %ld %lu", wValue, lValue, dwValue);
    EXPECT_STREQ(buffer, "65535 -5 4294967295");
}

TEST(Wsprintf, NeverWritesPastAnArrayOrTheLimit) {
    // The guard directly follows the buffer, so a write past the eighth byte changes one of its
    // '#' marks.
    struct {
        char buffer[8];
        char guard[4];
    } small;
    std::memset(&small, '#', sizeof small);
    // The full text "abcdef-12345" has 12 characters; an array of 8 keeps 7 and the ending zero,
    // and the result counts what was kept.
    EXPECT_EQ(wsprintf(small.buffer, "%s-%u", "abcdef", 12345u), 7);
    EXPECT_STREQ(small.buffer, "abcdef-");
    for (char c : small.guard) EXPECT_EQ(c, '#');

    static char big[1100];
    std::memset(big, '#', sizeof big);
    char* pointer = big;  // a pointer: only the 1024-byte limit applies
    // The padding would reach 2000 characters, but the limit of 1024 bytes includes the zero: 1023
    // characters, the zero at index 1023, and index 1024 untouched.
    EXPECT_EQ(wsprintf(pointer, "%2000s", "x"), 1023);
    EXPECT_EQ(big[1023], '\0');
    EXPECT_EQ(big[1024], '#');
    // Passed as an array of 1100 this time, so the 1024-byte limit still holds when the array is
    // larger.
    EXPECT_EQ(wsprintf(big, "%-9999d|", 1), 1023);
    EXPECT_EQ(big[1024], '#');
}

}  // namespace
