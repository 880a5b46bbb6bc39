// The libFuzzer side of a target: a broken property aborts with its reason, and libFuzzer
// keeps the input that broke it.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_target.h"

namespace w16fuzz {

void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz property broken: %s\n", what.c_str());
    std::abort();
}

}  // namespace w16fuzz
