// Start-up and exit of a program that maps a top-level window, seen from the X server:
// the time from starting it to the map of its first top-level window, to its first frame
// (the pixel at the screen's centre no longer the desktop's colour, which the probe sets
// before each run), and from SIGTERM to its exit. Under a window manager the map and the
// frame can be far apart; without one the saver maps its window at its first frame.
//
//   startup_probe RUNS COMMAND [ARGUMENT...]
//
// Runs COMMAND RUNS times on $DISPLAY, one at a time, each for a second after its first
// frame, and prints the median and range of the three times in milliseconds. The
// program must paint the centre in another colour than the desktop's 0x204080: the saver
// with "Clear Screen First" on (black), or the SDL peer (its surface starts black).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

double NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Waits up to `timeoutMs` for a child of the root window to be mapped.
bool WaitForMap(Display* display, double timeoutMs) {
    double end = NowMs() + timeoutMs;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify)
                return true;
        }
        double left = end - NowMs();
        if (left <= 0)
            return false;
        poll(&connection, 1, static_cast<int>(left) + 1);
    }
}

constexpr unsigned long kDesktop = 0x204080;

// Paints the root in the desktop colour that a first frame is told from.
void PaintDesktop(Display* display) {
    Window root = DefaultRootWindow(display);
    XSetWindowBackground(display, root, kDesktop);
    XClearWindow(display, root);
    XSync(display, False);
}

// The colour of the screen's centre as the server shows it.
unsigned long CentrePixel(Display* display) {
    int x = DisplayWidth(display, 0) / 2, y = DisplayHeight(display, 0) / 2;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return kDesktop;
    unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

// Waits up to `timeoutMs` for the centre to show something other than the desktop.
bool WaitForFrame(Display* display, double timeoutMs) {
    double end = NowMs() + timeoutMs;
    while (CentrePixel(display) == kDesktop) {
        if (NowMs() >= end)
            return false;
        usleep(500);
    }
    return true;
}

void Print(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::size_t n = times.size();
    double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    std::printf("%s: median %.1f ms [%.1f-%.1f], %zu runs\n", what, median, times.front(),
                times.back(), n);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    int runs = std::atoi(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (!display || runs <= 0)
        return 1;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);
    std::vector<double> starts, frames, exits;
    for (int run = 0; run < runs; ++run) {
        PaintDesktop(display);
        double begin = NowMs();
        pid_t pid = fork();
        if (pid == 0) {
            execvp(argv[2], argv + 2);
            _exit(127);
        }
        bool mapped = WaitForMap(display, 10000);
        double map = NowMs() - begin;
        if (!mapped || !WaitForFrame(display, 10000)) {
            std::fprintf(stderr, "%s\n",
                         mapped ? "the window showed no frame at the screen's centre"
                                : "no window was mapped");
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return 1;
        }
        starts.push_back(map);
        frames.push_back(NowMs() - begin);
        usleep(1000 * 1000);
        double end = NowMs();
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        exits.push_back(NowMs() - end);
        XSync(display, True);
    }
    Print("start to the window's map", starts);
    Print("start to the first frame", frames);
    Print("SIGTERM to exit", exits);
    XCloseDisplay(display);
    return 0;
}
