// Holding a running saver on top with the keyboard and the pointer, against other clients.
#include "display/x11/x11_lock.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

// Last: it defines min and max as macros.
#include <X11/Xlibint.h>  // XESetWireToEvent
#undef min
#undef max

namespace w16::display {

namespace {

// What the lock changes in the events Xlib reads, before SDL sees them, and the conversions
// Xlib had for those events before it. One lock at a time holds the input.
constexpr int kConverted[] = {KeyPress, KeyRelease, EnterNotify, LeaveNotify};
struct Conversion {
    X11Lock* lock = nullptr;
    Display* display = nullptr;
    Window root = 0;
    Window window = 0;
    int x = 0, y = 0;  // the window's place in the root
    Bool (*previous[std::size(kConverted)])(Display*, XEvent*, xEvent*) = {};
} held;

// Every key comes reported on the root the keyboard is grabbed on; it is made the saver's
// window's, as if typed with the focus there, before SDL (and its input method) read it.
// The pointer crossing into or out of the window is the lock's alone: SDL lets go of
// every grab of the connection when it sees one. One of a grab's start or end tells the
// lock that the pointer grab may have changed hands.
Bool ConvertForTheLock(Display* display, XEvent* event, xEvent* wire) {
    int type = wire->u.u.type & 0x7F;
    auto index =
        std::find(std::begin(kConverted), std::end(kConverted), type) - std::begin(kConverted);
    Bool queued = held.previous[index](display, event, wire);
    if (!queued || display != held.display)
        return queued;
    if (type == KeyPress || type == KeyRelease) {
        XKeyEvent& key = event->xkey;
        if (key.window == held.root) {
            key.window = held.window;
            key.subwindow = None;
            key.x = key.x_root - held.x;
            key.y = key.y_root - held.y;
        }
        return True;
    }
    if (event->xcrossing.window != held.window)
        return True;
    if (event->xcrossing.mode != NotifyNormal)
        held.lock->Alarm();
    return False;
}

}  // namespace

X11Lock::X11Lock(void* display, unsigned long window, X11Covers* covers, uint64_t now)
    : display_(display),
      window_(window),
      root_(DefaultRootWindow(static_cast<Display*>(display))),
      covers_(covers),
      due_(now),
      missingSince_(now) {
    Display* x = static_cast<Display*>(display_);
    // Besides what SDL selects: being covered, moved, reparented or given a property, and
    // the pointer grab changing hands (crossings, which SDL never sees: ConvertForTheLock).
    // But not the focus, which SDL must never hear of.
    XWindowAttributes attributes;
    long mask = VisibilityChangeMask | StructureNotifyMask | EnterWindowMask | LeaveWindowMask |
                PropertyChangeMask;
    if (XGetWindowAttributes(x, window_, &attributes)) {
        mask |= attributes.your_event_mask & ~FocusChangeMask;
        home_ = X11Rect{attributes.x, attributes.y, attributes.width, attributes.height};
    }
    XSelectInput(x, window_, mask);
    // The root's size, which RandR changes.
    if (XGetWindowAttributes(x, root_, &attributes)) {
        rootRect_ = X11Rect{0, 0, attributes.width, attributes.height};
        XSelectInput(x, root_, attributes.your_event_mask | StructureNotifyMask);
    }
    int shapeError = 0, major = 0, minor = 0;
    if (XShapeQueryExtension(x, &shapeEvent_, &shapeError) &&
        XShapeQueryVersion(x, &major, &minor) && (major > 1 || minor >= 1)) {
        XShapeSelectInput(x, window_, ShapeNotifyMask);
    } else {
        shapeEvent_ = -1;
        shaped_ = false;
    }
    opacity_ = XInternAtom(x, "_NET_WM_WINDOW_OPACITY", False);
    masters_.emplace(display_, root_, window_);
    // The pointer onto the window's monitor, before it maps under it.
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned buttons = 0;
    if (XQueryPointer(x, root_, &root, &child, &rootX, &rootY, &windowX, &windowY, &buttons))
        KeepPointerHome(rootX, rootY);
    held = Conversion{this, x, root_, window_, home_.x, home_.y};
    for (std::size_t i = 0; i < std::size(kConverted); ++i)
        held.previous[i] = XESetWireToEvent(x, kConverted[i], ConvertForTheLock);
    Grab();
    XFlush(x);
}

X11Lock::~X11Lock() {
    Display* x = static_cast<Display*>(display_);
    masters_.reset();
    XUngrabPointer(x, CurrentTime);
    XUngrabKeyboard(x, CurrentTime);
    XFlush(x);
    for (std::size_t i = 0; i < std::size(kConverted); ++i)
        XESetWireToEvent(x, kConverted[i], held.previous[i]);
    held = Conversion{};
}

void X11Lock::Note(const void* event) {
    const auto& e = *static_cast<const XEvent*>(event);
    if (masters_->Tells(event)) {
        Alarm();
        return;
    }
    if (covers_ && covers_->Covers(e.xany.window)) {
        if (e.type == ConfigureNotify)
            covers_->FollowScreen(e.xconfigure.window, e.xconfigure.width, e.xconfigure.height);
        bool obscured = e.type == VisibilityNotify && e.xvisibility.state != VisibilityUnobscured;
        if (obscured || e.type == UnmapNotify || e.type == ConfigureNotify) {
            coversDisturbed_ = true;
            Alarm();
        }
        return;
    }
    if (e.xany.window == root_ && e.type == ConfigureNotify) {
        FollowRoot(e.xconfigure.width, e.xconfigure.height);
        return;
    }
    // The pointer off the saver's window: on another monitor, or over a window above it.
    if (e.xany.window == root_ && e.type == MotionNotify) {
        KeepPointerHome(e.xmotion.x_root, e.xmotion.y_root);
        return;
    }
    if (e.xany.window != window_)
        return;
    if (shapeEvent_ >= 0 && e.type == shapeEvent_ + ShapeNotify) {
        if (reinterpret_cast<const XShapeEvent&>(e).shaped) {
            shaped_ = true;
            Alarm();
        }
        return;
    }
    switch (e.type) {
        case VisibilityNotify:
            if (e.xvisibility.state != VisibilityUnobscured)
                Alarm();
            break;
        case UnmapNotify:
        case MapNotify:
        case ConfigureNotify:
        case ReparentNotify:
            Alarm();
            break;
        case PropertyNotify:
            if (e.xproperty.atom == opacity_ && e.xproperty.state == PropertyNewValue)
                Alarm();
            break;
        default:
            break;
    }
}

void X11Lock::Hold(uint64_t now) {
    if (now < due_)
        return;
    if (alarmed_)
        watchfulUntil_ = now + kWatchfulMs;
    alarmed_ = false;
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
    bool watchful = now < watchfulUntil_;
    due_ =
        now + (whole ? (watchful ? kRecheckMs : kCheckMs) : (watchful ? kRetryMs : kSlowRetryMs));
}

// Every keyboard and pointer, onto the root; whether all are held. Every key is reported
// on the root, wherever the focus is, and made the window's (ConvertForTheLock). Taken
// again at every check without asking first: a grab this connection holds is only
// renewed, and the answer is the server's word on whether it is ours. The pointer stays
// on the saver's screen.
bool X11Lock::Grab() {
    Display* x = static_cast<Display*>(display_);
    int keyboard = XGrabKeyboard(x, root_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    int pointer = XGrabPointer(x, root_, True, PointerMotionMask, GrabModeAsync, GrabModeAsync,
                               root_, None, CurrentTime);
    bool masters = masters_->Grab();
    return keyboard == GrabSuccess && pointer == GrabSuccess && masters;
}

// Grabs, undoes what others did to the window, maps, raises and focuses it as far as
// needed; whether all of it holds now.
bool X11Lock::Retake() {
    Display* x = static_cast<Display*>(display_);
    bool held = Grab();
    // A compositor's see-through, set by another client.
    XDeleteProperty(x, window_, opacity_);
    if (shaped_)
        ClearShape();
    if (!PutBackIntoRoot()) {
        XFlush(x);
        return false;
    }
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x, window_, &attributes))
        return false;
    if (attributes.map_state != IsViewable) {
        // Unmapped from outside; the grabs hold meanwhile, and the focus is set once the
        // server has mapped it again.
        XMapRaised(x, window_);
        XFlush(x);
        return false;
    }
    // Moved or resized from outside (nothing manages it that could refuse).
    if (X11Rect{attributes.x, attributes.y, attributes.width, attributes.height} != home_)
        XMoveResizeWindow(x, window_, home_.x, home_.y, home_.width, home_.height);
    if (covers_ && coversDisturbed_) {
        covers_->Raise();
        coversDisturbed_ = false;
    }
    if (CoveredByAnotherWindow())
        XRaiseWindow(x, window_);
    // Set without asking first: the server does nothing for a focus already there, and
    // asking would cost a round trip each check.
    XSetInputFocus(x, window_, RevertToParent, CurrentTime);
    XFlush(x);
    return held;
}

// The whole window shows again, and takes every click on it.
void X11Lock::ClearShape() {
    Display* x = static_cast<Display*>(display_);
    for (int kind : {ShapeBounding, ShapeClip, ShapeInput})
        XShapeCombineMask(x, window_, kind, 0, 0, None, ShapeSet);
    shaped_ = false;
}

// Whether the window is a child of the root; if another client reparented it, it is put
// back (and mapped, where its new parent was not), and false.
bool X11Lock::PutBackIntoRoot() {
    Display* x = static_cast<Display*>(display_);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, window_, &root, &parent, &children, &count))
        return false;
    if (children)
        XFree(children);
    if (parent == root_)
        return true;
    XReparentWindow(x, window_, root_, home_.x, home_.y);
    XMapRaised(x, window_);
    return false;
}

// Whether a mapped window lies above ours where ours is, override-redirect ones (another
// client's pop-up, a window manager's frame that is one) as much as managed ones.
bool X11Lock::CoveredByAnotherWindow() {
    Display* x = static_cast<Display*>(display_);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, root_, &root, &parent, &children, &count))
        return false;
    Window* end = children + count;
    Window* own = std::find(children, end, window_);
    bool covered = false;
    for (Window* above = own == end ? end : own + 1; above < end && !covered; ++above) {
        XWindowAttributes attributes;
        covered =
            XGetWindowAttributes(x, *above, &attributes) && attributes.map_state == IsViewable &&
            attributes.x < home_.x + home_.width && home_.x < attributes.x + attributes.width &&
            attributes.y < home_.y + home_.height && home_.y < attributes.y + attributes.height;
    }
    if (children)
        XFree(children);
    return covered;
}

// The pointer stays where the saver's window is: a confinement of the server's to the
// window would end the grab as soon as another client unmapped the window. Taken there
// from elsewhere, it arrives as the motion of a real mouse would.
void X11Lock::KeepPointerHome(int x, int y) {
    int homeX = std::clamp(x, home_.x, home_.x + home_.width - 1);
    int homeY = std::clamp(y, home_.y, home_.y + home_.height - 1);
    if (homeX != x || homeY != y)
        XWarpPointer(static_cast<Display*>(display_), None, root_, 0, 0, 0, 0, homeX, homeY);
}

// A saver that covered the whole root goes on covering it when the root changes size
// (RandR), the new part black: what the program sees as the screen stays as it was.
void X11Lock::FollowRoot(int width, int height) {
    X11Rect root{0, 0, width, height};
    if (root == rootRect_)
        return;
    if (home_ == rootRect_) {
        Display* x = static_cast<Display*>(display_);
        home_ = root;
        XSetWindowBackground(x, window_, BlackPixel(x, DefaultScreen(x)));
    }
    rootRect_ = root;
    Alarm();
}

}  // namespace w16::display
