// Sleeping on SDL's X11 connection until it has input, a deadline, or a wake.
#include "display/x11/x11_wait.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>

namespace w16::display {

bool X11EventsPending(void* display) {
    return XPending(static_cast<Display*>(display)) > 0;
}

bool SleepOnX11(void* display, int wakeFd, int timeoutMs, bool flush) {
    auto* x = static_cast<Display*>(display);
    // Xlib's flush also reads what the server sent, two reads that find nothing a tick.
    if (flush)
        XFlush(x);
    pollfd fds[2] = {{ConnectionNumber(x), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    int ready = poll(fds, 2, timeoutMs);
    if (ready > 0 && fds[1].revents) {
        uint64_t count;
        (void)!read(wakeFd, &count, sizeof count);
    }
    return ready != 0;
}

}  // namespace w16::display
