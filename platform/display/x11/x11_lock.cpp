// Holding a running saver on top with the keyboard and the pointer, against other clients.
#include "display/x11/x11_lock.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>

namespace w16::display {

X11Lock::X11Lock(void* display, unsigned long window, X11Covers* covers, uint64_t now)
    : display_(display),
      window_(window),
      covers_(covers),
      due_(now),
      last_(now),
      missingSince_(now) {
    Display* x = static_cast<Display*>(display_);
    // Besides what SDL selects: being covered, and the pointer grab changing hands. But not
    // the focus: SDL lets go of every grab of its connection, ours too, the moment another
    // client takes the focus away, and would hand the keyboard to whoever grabs next. Under
    // our grab the keys come here wherever the focus is; it is put back at the checks.
    XWindowAttributes attributes;
    long mask = VisibilityChangeMask | StructureNotifyMask | EnterWindowMask | LeaveWindowMask;
    if (XGetWindowAttributes(x, window_, &attributes)) {
        mask |= attributes.your_event_mask & ~FocusChangeMask;
        home_ = X11Rect{attributes.x, attributes.y, attributes.width, attributes.height};
    }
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
        if (obscured || e.type == UnmapNotify || e.type == ConfigureNotify) {
            coversDisturbed_ = true;
            Suspect();
        }
        return;
    }
    if (e.xany.window != window_)
        return;
    switch (e.type) {
        case VisibilityNotify:
            if (e.xvisibility.state != VisibilityUnobscured)
                Suspect();
            break;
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
    // Moved or resized from outside (nothing manages it that could refuse).
    if (X11Rect{attributes.x, attributes.y, attributes.width, attributes.height} != home_)
        XMoveResizeWindow(x, window_, home_.x, home_.y, home_.width, home_.height);
    if (covers_ && coversDisturbed_) {
        covers_->Raise();
        coversDisturbed_ = false;
    }
    if (CoveredByAManagedWindow())
        XRaiseWindow(x, window_);
    // Set without asking first: the server does nothing for a focus already there, and
    // asking would cost a round trip each check.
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
    Window root = DefaultRootWindow(x), parent = 0, top = window_;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, root, &root, &parent, &children, &count))
        return false;
    // The saver's window as a child of the root: itself, unless a window manager framed it.
    if (std::find(children, children + count, window_) == children + count) {
        for (Window at = window_;; at = parent) {
            Window* below = nullptr;
            unsigned n = 0;
            bool known = XQueryTree(x, at, &root, &parent, &below, &n);
            if (below)
                XFree(below);
            if (!known) {
                XFree(children);
                return false;
            }
            top = at;
            if (parent == root || parent == 0)
                break;
        }
    }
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
