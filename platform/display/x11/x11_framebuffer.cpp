// The X11 shared-memory framebuffer of the SDL driver.
#include "display/x11/x11_framebuffer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <cstddef>

#include "display/x11/x11_errors.h"

namespace w16::display {

namespace {

// The segment attached on one connection, with a context to put it with.
struct Attachment {
    Display* display = nullptr;
    GC gc = nullptr;

    void Release(XShmSegmentInfo* segment) {
        if (!display)
            return;
        if (gc) {
            // The server may still be reading a put: it finishes before the memory goes.
            XSync(display, False);
            XShmDetach(display, segment);
            XSync(display, False);
            XFreeGC(display, gc);
        }
        *this = Attachment{};
    }
};

// Attaches the segment on `display`: the context to put it with there, or null where the
// server refuses it (an X error: a server in another IPC namespace cannot see the segment).
GC Attach(Display* display, XShmSegmentInfo* segment) {
    X11ErrorTrap trap(display);
    // The server has really attached it only once it answers; a refusal shows then.
    if (!XShmAttach(display, segment) || trap.Failed())
        return nullptr;
    // A context of the root's depth serves every window of the default visual.
    return XCreateGC(display, DefaultRootWindow(display), 0, nullptr);
}

}  // namespace

struct X11Framebuffer::Parts {
    Attachment attachment;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};

    ~Parts() {
        attachment.Release(&segment);
        if (segment.shmaddr)
            shmdt(segment.shmaddr);
        if (image) {
            image->data = nullptr;  // the segment's, not Xlib's to free
            XDestroyImage(image);
        }
    }
};

std::unique_ptr<X11Framebuffer> X11Framebuffer::Create(void* display, int width, int height) {
    auto parts = std::make_unique<Parts>();
    Display* x = static_cast<Display*>(display);
    parts->attachment = Attachment{.display = x};
    // A remote display (no shared memory) or an image with another layout: SDL's surface.
    if (!x || !XShmQueryExtension(x) || width <= 0 || height <= 0)
        return nullptr;
    int screen = DefaultScreen(x);
    parts->image = XShmCreateImage(x, DefaultVisual(x, screen), DefaultDepth(x, screen), ZPixmap,
                                   nullptr, &parts->segment, width, height);
    XImage* image = parts->image;
    if (!image || image->bits_per_pixel != 32 || image->red_mask != 0xFF0000 ||
        image->green_mask != 0xFF00 || image->blue_mask != 0xFF || image->byte_order != LSBFirst ||
        image->bytes_per_line != width * 4) {
        return nullptr;
    }
    parts->segment.shmid = shmget(
        IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
    if (parts->segment.shmid < 0)
        return nullptr;
    void* at = shmat(parts->segment.shmid, nullptr, 0);
    // Marked for removal at once: it goes when both sides let go, even after a crash.
    shmctl(parts->segment.shmid, IPC_RMID, nullptr);
    if (at == reinterpret_cast<void*>(-1))
        return nullptr;
    parts->segment.shmaddr = image->data = static_cast<char*>(at);
    parts->segment.readOnly = False;
    if (!(parts->attachment.gc = Attach(x, &parts->segment)))
        return nullptr;
    return std::unique_ptr<X11Framebuffer>(new X11Framebuffer(std::move(parts)));
}

X11Framebuffer::X11Framebuffer(std::unique_ptr<Parts> parts)
    : parts_(std::move(parts)), pixels_(reinterpret_cast<uint32_t*>(parts_->image->data)) {}

X11Framebuffer::~X11Framebuffer() = default;

bool X11Framebuffer::ReadRoot(int x, int y) {
    Display* display = parts_->attachment.display;
    std::size_t count = static_cast<std::size_t>(parts_->image->width) * parts_->image->height;
    MakePages();
    if (!XShmGetImage(display, DefaultRootWindow(display), parts_->image, x, y, AllPlanes)) {
        return false;
    }
    // The pixels carry nothing above their colour bits, as the screen's never do.
    for (std::size_t i = 0; i < count; ++i) pixels_[i] &= 0xFFFFFF;
    return true;
}

// Touched one by one (by a copy, then by the pass over it) each page would cost a fault,
// together several times the copy itself.
void X11Framebuffer::MakePages() {
    std::size_t bytes = static_cast<std::size_t>(parts_->image->bytes_per_line) * height();
    madvise(pixels_, bytes, MADV_POPULATE_WRITE);
}

int X11Framebuffer::width() const {
    return parts_->image->width;
}

int X11Framebuffer::height() const {
    return parts_->image->height;
}

void X11Framebuffer::Put(unsigned long window, int x, int y, int width, int height, int toX,
                         int toY) {
    XShmPutImage(parts_->attachment.display, window, parts_->attachment.gc, parts_->image, x, y,
                 toX, toY, static_cast<unsigned>(width), static_cast<unsigned>(height), False);
}

}  // namespace w16::display
