// Readable names for the cases of parameterised tests, so that ctest's list and a failure
// say which case ran rather than an index or a dump of its bytes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace w16test {

// The letters and digits of `text` as words in camel case ("key shift+tab" gives
// "KeyShiftTab"), at most 40 characters, then "_" and the case's index so that texts of
// the same words stay apart; "Case" stands in for a text without any.
std::string CaseName(std::string_view text, std::size_t index);

// A name generator for INSTANTIATE_TEST_SUITE_P: the case named after one of its text
// fields, as CaseName does. A null text names the case "None".
template <auto Field>
struct NameFrom {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        const char* text = info.param.*Field;
        return CaseName(text ? text : "None", info.index);
    }
};

}  // namespace w16test
