// The process's X error handler and the traps it hands errors to.
#include "display/x11/x11_errors.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

namespace w16::display {
namespace {

// The innermost trap open on this thread: Xlib calls the handler on the thread whose
// round trip read the error.
thread_local X11ErrorTrap* openTrap = nullptr;

}  // namespace

struct X11ErrorHandler {
    static int Handle(Display* display, XErrorEvent* event) {
        for (X11ErrorTrap* trap = openTrap; trap; trap = trap->outer_) {
            if (trap->display_ == display) {
                trap->error_ = event->error_code;
                return 0;
            }
        }
        static std::atomic<bool> reported{false};
        if (event->error_code == BadWindow || event->error_code == BadDrawable ||
            reported.exchange(true))
            return 0;
        char text[128];
        XGetErrorText(display, event->error_code, text, sizeof text);
        std::fprintf(stderr, "w16: X error ignored: %s (request %d)\n", text, event->request_code);
        return 0;
    }
};

void IgnoreX11Errors() {
    XSetErrorHandler(X11ErrorHandler::Handle);
}

X11ErrorTrap::X11ErrorTrap(void* display) : display_(display), outer_(openTrap) {
    IgnoreX11Errors();
    // Errors of earlier requests are not this trap's.
    XSync(static_cast<Display*>(display_), False);
    openTrap = this;
}

X11ErrorTrap::~X11ErrorTrap() {
    openTrap = outer_;
}

bool X11ErrorTrap::Failed() {
    XSync(static_cast<Display*>(display_), False);
    bool failed = error_ != 0;
    error_ = 0;
    return failed;
}

}  // namespace w16::display
