// Password scrambling: each XOR step's acceptance, whole passwords worked out by hand for
// the key byte 0xA5, and the properties every scrambled form has.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "shell/password.h"
#include "support/case_name.h"

namespace {

std::string Scrambled(std::string text) {
    ConvertString(text.data());
    return text;
}

struct StepCase {
    BYTE byte;
    WORD value;
    BOOL accepted;
    BYTE after;
};

class TwiddleStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(TwiddleStep, TakesOnlyAcceptableResults) {
    BYTE b = GetParam().byte;
    EXPECT_EQ(TwiddleBits(&b, GetParam().value), GetParam().accepted);
    EXPECT_EQ(b, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TwiddleStep,
    ::testing::Values(StepCase{0x41, 0x01, TRUE, 0x40}, StepCase{0x41, 0x0101, TRUE, 0x40},
                      StepCase{0x41, 0x0141, FALSE, 0x41},  // only the low byte: 0x00
                      StepCase{0x41, 0x7C, FALSE, 0x41},    // '='
                      StepCase{0x41, 0x1A, FALSE, 0x41},    // '['
                      StepCase{0x41, 0x1C, FALSE, 0x41},    // ']'
                      StepCase{0x41, 0x61, FALSE, 0x41},    // space
                      StepCase{0x41, 0x60, TRUE, 0x21}, StepCase{0x41, 0x3F, TRUE, 0x7E},
                      StepCase{0x41, 0x3E, FALSE, 0x41},  // 0x7F
                      StepCase{0x41, 0xC1, FALSE, 0x41},  // 0x80
                      StepCase{0x41, 0xD0, TRUE, 0x91}, StepCase{0x41, 0xD3, TRUE, 0x92},
                      StepCase{0x41, 0xD2, FALSE, 0x41},  // 0x93
                      StepCase{0x41, 0xDE, FALSE, 0x41},  // 0x9F
                      StepCase{0x41, 0xE1, TRUE, 0xA0}, StepCase{0x3D, 0x00, FALSE, 0x3D}),
    [](const ::testing::TestParamInfo<StepCase>& info) {
        char text[32];
        std::snprintf(text, sizeof text, "byte %02X value %04X", info.param.byte, info.param.value);
        return w16test::CaseName(text, info.index);
    });

TEST(Twiddle, Exactly189BytesAreAcceptable) {
    int acceptable = 0;
    for (int t = 0; t < 256; ++t) {
        BYTE b = static_cast<BYTE>(t);
        acceptable += TwiddleBits(&b, 0);
    }
    EXPECT_EQ(acceptable, 189);
}

// Worked by hand. Acceptable: 0x21..0x7E but '=' '[' ']', 0x91, 0x92, 0xA0..0xFF.
//
// "a" -> 'A' 0x41, n = 1, one pass of two steps:
//   0x41 ^ 0x01 = 0x40 ok; 0x40 ^ 0xA5 = 0xE5 ok                            -> E5
//
// "ab" -> "AB" 41 42, n = 2.
//   pass 1, i=0: 41^02 = 43 ok; 43^A5 = E6 ok                                -> E6 42
//           i=1: 42^02 = 40 ok; 40^01 = 41 ok; 41^E6 (byte 0) = A7 ok        -> E6 A7
//   pass 2, i=1: A7^02 = A5 ok; A5^A5 = 00 rejected, stays A5                -> E6 A5
//           i=0: E6^02 = E4 ok; E4^00 = E4 (the step with 0); E4^A5 = 41 ok  -> 41 A5
//
// "pw1" -> "PW1" 50 57 31, n = 3.
//   pass 1, i=0: 50^03 = 53 ok; 53^A5 = F6 ok                                -> F6 57 31
//           i=1: 57^03 = 54; 54^01 = 55; 55^F6 = A3, all ok                  -> F6 A3 31
//           i=2: 31^03 = 32; 32^02 = 30; 30^A3 = 93 rejected, stays 30       -> F6 A3 30
//   pass 2, i=2: 30^03 = 33 ok; 33^A5 = 96 rejected, stays 33                -> F6 A3 33
//           i=1: A3^03 = A0 ok; A0^01 = A1 ok; A1^33 = 92 ok                 -> F6 92 33
//           i=0: F6^03 = F5 ok; F5^00 = F5; F5^92 = 67 ok                    -> 67 92 33
//
// "<" 3C, n = 1: 3C^01 = 3D '=' rejected; 3C^A5 = 99 rejected: stays as typed  -> 3C
// "\x85" (an ellipsis), n = 1: 85^01 = 84 rejected; 85^A5 = 20 space rejected -> 85,
//   an unacceptable byte kept because every step at it was rejected.
// "\xE0" (a grave) -> C0, n = 1: C0^01 = C1 ok; C1^A5 = 64 'd' ok              -> 64
struct WholeCase {
    const char* typed;
    const char* scrambled;
};

class WholePassword : public ::testing::TestWithParam<WholeCase> {};

TEST_P(WholePassword, ScramblesAsWorkedByHand) {
    EXPECT_EQ(Scrambled(GetParam().typed), GetParam().scrambled);
}

INSTANTIATE_TEST_SUITE_P(Table, WholePassword,
                         ::testing::Values(WholeCase{"", ""}, WholeCase{"a", "\xE5"},
                                           WholeCase{"A", "\xE5"}, WholeCase{"ab", "A\xA5"},
                                           WholeCase{"pw1",
                                                     "g\x92"
                                                     "3"},
                                           WholeCase{"PW1",
                                                     "g\x92"
                                                     "3"},
                                           WholeCase{"<", "<"}, WholeCase{"\x85", "\x85"},
                                           WholeCase{"\xE0", "d"}, WholeCase{"\xC0", "d"}),
                         w16test::NameFrom<&WholeCase::typed>());

TEST(Scrambling, EveryFormKeepsLengthHasNoZeroAndIgnoresCase) {
    std::mt19937 random(99);
    for (int round = 0; round < 2000; ++round) {
        std::string typed(1 + random() % 20, ' ');
        for (char& c : typed) c = static_cast<char>(1 + random() % 255);
        std::string upper = typed;
        AnsiUpper(upper.data());
        std::string lower = typed;
        AnsiLower(lower.data());
        std::string form = Scrambled(typed);
        ASSERT_EQ(form.size(), typed.size());
        ASSERT_EQ(form.find('\0'), std::string::npos);
        ASSERT_EQ(Scrambled(lower), form) << "case of the typed text must not matter";
        ASSERT_EQ(Scrambled(typed), form) << "the same text always gives the same form";
        for (std::size_t i = 0; i < form.size(); ++i) {
            BYTE b = static_cast<BYTE>(form[i]);
            // Each byte is an accepted step's result, or the upper-cased typed byte.
            ASSERT_TRUE(TwiddleBits(&b, 0) || form[i] == upper[i]) << round << " at " << i;
        }
    }
}

}  // namespace
