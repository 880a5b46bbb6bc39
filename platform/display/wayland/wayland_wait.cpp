// The Wayland driver's wait for input and the connection's traffic: one poll on the
// connection, the wake-up and the deadline; the commits that a configure or a release lets
// through; round trips; and the connection's loss.
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

#include "display/wayland/wayland_driver_class.h"

namespace w16::display {

void WaylandDriver::CommitAll() {
    const Screen* screen = screen_;
    if (!screen)
        return;
    for (auto& output : outputs_) {
        if (output->surface)
            output->surface->Commit(*screen);
    }
    for (auto& [id, shown] : toplevels_) shown->Commit(*screen);
}

std::optional<InputEvent> WaylandDriver::Wait(std::optional<uint64_t> deadline) {
    for (;;) {
        if (terminateRequested())
            return InputEvent{.kind = InputKind::Terminate};
        if (lost_ || refused_)
            return std::nullopt;
        if (wl_display_dispatch_pending(display_) < 0) {
            Lose();
            continue;
        }
        // A configure or a buffer's release may let a surface show what waits.
        CommitAll();
        if (!pending_.empty()) {
            InputEvent event = std::move(pending_.front());
            pending_.pop_front();
            return event;
        }
        uint64_t now = clock_.Millis();
        std::optional<uint64_t> wake = deadline;
        for (auto& seat : seats_) {
            if (auto repeat = seat->keys.Repeat(now))
                return repeat;
            if (auto due = seat->keys.RepeatDue())
                wake = std::min(wake.value_or(UINT64_MAX), *due);
        }
        if (deadline && now >= *deadline)
            return std::nullopt;
        Sleep(wake);
    }
}

void WaylandDriver::Sleep(std::optional<uint64_t> until) {
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) {
            Lose();
            return;
        }
    }
    bool sent = wl_display_flush(display_) >= 0 || errno == EAGAIN;
    uint64_t now = clock_.Millis();
    int timeout = -1;
    if (until)
        timeout = *until <= now ? 0 : static_cast<int>(std::min<uint64_t>(*until - now, 1u << 30));
    pollfd fds[] = {{wl_display_get_fd(display_), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    int ready = sent ? poll(fds, 2, timeout) : -1;
    if (ready > 0 && (fds[0].revents & POLLIN)) {
        if (wl_display_read_events(display_) < 0)
            Lose();
    } else {
        wl_display_cancel_read(display_);
        if (!sent || (ready > 0 && (fds[0].revents & (POLLERR | POLLHUP))))
            Lose();
    }
    if (ready > 0 && (fds[1].revents & POLLIN)) {
        uint64_t count = 0;
        (void)!read(wakeFd_, &count, sizeof count);
    }
}

// The compositor went away (or broke the connection): the run ends at once, as it does when
// the X server goes.
void WaylandDriver::Lose() {
    if (lost_)
        return;
    lost_ = true;
    std::fprintf(stderr, "w16: the connection to the Wayland compositor was lost\n");
}

void WaylandDriver::RequestTerminate() {
    Driver::RequestTerminate();
    uint64_t one = 1;
    (void)!write(wakeFd_, &one, sizeof one);
}

void WaylandDriver::Roundtrip() {
    if (!lost_ && wl_display_roundtrip(display_) < 0)
        Lose();
}

}  // namespace w16::display
