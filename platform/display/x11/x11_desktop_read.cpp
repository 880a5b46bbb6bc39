// Reading the root window into a framebuffer while SDL starts.
#include "display/x11/x11_desktop_read.h"

#include <X11/Xlib.h>

namespace w16::display {

X11DesktopRead::X11DesktopRead(const std::string& display)
    : thread_(&X11DesktopRead::Read, this, display) {}

X11DesktopRead::~X11DesktopRead() {
    if (thread_.joinable())
        thread_.join();
}

void X11DesktopRead::Read(std::string name) {
    Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!display)
        return;
    int screen = DefaultScreen(display);
    std::unique_ptr<X11Framebuffer> framebuffer =
        X11Framebuffer::Create(display, DisplayWidth(display, screen),
                               DisplayHeight(display, screen), /*ownDisplay=*/true);
    if (framebuffer && framebuffer->ReadRoot(0, 0))
        framebuffer_ = std::move(framebuffer);
}

std::unique_ptr<X11Framebuffer> X11DesktopRead::Take(void* display, int x, int y, int width,
                                                     int height) {
    if (thread_.joinable())
        thread_.join();
    std::unique_ptr<X11Framebuffer> framebuffer = std::move(framebuffer_);
    if (!framebuffer || x != 0 || y != 0 || framebuffer->width() != width ||
        framebuffer->height() != height || !framebuffer->MoveTo(display)) {
        return nullptr;
    }
    return framebuffer;
}

}  // namespace w16::display
