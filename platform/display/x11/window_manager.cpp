// Finding out whether a window manager runs on the X display.
#include "display/x11/window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>
#include <optional>

namespace w16::display {
namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// The window that a window's _NET_SUPPORTING_WM_CHECK property names, if it has one.
std::optional<Window> CheckWindowOf(Display* display, Window window, Atom check) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<Window> named;
    if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1) {
        named = *reinterpret_cast<Window*>(data);
    }
    if (data)
        XFree(data);
    return named;
}

}  // namespace

bool X11WindowManagerRuns() {
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display)
        return false;
    Atom check = XInternAtom(display.get(), "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    // A manager that died leaves the root's property naming a window that is gone, or
    // one that no longer names itself.
    auto named = CheckWindowOf(display.get(), DefaultRootWindow(display.get()), check);
    return named && CheckWindowOf(display.get(), *named, check) == named;
}

}  // namespace w16::display
