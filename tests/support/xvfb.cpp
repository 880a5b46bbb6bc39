// Starting and stopping an Xvfb server for a test; looking at it and poking it.
#include "xvfb.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace w16test {
namespace {

// Ends a child and waits for it. An X server notes a SIGTERM in a flag that it looks at
// before it sleeps: one that lands between the look and the sleep is seen only at its next
// wake-up, which on an idle server is minutes away. So the signal is sent again until it
// ends, each one waking it; one that still lives after 10 s is killed.
void EndChild(pid_t pid) {
    // Up to 100 signals, each followed by 100 looks 1 ms apart, make the 10 s (100 x 100 x 1 ms,
    // plus what the sleeps overrun).
    for (int tries = 0; tries < 100; ++tries) {
        kill(pid, SIGTERM);
        for (int wait = 0; wait < 100; ++wait) {
            // With WNOHANG, 0 means the child still runs. Its pid means it has now been reaped,
            // and -1 that there is nothing to wait for, so both end the loop.
            if (waitpid(pid, nullptr, WNOHANG) != 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // SIGKILL cannot be caught or ignored, so the wait after it may block; it also reaps the
    // child, leaving no zombie.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace

// Forks and execs argv with the write end of a pipe passed through -displayfd, then blocks until
// the server reports its display number or closes the pipe. display_ is set only after a complete
// line, while pid_ is set as soon as the fork succeeds, so a server that failed to come up is
// still reaped by Stop.
void XServer::Start(const std::vector<std::string>& argv, const std::string& host) {
    int fds[2];
    if (pipe(fds) != 0)
        return;
    pid_ = fork();
    if (pid_ == 0) {
        // The server goes with the test, however the test ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        // Set after the fork, so only the nested server sees this DISPLAY; the test's own
        // environment stays as it was.
        if (!host.empty())
            setenv("DISPLAY", host.c_str(), 1);
        // What a server says of itself (Xephyr, of each display number it tries) is noise.
        std::freopen("/dev/null", "w", stderr);
        // Both this string and argv must live until execvp, because args holds bare pointers into
        // them. The descriptor survives the exec since pipe() does not mark it close-on-exec.
        std::string fd = std::to_string(fds[1]);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(const_cast<char*>("-displayfd"));
        args.push_back(fd.data());
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and the closing pipe ends the parent's read.
        _exit(127);
    }
    // The parent has to drop its own write end: while it is open, read would wait forever for a
    // server that died without writing.
    close(fds[1]);
    // The server writes the display number it took, then a new line, once it accepts
    // clients; the pipe stays open until both are read, or it fails on the second write.
    std::string number;
    // Keeps the last byte read, which tells a whole line from a pipe that closed early: "99" and a
    // new line give display ":99", but "9" followed by end of file leaves display_ alone.
    char c = 0;
    while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (c == '\n' && !number.empty())
        display_ = ":" + number;
}

// Resetting pid_ makes a second call do nothing, which matters because a destructor may call this
// after an earlier Stop, and because a reaped pid may be reused by another process.
void XServer::Stop() {
    if (pid_ > 0)
        EndChild(pid_);
    pid_ = -1;
}

XServer::~XServer() {
    Stop();
}

Xvfb::Xvfb(const std::string& screen, const std::vector<std::string>& options) {
    // With -noreset the server keeps its state when its last client disconnects, so a test may
    // connect, leave and connect again. The caller's options come after these.
    std::vector<std::string> argv{"Xvfb", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    argv.insert(argv.end(), options.begin(), options.end());
    Start(argv);
}

// Runs Xephyr as a client of the Xvfb in host_, so the host must be up first; if it is not, no
// second server is started. The two -screen arguments have the same shape, and +xinerama joins
// them into one logical screen with two monitors.
TwoMonitors::TwoMonitors(const std::string& monitor) : host_("3840x1200x24") {
    if (host_.running()) {
        Start({"Xephyr", "-screen", monitor, "-screen", monitor, "+xinerama", "-nolisten", "tcp",
               "-noreset"},
              host_.display());
    }
}

TwoMonitors::~TwoMonitors() {
    // Ends Xephyr while its host display still exists: host_ is a member, destroyed only after
    // this body has run.
    Stop();
}

// Returns right after the fork, without waiting for the program to be ready or even to have been
// found; a failed exec shows only as exit status 127.
Child::Child(const std::vector<std::string>& argv) {
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
}

Child::~Child() {
    if (pid_ > 0)
        EndChild(pid_);
}

namespace {

::Display* X(void* display) {
    return static_cast<::Display*>(display);
}

}  // namespace

// Connects to the display named by DISPLAY at this moment. The pointer is null when that fails,
// which the destructor allows for; the methods that call Xlib need an open connection.
XClient::XClient() : display_(XOpenDisplay(nullptr)) {}

XClient::~XClient() {
    if (display_)
        XCloseDisplay(X(display_));
}

// Searches at least once, even with a zero limit, then about every 100 ms until a window is found
// or the time is up. Returns the first id that xdotool prints, or 0. The search uses xdotool's own
// connection, not display_.
unsigned long XClient::FindWindow(const std::string& title, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The title stands between single quotes in a shell command and xdotool reads it as a
        // regular expression, so it must hold no single quote, and characters such as '.' or '('
        // keep their pattern meaning.
        std::string command = "xdotool search --onlyvisible --name '" + title + "' 2>/dev/null";
        unsigned long id = 0;
        if (std::FILE* out = popen(command.c_str(), "r")) {
            if (std::fscanf(out, "%lu", &id) != 1)
                id = 0;
            pclose(out);
        }
        if (id || std::chrono::steady_clock::now() >= end)
            return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

std::vector<unsigned long> XClient::WindowsOfClass(const std::string& name) {
    std::vector<unsigned long> windows;
    // The anchors ask for the whole name: "term" does not match "xterm". This is a single search
    // without waiting, so a window not yet shown is missing from the result.
    std::string command = "xdotool search --onlyvisible --classname '^" + name + "$' 2>/dev/null";
    if (std::FILE* out = popen(command.c_str(), "r")) {
        unsigned long id = 0;
        while (std::fscanf(out, "%lu", &id) == 1) windows.push_back(id);
        pclose(out);
    }
    return windows;
}

XClient::Placement XClient::PlacementOf(unsigned long window) {
    Placement p;
    Display* d = X(display_);
    XWindowAttributes attributes{};
    Window child = 0;
    if (XGetWindowAttributes(d, window, &attributes)) {
        // The x and y in the attributes are relative to the parent, which is the frame once a
        // window manager has reparented the window; translating the window's own (0, 0) gives its
        // place on the root.
        XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &p.x, &p.y, &child);
        p.width = attributes.width;
        p.height = attributes.height;
    }
    Window owner = 0;
    // A hint that names the root window points at no particular owner, so transientFor keeps its
    // default then.
    if (XGetTransientForHint(d, window, &owner) && owner != DefaultRootWindow(d))
        p.transientFor = owner;
    return p;
}

unsigned long XClient::ActiveWindow() {
    Display* d = X(display_);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long active = 0;
    if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_ACTIVE_WINDOW", False), 0,
                           1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && count == 1) {
        // Xlib hands back format 32 items as longs, 8 bytes each on 64-bit Linux, so reading a
        // uint32_t array here would be wrong for longer properties. Without the property the
        // result stays 0.
        active = *reinterpret_cast<unsigned long*>(data);
    }
    if (data)
        XFree(data);
    return active;
}

// Asks the window's program to close it, as a window manager's close button does; the program may
// refuse or ask its user first. DestroyWindow removes the window without asking.
void XClient::SendCloseRequest(unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(X(display_), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] =
        static_cast<long>(XInternAtom(X(display_), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected.
    XSendEvent(X(display_), window, False, NoEventMask, &event);
    XSync(X(display_), False);
}

void XClient::DestroyWindow(unsigned long window) {
    XDestroyWindow(X(display_), window);
    XSync(X(display_), False);
}

void XClient::PaintDesktop(uint32_t colour) {
    Window root = DefaultRootWindow(X(display_));
    XSetWindowBackground(X(display_), root, colour);
    // A new background does not repaint what is already shown; clearing the window does.
    XClearWindow(X(display_), root);
    XSync(X(display_), False);
}

// Reads the root window with the windows visible on it into rows from the top, pixel (x, y) at y *
// width + x: on a screen 1280 wide, (5, 2) is at 2565. The top byte is masked off, leaving
// 0x00RRGGBB on the usual 24-bit visual. If the image cannot be had, the picture comes back as
// constructed.
w16::display::Picture XClient::Screenshot() {
    w16::display::Picture picture;
    int width = DisplayWidth(X(display_), 0), height = DisplayHeight(X(display_), 0);
    XImage* image = XGetImage(X(display_), DefaultRootWindow(X(display_)), 0, 0, width, height,
                              AllPlanes, ZPixmap);
    if (!image)
        return picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.pixels[static_cast<std::size_t>(y) * width + x] =
                XGetPixel(image, x, y) & 0xFFFFFF;
    }
    XDestroyImage(image);
    return picture;
}

uint32_t XClient::Pixel(int x, int y) {
    XImage* image =
        XGetImage(X(display_), DefaultRootWindow(X(display_)), x, y, 1, 1, AllPlanes, ZPixmap);
    // No real pixel can equal this value, since those are masked to 24 bits.
    if (!image)
        return 0xFFFFFFFF;
    uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

// Finds out by grabbing: the server refuses while another client holds the keyboard. A grab held
// by this same connection does not count as taken, and the ungrab below would end it, so do not
// call this between HoldKeyboard and ReleaseKeyboard.
bool XClient::KeyboardFree() {
    Window root = DefaultRootWindow(X(display_));
    int result = XGrabKeyboard(X(display_), root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (result == GrabSuccess)
        XUngrabKeyboard(X(display_), CurrentTime);
    XSync(X(display_), False);
    return result == GrabSuccess;
}

// Puts a keysym on the key that now carries `current`, or, if `current` is empty, on a key with no
// keysyms at all. The change holds for the whole server, not just this client. Returns false for
// an unknown keysym name or when no key fits.
bool XClient::PutOnKey(const std::string& current, const std::string& keysym) {
    Display* d = X(display_);
    KeySym sym = XStringToKeysym(keysym.c_str());
    if (sym == NoSymbol)
        return false;
    int code = 0;
    if (!current.empty()) {
        KeySym old = XStringToKeysym(current.c_str());
        // XKeysymToKeycode gives 0 when no key has the keysym. X keycodes start at 8, so 0 can
        // stand for "none found".
        code = old == NoSymbol ? 0 : XKeysymToKeycode(d, old);
    } else {
        int first = 0, last = 0, perCode = 0;
        XDisplayKeycodes(d, &first, &last);
        KeySym* map = XGetKeyboardMapping(d, first, last - first + 1, &perCode);
        // Goes down from the highest keycode and stops at the first whose row is all NoSymbol.
        // Rows have perCode entries: with first 8 and perCode 7, keycode 10 starts at entry 14.
        for (int c = last; map && c >= first && !code; --c) {
            KeySym* row = map + (c - first) * perCode;
            if (std::all_of(row, row + perCode, [](KeySym k) { return k == NoSymbol; }))
                code = c;
        }
        if (map)
            XFree(map);
    }
    if (!code)
        return false;
    // The same keysym for the plain and the shifted level, so Shift makes no difference.
    KeySym both[2] = {sym, sym};
    XChangeKeyboardMapping(d, code, 2, both, 1);
    XSync(d, False);
    return true;
}

unsigned long XClient::CreateWindow(int x, int y, int width, int height, uint32_t colour,
                                    bool argb) {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = colour;
    // Override-redirect keeps a window manager from placing, framing or holding back the window,
    // so it appears exactly where asked.
    attributes.override_redirect = True;
    unsigned long mask = CWBackPixel | CWOverrideRedirect;
    int depth = CopyFromParent;
    Visual* visual = CopyFromParent;
    XVisualInfo info{};
    Window root = DefaultRootWindow(X(display_));
    // If the screen has no 32-bit TrueColor visual, an ordinary window is made instead, with no
    // sign of it to the caller.
    if (argb && XMatchVisualInfo(X(display_), 0, 32, TrueColor, &info)) {
        depth = 32;
        visual = info.visual;
        // Full alpha makes the window opaque: 0x112233 becomes 0xFF112233.
        attributes.background_pixel = 0xFF000000u | colour;
        // A window whose depth differs from its parent's needs its own border pixel and colormap;
        // the defaults come from the parent and the server would answer BadMatch.
        attributes.border_pixel = 0;
        attributes.colormap = XCreateColormap(X(display_), root, visual, AllocNone);
        mask |= CWBorderPixel | CWColormap;
    }
    Window window = XCreateWindow(X(display_), root, x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 0, depth, InputOutput, visual,
                                  mask, &attributes);
    XMapRaised(X(display_), window);
    XSync(X(display_), False);
    return window;
}

void XClient::ResizeWindow(unsigned long window, int width, int height) {
    XResizeWindow(X(display_), window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(X(display_), False);
}

// Unlike Pixel, this reads the window itself and keeps the top byte, so the alpha of a 32-bit
// window can be checked. A failed read gives 0, the same as a pixel of value 0.
uint32_t XClient::WindowPixel(unsigned long window, int x, int y) {
    XImage* image = XGetImage(X(display_), window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return pixel;
}

// Lists the root's viewable children in stacking order, lowest first. Under a reparenting window
// manager these are the frames, not the programs' own windows.
std::vector<unsigned long> XClient::ShownTopLevels() {
    std::vector<unsigned long> shown;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(X(display_), DefaultRootWindow(X(display_)), &root, &parent, &children, &count))
        return shown;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(X(display_), children[i], &attributes) &&
            attributes.map_state == IsViewable)
            shown.push_back(children[i]);
    }
    if (children)
        XFree(children);
    return shown;
}

bool XClient::PointerFree() {
    Window root = DefaultRootWindow(X(display_));
    int result = XGrabPointer(X(display_), root, False, ButtonPressMask, GrabModeAsync,
                              GrabModeAsync, 0, 0, CurrentTime);
    if (result == GrabSuccess)
        XUngrabPointer(X(display_), CurrentTime);
    XSync(X(display_), False);
    return result == GrabSuccess;
}

// Each round gives `window` the focus, then tries a grab up to 50 times about 1 ms apart. On
// success the grab is let go at once, so the caller is left with the focus moved but no grab. The
// limit is checked between rounds only: a call may overrun it by a round, and a zero limit tries
// nothing.
bool XClient::StealKeyboard(unsigned long window, std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        XSetInputFocus(X(display_), window, RevertToParent, CurrentTime);
        XSync(X(display_), False);
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (HoldKeyboard()) {
                ReleaseKeyboard();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return false;
}

// The grab lasts until ReleaseKeyboard or the end of this connection. Meanwhile key events go to
// this client and not to the focused window.
bool XClient::HoldKeyboard() {
    Window root = DefaultRootWindow(X(display_));
    int result = XGrabKeyboard(X(display_), root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XSync(X(display_), False);
    return result == GrabSuccess;
}

void XClient::ReleaseKeyboard() {
    XUngrabKeyboard(X(display_), CurrentTime);
    XSync(X(display_), False);
}

namespace {

bool HasProperty(Display* display, Window window, Atom property, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, property, 0, 1, False, type, &actual, &format, &count,
                       &left, &data);
    if (data)
        XFree(data);
    // A missing property and one of another type both give a count of 0. One unit is enough to
    // read, as only presence matters.
    return count > 0;
}

}  // namespace

// A window manager announces itself before its start is over, and what reaches it meanwhile
// may wait unread until the next event comes (openbox keeps what it read during its start
// in a queue of its own, which its main loop looks at only when the connection has more):
// a program's first map among it would never be answered. So it is asked, over and over,
// for the frame extents of a probe window of this client's and to map it, which it
// answers only from its main loop; each request is also the next event that frees what
// waits.
bool XClient::WindowManagerRuns(std::chrono::milliseconds limit) {
    Display* d = X(display_);
    Window root = DefaultRootWindow(d);
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Atom request = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
    Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
    // Not override-redirect, so that a window manager gets the request to map it.
    Window probe = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
    auto end = std::chrono::steady_clock::now() + limit;
    // The clock's epoch lies far enough back that the first request is due at once; later ones are
    // at least 200 ms apart, while the answer is looked for about every 20 ms.
    std::chrono::steady_clock::time_point asked{};  // never yet
    bool answered = false;
    for (;;) {
        // Openbox answers the request; a manager that knows no such request (fluxbox)
        // shows it has handled events by mapping the probe it was asked to map.
        XWindowAttributes attributes{};
        answered =
            HasProperty(d, probe, extents, XA_CARDINAL) ||
            (XGetWindowAttributes(d, probe, &attributes) && attributes.map_state == IsViewable);
        auto now = std::chrono::steady_clock::now();
        if (answered || now >= end)
            break;
        // Waits for the manager's mark on the root before mapping: with no manager the server
        // would map the probe itself, and that would pass for an answer.
        if (now - asked >= std::chrono::milliseconds(200) &&
            HasProperty(d, root, check, XA_WINDOW)) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = probe;
            event.xclient.message_type = request;
            event.xclient.format = 32;
            // Sent to the root with the substructure masks, the event reaches the client that
            // redirects the root's children, which is the window manager.
            XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
            XMapWindow(d, probe);
            XSync(d, False);
            asked = now;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XDestroyWindow(d, probe);
    XSync(d, False);
    return answered;
}

bool XClient::Viewable(unsigned long window) {
    XWindowAttributes attributes;
    // IsViewable requires every ancestor to be mapped too, so a mapped window inside an unmapped
    // frame gives false.
    return XGetWindowAttributes(X(display_), window, &attributes) &&
           attributes.map_state == IsViewable;
}

bool XClient::Iconic(unsigned long window) {
    Atom state = XInternAtom(X(display_), "WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(X(display_), window, state, 0, 2, False, state, &type, &format, &count,
                       &left, &data);
    bool iconic =
        data && format == 32 && count >= 1 && reinterpret_cast<const long*>(data)[0] == IconicState;
    if (data)
        XFree(data);
    return iconic;
}

}  // namespace w16test
