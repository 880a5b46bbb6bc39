// Start-up and exit of a program that maps a top-level window, seen from the X server:
// the time from starting it to the map of its first top-level window (the saver maps its
// window at its first presentation, which draws it), and from SIGTERM to its exit.
//
//   startup_probe RUNS COMMAND [ARGUMENT...]
//
// Runs COMMAND RUNS times on $DISPLAY, one at a time, each for a second after its window
// maps, and prints the median and range of both times in milliseconds.
#include <X11/Xlib.h>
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
    std::vector<double> starts, exits;
    for (int run = 0; run < runs; ++run) {
        double begin = NowMs();
        pid_t pid = fork();
        if (pid == 0) {
            execvp(argv[2], argv + 2);
            _exit(127);
        }
        if (!WaitForMap(display, 10000)) {
            std::fprintf(stderr, "no window was mapped\n");
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return 1;
        }
        starts.push_back(NowMs() - begin);
        usleep(1000 * 1000);
        double end = NowMs();
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        exits.push_back(NowMs() - end);
        XSync(display, True);
    }
    Print("start to the window's map", starts);
    Print("SIGTERM to exit", exits);
    XCloseDisplay(display);
    return 0;
}
