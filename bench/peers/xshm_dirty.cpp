// The raw X peer of the running saver's presentation: a window covering the screen,
// drawn from an X shared-memory image of its size, that on every tick changes one
// 206 x 200 rectangle moving 6 pixels sideways (MovingRect) and puts just that rectangle, sleeping
// in poll between ticks. The request is flushed, not waited for: the next change to the image comes
// a whole tick later.
//
//   peer_xshm_dirty [TICK_MS]     (55 by default, the saver's tick; ends on SIGTERM)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "peers/moving_rect.h"

namespace {

volatile std::sig_atomic_t ended = 0;

long long NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000ll + now.tv_nsec / 1000000;
}

}  // namespace

int main(int argc, char** argv) {
    const long long tick = argc > 1 ? std::strtoll(argv[1], nullptr, 10) : 55;
    std::signal(SIGTERM, [](int) { ended = 1; });
    Display* display = XOpenDisplay(nullptr);
    if (!display || !XShmQueryExtension(display))
        return 1;
    int screen = DefaultScreen(display);
    int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
    MovingRect step;
    if (!step.Place(width, height))
        return 2;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.event_mask = ExposureMask;
    Window window =
        XCreateWindow(display, RootWindow(display, screen), 0, 0, width, height, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
    XShmSegmentInfo segment{};
    XImage* image =
        XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                        ZPixmap, nullptr, &segment, width, height);
    if (!image || image->bits_per_pixel != 32)
        return 1;
    segment.shmid = shmget(IPC_PRIVATE, image->bytes_per_line * height, IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    XShmAttach(display, &segment);
    shmctl(segment.shmid, IPC_RMID, nullptr);
    GC gc = XCreateGC(display, window, 0, nullptr);
    XMapRaised(display, window);
    XShmPutImage(display, window, gc, image, 0, 0, 0, 0, width, height, False);
    XSync(display, False);

    uint32_t colour = 0;
    long long next = NowMs() + tick;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (!ended) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
        long long now = NowMs();
        if (now < next) {
            poll(&connection, 1, static_cast<int>(next - now));
            continue;
        }
        next += tick;
        colour += 0x010203;
        const int cx = MovingRect::kWidth, cy = MovingRect::kHeight;
        for (int y = step.y; y < step.y + cy; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(image->data + y * image->bytes_per_line);
            for (int i = step.x; i < step.x + cx; ++i) row[i] = colour;
        }
        XShmPutImage(display, window, gc, image, step.x, step.y, step.x, step.y, cx, cy, False);
        XFlush(display);
        step.Advance();
    }
    XShmDetach(display, &segment);
    XSync(display, False);
    shmdt(segment.shmaddr);
    image->data = nullptr;  // the segment's memory, which XDestroyImage must not free
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
