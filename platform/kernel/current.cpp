// What stops the process when a subsystem's current state is misused (kernel/current.h).
#include "kernel/current.h"

#include <cstdio>
#include <cstdlib>

namespace w16 {

void NoCurrentState() {
    std::fprintf(stderr, "w16: a Windows function was called with no platform context\n");
    std::abort();
}

void SecondCurrentState(const char* what) {
    std::fprintf(stderr, "w16: a second %s was made while one exists\n", what);
    std::abort();
}

}  // namespace w16
