// Copying the X11 root window, holding a saver on top with the input, and surviving what
// the window system does from outside.
#include "display/sdl/x11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xinerama.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace w16::display {
namespace {

// Xlib helpers for the desktop picture, window properties, the pointer and windows that vanish
// from outside. CopyX11Desktop opens and closes a connection of its own; the functions taking a
// void* work on the caller's open Display and leave it open. The error handler is shared by the
// whole process, and the two LostX11Window functions belong on either side of the destruction of a
// window that is already gone.
struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
struct ImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

// One colour channel of a pixel as 8 bits, from the visual's mask.
uint32_t Channel(unsigned long pixel, unsigned long mask) {
    // A zero mask has no low bit to find, so the shift loop below would never end.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    // The mask is now shifted down and equals the channel's largest value, so the result spans 0
    // to 255. With a green mask of 0x7E0 the shift is 5 and the mask 63: a field of 63 gives 255,
    // and 32 gives 129.
    unsigned long value = (pixel >> shift) & mask;
    return static_cast<uint32_t>(value * 255 / mask);
}

// Returning from here keeps the process alive, where Xlib's default handler would exit. Errors
// about a missing window or drawable stay silent; of the others just the first is printed.
int OnXError(Display* display, XErrorEvent* event) {
    static bool reported = false;
    if (event->error_code == BadWindow || event->error_code == BadDrawable)
        return 0;
    if (!reported) {
        char text[128];
        XGetErrorText(display, event->error_code, text, sizeof text);
        std::fprintf(stderr, "w16: X error ignored: %s (request %d)\n", text, event->request_code);
        reported = true;
    }
    return 0;
}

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
    Window root = DefaultRootWindow(display.get());
    // A rectangle reaching outside the root is an X error, not merely a null result. The null test
    // below is reached in that case only if the installed error handler returns, as OnXError does.
    std::unique_ptr<XImage, ImageDestroyer> image(
        XGetImage(display.get(), root, x, y, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), AllPlanes, ZPixmap));
    if (!image)
        return std::nullopt;
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<std::size_t>(width) * height);
    // Such pixels already have the 0xRRGGBB layout of the picture, so they are copied with just
    // the unused top byte cleared. Other formats go through XGetPixel and the masks, one pixel at
    // a time.
    bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                  image->green_mask == 0xFF00 && image->blue_mask == 0xFF &&
                  image->byte_order == LSBFirst;
    for (int row = 0; row < height; ++row) {
        uint32_t* out = picture.pixels.data() + static_cast<std::size_t>(row) * width;
        if (direct) {
            // Rows are found by bytes_per_line, since the image may pad them beyond width * 4
            // bytes.
            auto* in = reinterpret_cast<const uint32_t*>(image->data + row * image->bytes_per_line);
            for (int col = 0; col < width; ++col) out[col] = in[col] & 0xFFFFFF;
            continue;
        }
        for (int col = 0; col < width; ++col) {
            unsigned long pixel = XGetPixel(image.get(), col, row);
            out[col] = Channel(pixel, image->red_mask) << 16 |
                       Channel(pixel, image->green_mask) << 8 | Channel(pixel, image->blue_mask);
        }
    }
    return picture;
}

void IgnoreX11Errors() {
    XSetErrorHandler(OnXError);
}

void BeforeDestroyingLostX11Window(void* display, unsigned long window) {
    IgnoreX11Errors();
    // Puts a made-up UnmapNotify at the head of the queue, so that code waiting for this window to
    // unmap finds one at once. The server sends no more of them for a window that is gone.
    XEvent unmap{};
    unmap.xunmap.type = UnmapNotify;
    unmap.xunmap.display = static_cast<Display*>(display);
    unmap.xunmap.event = window;
    unmap.xunmap.window = window;
    XPutBackEvent(static_cast<Display*>(display), &unmap);
}

void AfterDestroyingLostX11Window(void* display) {
    // Waits until the server has handled the requests sent so far, so errors from the destruction
    // reach the handler now. False keeps the queued events.
    XSync(static_cast<Display*>(display), False);
}

X11Covers::X11Covers(void* display, X11Rect primary) : display_(display), primary_(primary) {
    for (X11Rect rect : OtherMonitors()) covers_.push_back(Copy(rect));
}

X11Covers::~X11Covers() {
    for (Cover& cover : covers_) Drop(cover);
    XFlush(static_cast<Display*>(display_));
}

// The monitors beside the primary one, each once; one that mirrors or overlaps the primary
// is under the saver's own window already.
std::vector<X11Rect> X11Covers::OtherMonitors() const {
    Display* x = static_cast<Display*>(display_);
    std::vector<X11Rect> others;
    int count = 0;
    if (!XineramaIsActive(x))
        return others;
    XineramaScreenInfo* screens = XineramaQueryScreens(x, &count);
    for (int i = 0; i < count; ++i) {
        X11Rect rect{screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height};
        bool apart = rect.x >= primary_.x + primary_.width || primary_.x >= rect.x + rect.width ||
                     rect.y >= primary_.y + primary_.height || primary_.y >= rect.y + rect.height;
        if (apart && rect.width > 0 && rect.height > 0 &&
            std::find(others.begin(), others.end(), rect) == others.end())
            others.push_back(rect);
    }
    if (screens)
        XFree(screens);
    return others;
}

// A cover for the monitor at `rect`, with a copy of what it shows now, windows on it
// included; unmapped until shown.
X11Covers::Cover X11Covers::Copy(X11Rect rect) const {
    Display* x = static_cast<Display*>(display_);
    Window root = DefaultRootWindow(x);
    Cover cover{rect};
    cover.copy = XCreatePixmap(x, root, rect.width, rect.height, DefaultDepth(x, DefaultScreen(x)));
    XGCValues values{};
    values.subwindow_mode = IncludeInferiors;
    GC gc = XCreateGC(x, root, GCSubwindowMode, &values);
    XCopyArea(x, root, cover.copy, gc, rect.x, rect.y, rect.width, rect.height, 0, 0);
    XFreeGC(x, gc);
    return cover;
}

// Creates the cover's window and maps it above everything. Its background is the black
// or the copy, which the X server paints by itself: the cover needs no drawing.
void X11Covers::Map(Cover& cover) {
    Display* x = static_cast<Display*>(display_);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.event_mask = VisibilityChangeMask | StructureNotifyMask;
    unsigned long mask = CWOverrideRedirect | CWEventMask;
    if (black_ || !cover.copy) {
        attributes.background_pixel = BlackPixel(x, DefaultScreen(x));
        mask |= CWBackPixel;
    } else {
        attributes.background_pixmap = cover.copy;
        mask |= CWBackPixmap;
    }
    cover.window = XCreateWindow(x, DefaultRootWindow(x), cover.rect.x, cover.rect.y,
                                 cover.rect.width, cover.rect.height, 0, CopyFromParent,
                                 InputOutput, CopyFromParent, mask, &attributes);
    XStoreName(x, cover.window, "w16 cover");
    XMapRaised(x, cover.window);
}

void X11Covers::Drop(Cover& cover) {
    Display* x = static_cast<Display*>(display_);
    if (cover.window)
        XDestroyWindow(x, cover.window);
    if (cover.copy)
        XFreePixmap(x, cover.copy);
    cover = Cover{};
}

void X11Covers::Show(bool black) {
    black_ = black;
    shown_ = true;
    for (Cover& cover : covers_) {
        if (black_ && cover.copy) {
            XFreePixmap(static_cast<Display*>(display_), cover.copy);
            cover.copy = 0;
        }
        Map(cover);
    }
    XFlush(static_cast<Display*>(display_));
}

bool X11Covers::Follow() {
    std::vector<X11Rect> monitors = OtherMonitors();
    bool changed = false;
    for (Cover& cover : covers_) {
        if (std::find(monitors.begin(), monitors.end(), cover.rect) == monitors.end()) {
            Drop(cover);
            changed = true;
        }
    }
    std::erase_if(covers_, [](const Cover& cover) { return cover.rect.width == 0; });
    for (X11Rect rect : monitors) {
        auto same = [&](const Cover& cover) { return cover.rect == rect; };
        if (std::find_if(covers_.begin(), covers_.end(), same) != covers_.end())
            continue;
        // A monitor new since the start shows what is there now: the desktop.
        covers_.push_back(black_ ? Cover{rect} : Copy(rect));
        if (shown_)
            Map(covers_.back());
        changed = true;
    }
    if (changed)
        XFlush(static_cast<Display*>(display_));
    return changed;
}

bool X11Covers::Covers(unsigned long window) const {
    return std::any_of(covers_.begin(), covers_.end(),
                       [&](const Cover& cover) { return cover.window == window; });
}

void X11Covers::Raise() {
    for (const Cover& cover : covers_) {
        if (cover.window)
            XMapRaised(static_cast<Display*>(display_), cover.window);
    }
}

X11Lock::X11Lock(void* display, unsigned long window, X11Covers* covers, uint64_t now)
    : display_(display),
      window_(window),
      covers_(covers),
      due_(now),
      last_(now),
      missingSince_(now) {
    Display* x = static_cast<Display*>(display_);
    // Besides what SDL selects: being covered, and the focus and the pointer grab changing.
    XWindowAttributes attributes;
    long mask = VisibilityChangeMask | FocusChangeMask | StructureNotifyMask | EnterWindowMask |
                LeaveWindowMask;
    if (XGetWindowAttributes(x, window_, &attributes))
        mask |= attributes.your_event_mask;
    XSelectInput(x, window_, mask);
}

X11Lock::~X11Lock() {
    Display* x = static_cast<Display*>(display_);
    XUngrabPointer(x, CurrentTime);
    XUngrabKeyboard(x, CurrentTime);
    XFlush(x);
}

void X11Lock::Note(const void* event) {
    const auto& e = *static_cast<const XEvent*>(event);
    if (covers_ && covers_->Covers(e.xany.window)) {
        bool obscured = e.type == VisibilityNotify && e.xvisibility.state != VisibilityUnobscured;
        if (obscured || e.type == UnmapNotify) {
            coversDisturbed_ = true;
            Suspect();
        }
        return;
    }
    if (e.xany.window != window_)
        return;
    switch (e.type) {
        case VisibilityNotify:
            obscured_ = e.xvisibility.state != VisibilityUnobscured;
            if (obscured_)
                Suspect();
            break;
        case FocusOut:
        case FocusIn:
        case UnmapNotify:
        case MapNotify:
        case ConfigureNotify:
            Suspect();
            break;
        case EnterNotify:
        case LeaveNotify:
            // The pointer grab changed hands (ours lapsed, or someone's ended).
            if (e.xcrossing.mode != NotifyNormal)
                Suspect();
            break;
        default:
            break;
    }
}

void X11Lock::Hold(uint64_t now) {
    if (now < due_)
        return;
    last_ = now;
    if (covers_ && covers_->Follow())
        coversDisturbed_ = true;
    bool whole = Retake();
    if (whole || whole_ != whole)
        missingSince_ = now;
    whole_ = whole;
    if (!whole && !reported_ && now - missingSince_ >= kReportMs) {
        std::fprintf(stderr,
                     "w16: another program holds the keyboard or the mouse; the saver keeps "
                     "trying to take them\n");
        reported_ = true;
    }
    due_ = now + (whole ? kCheckMs : kRetryMs);
}

// Maps, raises, focuses and grabs as far as needed; whether all of it holds now.
bool X11Lock::Retake() {
    Display* x = static_cast<Display*>(display_);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, window_, &attributes))
        return false;
    if (attributes.map_state != IsViewable) {
        // Unmapped from outside: an unviewable window holds no grab. Grabs follow once
        // the server has mapped it again.
        XMapRaised(x, window_);
        XFlush(x);
        return false;
    }
    if (covers_ && coversDisturbed_) {
        covers_->Raise();
        coversDisturbed_ = false;
    }
    if (obscured_ && CoveredByAManagedWindow())
        XRaiseWindow(x, window_);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    if (focus != window_)
        XSetInputFocus(x, window_, RevertToParent, CurrentTime);
    // Not the owner's events: every key and button goes to the saver's window, and the
    // pointer stays on it.
    int keyboard = XGrabKeyboard(x, window_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    int pointer =
        XGrabPointer(x, window_, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, window_, 0, CurrentTime);
    XFlush(x);
    return keyboard == GrabSuccess && pointer == GrabSuccess;
}

// Whether a mapped window that is not override-redirect lies above ours: those are the
// windows a window manager stacks, which the saver must stay above.
bool X11Lock::CoveredByAManagedWindow() {
    Display* x = static_cast<Display*>(display_);
    Window root = 0, parent = 0, top = window_;
    Window* children = nullptr;
    unsigned count = 0;
    // The saver's window as a child of the root (a window manager may have framed it).
    for (Window at = window_;; at = parent) {
        if (!XQueryTree(x, at, &root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        top = at;
        if (parent == root || parent == 0)
            break;
    }
    if (!XQueryTree(x, root, &root, &parent, &children, &count))
        return false;
    bool covered = false, above = false;
    for (unsigned i = 0; i < count && !covered; ++i) {
        if (children[i] == top) {
            above = true;
            continue;
        }
        XWindowAttributes attributes;
        covered = above && XGetWindowAttributes(x, children[i], &attributes) &&
                  attributes.map_state == IsViewable && !attributes.override_redirect;
    }
    if (children)
        XFree(children);
    return covered;
}

}  // namespace w16::display
