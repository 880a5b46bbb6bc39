// A lost X display ends the run with one line of its own and the status of an end from
// outside.
#include "display/x11/lost_display.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "display/driver.h"
#include "kernel/host_file.h"

namespace w16::display {
namespace {

// Runs on whichever thread's connection broke first; one from another thread meanwhile
// waits in the end for good. The program's thread cannot be unwound from inside Xlib, which
// holds the connection's lock here, so the process ends from where it stands.
int OnLostDisplay(::Display* display) {
    static std::atomic_flag said;
    if (!said.test_and_set()) {
        std::fprintf(stderr, "w16: the connection to the X display '%s' was lost; the run ends\n",
                     DisplayString(display));
    }
    kernel::StopFileWrites();
    std::fflush(stderr);
    _exit(Driver::kDisplayLostStatus);
}

}  // namespace

void EndRunOnLostX11Display() {
    XSetIOErrorHandler(OnLostDisplay);
}

}  // namespace w16::display
