// The picture the hosted driver puts into the host's window: an XImage of the window's
// size in its visual's pixel format, in shared memory (MIT-SHM) where the X server offers
// it and in the client's memory otherwise, and the conversion from the screen's pixels.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "display/driver.h"
#include "display/x11/x11_pixels.h"
#include "display/x11host/area_scale.h"

namespace w16::display {

class HostImage {
  public:
    // Null when the X server cannot make an image of that size and depth.
    static std::unique_ptr<HostImage> Create(::Display* display, Visual* visual, int depth,
                                             int width, int height);
    ~HostImage();
    HostImage(const HostImage&) = delete;
    HostImage& operator=(const HostImage&) = delete;

    int width() const { return image_->width; }
    int height() const { return image_->height; }

    // Writes `count` pixels (0x00RRGGBB) at (x, y) of the image; a shared image only once
    // the server has read what was last sent of it.
    void WriteRow(int x, int y, const uint32_t* rgb, int count);
    // Sends the box of the image to the same place of the drawable (with the next Send).
    void Put(Drawable target, GC gc, const PixelBox& box);
    // Sends the boxes put since the last Send. The server tells when it has read a shared
    // image, so the image is written again only after that, without a round trip.
    void Send();
    // Whether `event` is the server's word that it has read the image (then taken).
    bool Completes(const XEvent& event);
    // The image's pixels as the screen's (0x00RRGGBB rows without gaps) in shared memory,
    // which the screen can live in; null where the format or the memory is another.
    uint32_t* ScreenPixels();
    // Reads what the drawable shows into the image; false where the server gives nothing.
    bool ReadFrom(Drawable source);

  private:
    struct Sending {
        Drawable target;
        GC gc;
        PixelBox box;
    };

    explicit HostImage(::Display* display) : display_(display) {}
    void Settle();
    bool AttachShared(Visual* visual, int depth, unsigned width, unsigned height);
    void Adopt(XImage* image, bool shared);

    ::Display* display_;
    XImage* image_ = nullptr;
    bool shared_ = false;
    XShmSegmentInfo segment_{};
    int completion_ = -1;           // the event type of a shared put the server has done
    bool reading_ = false;          // the server has not yet said it read the last sent
    std::vector<Sending> sending_;  // what the next Send sends
    PixelFormat format_;
    bool direct_ = false;  // 32-bit pixels laid out as 0x00RRGGBB in the client's byte order
};

}  // namespace w16::display
