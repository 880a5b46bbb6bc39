// The desktop under a saver read on X11 while SDL starts, so that its start does not wait
// for the copy.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "display/x11/x11_framebuffer.h"

namespace w16::display {

// Reads the root window of the display into a shared-memory framebuffer of the root's
// size, in a thread on a connection of its own. SDL takes tens of milliseconds to start
// its video, mostly waiting; the X server's copy and the pass that clears the pixels' top
// bytes take as long again, and run meanwhile.
class X11DesktopRead {
  public:
    // Begins reading the root of `display` (DISPLAY's form; empty: DISPLAY's own).
    explicit X11DesktopRead(const std::string& display);
    ~X11DesktopRead();
    X11DesktopRead(const X11DesktopRead&) = delete;
    X11DesktopRead& operator=(const X11DesktopRead&) = delete;

    // Waits for the read. The framebuffer holding the desktop, now making its requests on
    // `display` (SDL's connection, an X11 Display*), where the root is the rectangle
    // asked for; null where it is not (more than one monitor) or the read failed.
    std::unique_ptr<X11Framebuffer> Take(void* display, int x, int y, int width, int height);

  private:
    void Read(std::string display);

    std::thread thread_;
    std::unique_ptr<X11Framebuffer> framebuffer_;  // the thread's, until it is joined
};

}  // namespace w16::display
