// The SDL driver's framebuffer on X11: a shared-memory image the size of the screen on the
// monitor that holds the screen's pixels themselves (at scale 1; scaled, a copy of them).
// Presenting a rectangle into one of the driver's windows is one request naming it, sent
// without waiting for the server's answer, so a presentation copies nothing and wakes the
// process no second time; the desktop under a saver is read straight into it.
#pragma once

#include <cstdint>
#include <memory>

#include "wintypes.h"

namespace w16::display {

class X11Framebuffer {
  public:
    // An image for the windows of the default screen of `display` (SDL's Display*
    // connection, on which it makes its requests); null where the server has no shared
    // memory or another pixel format than the screen's 0x00RRGGBB. Its pages are made
    // when first written.
    static std::unique_ptr<X11Framebuffer> Create(void* display, int width, int height);
    ~X11Framebuffer();
    X11Framebuffer(const X11Framebuffer&) = delete;
    X11Framebuffer& operator=(const X11Framebuffer&) = delete;

    uint32_t* pixels() const { return pixels_; }
    int width() const;
    int height() const;
    // Makes all of its pages now, at once, for an image about to be written all over (a
    // saver's screen); until then only what was written has pages.
    void MakePages();
    // Reads the root window's area at (x, y) into the whole image: the desktop, while the
    // window is not mapped yet. False when the server refuses.
    bool ReadRoot(int x, int y);
    // Queues the image's rectangle at (x, y) for `window`, at (toX, toY) there; the
    // connection's next flush sends it.
    void Put(unsigned long window, int x, int y, int width, int height, int toX, int toY);

  private:
    struct Parts;
    explicit X11Framebuffer(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
    uint32_t* pixels_;
};

}  // namespace w16::display
