// Copying the X11 root window, reading the desktop's resources, and surviving what the window
// system does from outside.
#include "display/x11/x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "display/keys.h"
#include "display/x11/x11_errors.h"
#include "display/x11/x11_pixels.h"

namespace w16::display {
namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a display that failed to open never
// reaches XCloseDisplay.
struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

}  // namespace

std::optional<Picture> CopyX11Desktop(int x, int y, int width, int height) {
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display || width <= 0 || height <= 0)
        return std::nullopt;
    // Under a Wayland session the X server is XWayland, whose root window is not the
    // desktop the user sees (it reads back black): no copy there.
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(display.get(), "XWAYLAND", &opcode, &event, &error))
        return std::nullopt;
    return ReadX11Pixels(display.get(), DefaultRootWindow(display.get()), x, y, width, height);
}

void SetX11WindowClass(void* display, unsigned long window, const char* name) {
    std::string copy = name;  // Xlib takes the names as writable strings
    // Instance and class name share one buffer, which must outlive the XSetClassHint call below.
    XClassHint hint{copy.data(), copy.data()};
    XSetClassHint(static_cast<Display*>(display), window, &hint);
}

void SetX11WindowTitle(void* display, unsigned long window, const std::string& ansi) {
    auto* x = static_cast<Display*>(display);
    std::string utf8 = Utf8OfAnsi(ansi);
    XChangeProperty(x, window, XInternAtom(x, "_NET_WM_NAME", False),
                    XInternAtom(x, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
    std::string latin1 = ansi;
    // Windows-1252 and Latin-1 differ only in 0x80 to 0x9F: a curly quote, 0x93, becomes '?',
    // while 0xE9 (e acute) is the same in both and stays.
    for (char& c : latin1) {
        if (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) < 0xA0)
            c = '?';
    }
    XChangeProperty(x, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()),
                    static_cast<int>(latin1.size()));
}

void SetX11DialogType(void* display, unsigned long window) {
    auto* x = static_cast<Display*>(display);
    Atom dialog = XInternAtom(x, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    // Xlib takes format 32 data as an array of longs whatever the width of long, and Atom is an
    // unsigned long, so the address of one Atom serves as a list of one.
    XChangeProperty(x, window, XInternAtom(x, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&dialog), 1);
}

void SetX11ShownWithoutFocus(void* display, unsigned long window) {
    auto* x = static_cast<Display*>(display);
    // This must be a long, not a 32-bit int: for format 32 Xlib reads a whole long from the
    // address, which is 8 bytes on 64-bit Linux.
    long never = 0;
    XChangeProperty(x, window, XInternAtom(x, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&never), 1);
}

bool QueryX11Pointer(void* display, int* x, int* y) {
    auto* d = static_cast<Display*>(display);
    Window root = 0, child = 0;
    int windowX = 0, windowY = 0;
    unsigned mask = 0;
    // The position is relative to the root window. False also means that the pointer is on another
    // screen of the same display than the default one.
    return XQueryPointer(d, DefaultRootWindow(d), &root, &child, x, y, &windowX, &windowY, &mask);
}

void BeforeDestroyingLostX11Window(void* display, unsigned long window) {
    // Errors have to be ignored before the teardown starts, since its requests name a window that
    // the server no longer knows.
    IgnoreX11Errors();
    XEvent unmap{};
    unmap.xunmap.type = UnmapNotify;
    unmap.xunmap.display = static_cast<Display*>(display);
    unmap.xunmap.event = window;
    unmap.xunmap.window = window;
    // The event goes to the head of this connection's local queue and nothing is sent to the
    // server, so it is there when the wait looks for it.
    XPutBackEvent(static_cast<Display*>(display), &unmap);
}

void AfterDestroyingLostX11Window(void* display) {
    // Errors arrive asynchronously; the round trip makes those of every earlier request come in
    // before this returns. False keeps the queued events for their reader.
    XSync(static_cast<Display*>(display), False);
}

std::optional<float> ReadX11ResourceDpi(const std::string& display) {
    std::unique_ptr<Display, int (*)(Display*)> connection(XOpenDisplay(display.c_str()),
                                                           XCloseDisplay);
    if (!connection)
        return std::nullopt;
    // The string belongs to the connection and holds the resources as they were when it opened. It
    // is parsed before the connection closes, and a fresh connection for each call sees later
    // changes.
    const char* resources = XResourceManagerString(connection.get());
    return resources ? XftDpiIn(resources) : std::nullopt;
}

// The first line with the name decides: if its value is bad the answer is none, and later lines
// are not tried.
std::optional<float> XftDpiIn(std::string_view resources) {
    // Lines of "name:\tvalue"; the name is matched as written, blanks around the value
    // do not count.
    constexpr std::string_view kName = "Xft.dpi:";
    for (std::size_t at = 0; at < resources.size();) {
        // Without a final newline find gives npos, which min cuts to the size. For "Xft.dpi:\t144"
        // end is 12 and the next start 13, which ends the loop.
        std::size_t end = std::min(resources.find('\n', at), resources.size());
        std::string_view line = resources.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(kName))
            continue;
        std::string value(line.substr(kName.size()));
        char* rest = nullptr;
        float dpi = std::strtof(value.c_str(), &rest);
        while (rest && (*rest == ' ' || *rest == '\t')) ++rest;
        // The whole value must be a number: "\t96 " gives 96, "96dpi" is refused for what follows
        // the digits, and a blank value for its 0. Writing !(dpi > 0) rather than dpi <= 0 refuses
        // NaN too, and the upper bound refuses infinity.
        if (rest == value.c_str() || (rest && *rest) || !(dpi > 0) || dpi > 10000)
            return std::nullopt;
        return dpi;
    }
    return std::nullopt;
}

}  // namespace w16::display
