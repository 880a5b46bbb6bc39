// The X11 shared-memory framebuffer of the SDL driver.
#include "display/sdl/x11_framebuffer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstddef>

namespace w16::display {

namespace {

// Whether the server refused the shared memory: an X error while attaching it (a server
// in another IPC namespace cannot see the segment), caught instead of reported.
bool attachRefused = false;

int NoteAttachError(Display*, XErrorEvent*) {
    attachRefused = true;
    return 0;
}

}  // namespace

struct X11Framebuffer::Parts {
    Display* display = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    GC gc = nullptr;
    bool attached = false;

    ~Parts() {
        if (attached) {
            // The server may still be reading a put: it finishes before the memory goes.
            XSync(display, False);
            XShmDetach(display, &segment);
            XSync(display, False);
        }
        if (gc)
            XFreeGC(display, gc);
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
    parts->display = static_cast<Display*>(display);
    Display* x = parts->display;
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
    // The server has really attached it only once it answers; a refusal shows then.
    attachRefused = false;
    XSync(x, False);
    auto* previous = XSetErrorHandler(NoteAttachError);
    parts->attached = XShmAttach(x, &parts->segment);
    XSync(x, False);
    XSetErrorHandler(previous);
    if (attachRefused)
        parts->attached = false;
    if (!parts->attached)
        return nullptr;
    // A context of the root's depth serves every window of the default visual.
    parts->gc = XCreateGC(x, RootWindow(x, screen), 0, nullptr);
    return std::unique_ptr<X11Framebuffer>(new X11Framebuffer(std::move(parts)));
}

X11Framebuffer::X11Framebuffer(std::unique_ptr<Parts> parts)
    : parts_(std::move(parts)), pixels_(reinterpret_cast<uint32_t*>(parts_->image->data)) {}

X11Framebuffer::~X11Framebuffer() = default;

bool X11Framebuffer::ReadRoot(int x, int y) {
    if (!XShmGetImage(parts_->display, DefaultRootWindow(parts_->display), parts_->image, x, y,
                      AllPlanes)) {
        return false;
    }
    // The pixels carry nothing above their colour bits, as the screen's never do.
    std::size_t count = static_cast<std::size_t>(parts_->image->width) * parts_->image->height;
    for (std::size_t i = 0; i < count; ++i) pixels_[i] &= 0xFFFFFF;
    return true;
}

int X11Framebuffer::width() const {
    return parts_->image->width;
}

int X11Framebuffer::height() const {
    return parts_->image->height;
}

void X11Framebuffer::Put(unsigned long window, int x, int y, int width, int height, int toX,
                         int toY) {
    XShmPutImage(parts_->display, window, parts_->gc, parts_->image, x, y, toX, toY,
                 static_cast<unsigned>(width), static_cast<unsigned>(height), False);
}

void X11Framebuffer::Flush() {
    XFlush(parts_->display);
}

}  // namespace w16::display
