// The hosted driver's image: shared memory or not, written, sent, and read back from a window.
#include "display/x11host/host_image.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "display/x11/x11_errors.h"

namespace w16::display {
std::unique_ptr<HostImage> HostImage::Create(::Display* display, Visual* visual, int depth,
                                             int width, int height) {
    unsigned w = static_cast<unsigned>(width), h = static_cast<unsigned>(height);
    // Shared memory works only where the server runs on this machine; attaching tells.
    if (XShmQueryExtension(display)) {
        // The image keeps a pointer to its segment's description: it lives in the object.
        auto made = std::unique_ptr<HostImage>(new HostImage(display));
        // On failure `made` goes with no image adopted, so its destructor has nothing to release,
        // and the client-memory image below is tried.
        if (made->AttachShared(visual, depth, w, h))
            return made;
    }
    // With no data and a line length of 0, Xlib works out the padded line length, which the
    // allocation then needs.
    XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                 w, h, 32, 0);
    if (!image)
        return nullptr;
    image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line), h));
    if (!image->data) {
        XDestroyImage(image);
        return nullptr;
    }
    auto made = std::unique_ptr<HostImage>(new HostImage(display));
    made->Adopt(image, false);
    return made;
}

bool HostImage::AttachShared(Visual* visual, int depth, unsigned width, unsigned height) {
    XImage* image = XShmCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap,
                                    nullptr, &segment_, width, height);
    if (!image)
        return false;
    segment_.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
    void* memory = segment_.shmid >= 0 ? shmat(segment_.shmid, nullptr, 0) : nullptr;
    bool attached = false;
    if (memory && memory != reinterpret_cast<void*>(-1)) {
        segment_.shmaddr = image->data = static_cast<char*>(memory);
        segment_.readOnly = False;
        X11ErrorTrap trap(display_);
        attached = XShmAttach(display_, &segment_) && !trap.Failed();
        if (!attached)
            shmdt(memory);
    }
    // Marked for removal now, the segment goes once both sides have let go of it.
    if (segment_.shmid >= 0)
        shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (!attached) {
        image->data = nullptr;
        XDestroyImage(image);
        return false;
    }
    Adopt(image, true);
    completion_ = XShmGetEventBase(display_) + ShmCompletion;
    return true;
}

void HostImage::Adopt(XImage* image, bool shared) {
    image_ = image;
    shared_ = shared;
    unsigned long depthBits = image->depth >= 32 ? 0xFFFFFFFFul : (1ul << image->depth) - 1;
    format_ = PixelFormat{image->red_mask, image->green_mask, image->blue_mask,
                          depthBits & ~(image->red_mask | image->green_mask | image->blue_mask)};
    direct_ = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
              image->green_mask == 0xFF00 && image->blue_mask == 0xFF && format_.opaque == 0 &&
              (image->byte_order == LSBFirst) == (std::endian::native == std::endian::little);
}

HostImage::~HostImage() {
    if (!image_)
        return;
    if (shared_) {
        X11ErrorTrap trap(display_);
        XShmDetach(display_, &segment_);
        trap.Failed();
        shmdt(segment_.shmaddr);
        image_->data = nullptr;
    }
    XDestroyImage(image_);
}

void HostImage::WriteRow(int x, int y, const uint32_t* rgb, int count) {
    Settle();
    if (direct_) {
        auto* row = reinterpret_cast<uint32_t*>(image_->data + y * image_->bytes_per_line) + x;
        std::memcpy(row, rgb, static_cast<size_t>(count) * 4);
        return;
    }
    for (int i = 0; i < count; ++i) XPutPixel(image_, x + i, y, format_.Pack(rgb[i]));
}

void HostImage::Put(Drawable target, GC gc, const PixelBox& box) {
    sending_.push_back(Sending{target, gc, box});
}

void HostImage::Send() {
    for (std::size_t i = 0; i < sending_.size(); ++i) {
        const Sending& put = sending_[i];
        unsigned w = static_cast<unsigned>(put.box.right - put.box.left);
        unsigned h = static_cast<unsigned>(put.box.bottom - put.box.top);
        if (shared_) {
            bool last = i + 1 == sending_.size();
            XShmPutImage(display_, put.target, put.gc, image_, put.box.left, put.box.top,
                         put.box.left, put.box.top, w, h, last);
        } else {
            XPutImage(display_, put.target, put.gc, image_, put.box.left, put.box.top, put.box.left,
                      put.box.top, w, h);
        }
    }
    reading_ = shared_ && !sending_.empty();
    sending_.clear();
    XFlush(display_);
}

bool HostImage::Completes(const XEvent& event) {
    if (!shared_ || event.type != completion_)
        return false;
    reading_ = false;
    return true;
}

uint32_t* HostImage::ScreenPixels() {
    if (!shared_ || !direct_ || image_->bytes_per_line != image_->width * 4)
        return nullptr;
    return reinterpret_cast<uint32_t*>(image_->data);
}

bool HostImage::ReadFrom(Drawable source) {
    uint32_t* pixels = ScreenPixels();
    X11ErrorTrap trap(display_);
    if (!pixels || !XShmGetImage(display_, source, image_, 0, 0, AllPlanes) || trap.Failed())
        return false;
    // The screen's pixels carry nothing above their colour bits.
    std::size_t count = static_cast<std::size_t>(image_->width) * image_->height;
    for (std::size_t i = 0; i < count; ++i) pixels[i] &= 0xFFFFFF;
    return true;
}

namespace {

Bool IsCompletion(::Display*, XEvent* event, XPointer type) {
    return event->type == *reinterpret_cast<int*>(type) ? True : False;
}

}  // namespace

// The server does requests in order, so the completion of the last put says it is done
// with the image. In a running saver it came long since: the next write is a tick later.
void HostImage::Settle() {
    if (!reading_)
        return;
    XEvent event;
    auto type = reinterpret_cast<XPointer>(&completion_);
    if (!XCheckIfEvent(display_, &event, IsCompletion, type)) {
        // Not here yet, or never coming (a put to a window that has gone): a round trip
        // makes sure, and every completion it brings is taken with it.
        XSync(display_, False);
        while (XCheckIfEvent(display_, &event, IsCompletion, type)) {
        }
    }
    reading_ = false;
}

}  // namespace w16::display
