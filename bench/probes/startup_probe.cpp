// Start-up and exit of a program that maps a top-level window, seen from the X server:
// the time from starting it to the map of its first top-level window, to its first frame
// (the pixel at that window's centre no longer the desktop's colour, which the probe sets
// before each run), and from SIGTERM to its exit; and the program's peak resident memory
// a second after its first frame. Under a window manager the map and the frame can be far
// apart; without one the saver maps its window at its first frame.
//
//   startup_probe [--map] RUNS COMMAND [ARGUMENT...]
//
// Runs COMMAND RUNS times on $DISPLAY, one at a time, each for a second after its first
// frame, and prints the median and range of each figure. The program must paint its
// window's centre in another colour than the desktop's 0x204080: the saver with "Clear
// Screen First" on (black), a dialog (its face), or the SDL peer (its surface starts black).
// With --map the frame is not waited for, and the second counts from the map: for a saver
// that shows the desktop under its animal.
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
#include <fstream>
#include <string>
#include <vector>

namespace {

double NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Waits up to `timeoutMs` for a child of the root window to be mapped; the window, or 0.
Window WaitForMap(Display* display, double timeoutMs) {
    double end = NowMs() + timeoutMs;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify)
                return event.xmap.window;
        }
        double left = end - NowMs();
        if (left <= 0)
            return 0;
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

// The centre of a child of the root, in the root's coordinates.
XPoint CentreOf(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return XPoint{static_cast<short>(DisplayWidth(display, 0) / 2),
                      static_cast<short>(DisplayHeight(display, 0) / 2)};
    return XPoint{static_cast<short>(attributes.x + attributes.width / 2),
                  static_cast<short>(attributes.y + attributes.height / 2)};
}

// The colour of a pixel of the root as the server shows it.
unsigned long PixelAt(Display* display, XPoint at) {
    int x = at.x, y = at.y;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return kDesktop;
    unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

// Waits up to `timeoutMs` for the point to show something other than the desktop.
bool WaitForFrame(Display* display, XPoint at, double timeoutMs) {
    double end = NowMs() + timeoutMs;
    while (PixelAt(display, at) == kDesktop) {
        if (NowMs() >= end)
            return false;
        usleep(500);
    }
    return true;
}

// A process's peak resident memory so far in MiB, from its VmHWM line; 0 when unknown.
double PeakMemory(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024;
    }
    return 0;
}

void Print(const char* what, std::vector<double> values, const char* unit) {
    std::sort(values.begin(), values.end());
    std::size_t n = values.size();
    double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    std::printf("%s: median %.1f %s [%.1f-%.1f], %zu runs\n", what, median, unit, values.front(),
                values.back(), n);
}

}  // namespace

int main(int argc, char** argv) {
    bool mapOnly = argc > 1 && std::string(argv[1]) == "--map";
    if (mapOnly) {
        --argc;
        ++argv;
    }
    if (argc < 3)
        return 2;
    int runs = std::atoi(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (!display || runs <= 0)
        return 1;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);
    std::vector<double> starts, frames, exits, peaks;
    for (int run = 0; run < runs; ++run) {
        PaintDesktop(display);
        double begin = NowMs();
        pid_t pid = fork();
        if (pid == 0) {
            execvp(argv[2], argv + 2);
            _exit(127);
        }
        Window mapped = WaitForMap(display, 10000);
        double map = NowMs() - begin;
        if (!mapped || (!mapOnly && !WaitForFrame(display, CentreOf(display, mapped), 10000))) {
            std::fprintf(
                stderr, "%s\n",
                mapped ? "the window showed no frame at its centre" : "no window was mapped");
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return 1;
        }
        starts.push_back(map);
        frames.push_back(NowMs() - begin);
        usleep(1000 * 1000);
        peaks.push_back(PeakMemory(pid));
        double end = NowMs();
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        exits.push_back(NowMs() - end);
        XSync(display, True);
    }
    Print("start to the window's map", starts, "ms");
    if (!mapOnly)
        Print("start to the first frame", frames, "ms");
    Print("SIGTERM to exit", exits, "ms");
    Print("peak resident memory", peaks, "MiB");
    XCloseDisplay(display);
    return 0;
}
