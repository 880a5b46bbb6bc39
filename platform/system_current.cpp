// The current platform context: the one System that the Windows API functions reach.
//
// Kept apart from the making of the System, which knows every subsystem, so that reaching
// the context makes no file depend on all of the platform.
#include "system.h"

#include <cstdio>
#include <cstdlib>

namespace w16 {
namespace {

System* current = nullptr;

}  // namespace

void System::MakeCurrent(System* system) {
    if (system && current) {
        std::fprintf(stderr, "w16: a second platform context was made while one exists\n");
        std::abort();
    }
    current = system;
}

System& System::Current() {
    if (!current) {
        std::fprintf(stderr, "w16: a Windows function was called with no platform context\n");
        std::abort();
    }
    return *current;
}

}  // namespace w16
