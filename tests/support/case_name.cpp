// Readable names for the cases of parameterised tests.
#include "case_name.h"

#include <cctype>

namespace w16test {

// Builds a test name in one pass: each run of letters and digits becomes a word with its first
// character raised, and the index is added after the length limit so it is never cut off.
std::string CaseName(std::string_view text, std::size_t index) {
    constexpr std::size_t kLongest = 40;
    std::string name;
    bool wordStarts = true;
    for (char c : text) {
        // A plain char may be negative, which isalnum and toupper do not accept.
        unsigned char u = static_cast<unsigned char>(c);
        if (!std::isalnum(u)) {
            wordStarts = true;
            continue;
        }
        if (name.size() == kLongest)
            break;
        name += wordStarts ? static_cast<char>(std::toupper(u)) : c;
        wordStarts = false;
    }
    if (name.empty())
        name = "Case";
    return name + "_" + std::to_string(index);
}

}  // namespace w16test
