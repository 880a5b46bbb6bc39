// Covering the monitors beside a full-screen saver's own.
#include "display/x11/x11_covers.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>

#include <algorithm>

namespace w16::display {

X11Covers::X11Covers(void* display, X11Rect primary) : display_(display), primary_(primary) {
    int own = DefaultScreen(static_cast<Display*>(display_));
    for (X11Rect rect : OtherMonitors()) covers_.push_back(Copy(rect, own));
    CoverOtherScreens();
}

// A cover over the whole of every X screen but the saver's, told when its root changes
// size. (The screens of a display are fixed for as long as it is open.)
void X11Covers::CoverOtherScreens() {
    Display* x = static_cast<Display*>(display_);
    for (int screen = 0; screen < ScreenCount(x); ++screen) {
        if (screen == DefaultScreen(x))
            continue;
        Window root = RootWindow(x, screen);
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(x, root, &attributes))
            continue;
        XSelectInput(x, root, attributes.your_event_mask | StructureNotifyMask);
        covers_.push_back(Copy(X11Rect{0, 0, attributes.width, attributes.height}, screen));
    }
}

X11Covers::~X11Covers() {
    // Every walk ends before its window goes, and all of them together.
    walks_.EndAll();
    for (Cover& cover : covers_) Drop(cover);
    XFlush(static_cast<Display*>(display_));
}

// The monitors beside the primary one, each once; one that mirrors or overlaps the primary
// is under the saver's own window already.
std::vector<X11Rect> X11Covers::OtherMonitors() const {
    Display* x = static_cast<Display*>(display_);
    std::vector<X11Rect> others;
    int count = 0;
    // No screens where Xinerama is not active (asking whether it is would be another
    // round trip at each of the lock's checks).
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

// A cover for `rect` of the screen, with a copy of what it shows now, windows on it
// included; unmapped until shown.
X11Covers::Cover X11Covers::Copy(X11Rect rect, int screen) const {
    Display* x = static_cast<Display*>(display_);
    Window root = RootWindow(x, screen);
    Cover cover{rect, screen};
    cover.copy = XCreatePixmap(x, root, rect.width, rect.height, DefaultDepth(x, screen));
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
        attributes.background_pixel = BlackPixel(x, cover.screen);
        mask |= CWBackPixel;
    } else {
        attributes.background_pixmap = cover.copy;
        mask |= CWBackPixmap;
    }
    cover.window = XCreateWindow(x, RootWindow(x, cover.screen), cover.rect.x, cover.rect.y,
                                 cover.rect.width, cover.rect.height, 0, CopyFromParent,
                                 InputOutput, CopyFromParent, mask, &attributes);
    XStoreName(x, cover.window, "w16 cover");
    XMapRaised(x, cover.window);
    if (walking_)
        walks_.Start(cover.window, black_ || !cover.copy);
}

void X11Covers::Drop(Cover& cover) {
    Display* x = static_cast<Display*>(display_);
    walks_.End(cover.window);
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

void X11Covers::Walk() {
    walking_ = true;
    for (const Cover& cover : covers_) {
        if (cover.window)
            walks_.Start(cover.window, black_ || !cover.copy);
    }
}

bool X11Covers::Follow() {
    Display* x = static_cast<Display*>(display_);
    walks_.ReapEnded();
    int own = DefaultScreen(x);
    std::vector<X11Rect> monitors = OtherMonitors();
    bool changed = false;
    for (Cover& cover : covers_) {
        if (cover.screen == own &&
            std::find(monitors.begin(), monitors.end(), cover.rect) == monitors.end()) {
            Drop(cover);
            changed = true;
        }
    }
    std::erase_if(covers_, [](const Cover& cover) { return cover.rect.width == 0; });
    for (X11Rect rect : monitors) {
        auto same = [&](const Cover& cover) { return cover.screen == own && cover.rect == rect; };
        if (std::find_if(covers_.begin(), covers_.end(), same) != covers_.end())
            continue;
        // A monitor new since the start shows what is there now: the desktop.
        covers_.push_back(black_ ? Cover{rect, own} : Copy(rect, own));
        if (shown_)
            Map(covers_.back());
        changed = true;
    }
    if (changed)
        XFlush(x);
    return changed;
}

bool X11Covers::Covers(unsigned long window) const {
    Display* x = static_cast<Display*>(display_);
    return std::any_of(covers_.begin(), covers_.end(), [&](const Cover& cover) {
        return cover.window == window ||
               (cover.screen != DefaultScreen(x) && RootWindow(x, cover.screen) == window);
    });
}

// What the screen shows beyond the part of it that was there at the start is the desktop
// as it is now: the part is black.
void X11Covers::FollowScreen(unsigned long root, int width, int height) {
    Display* x = static_cast<Display*>(display_);
    for (Cover& cover : covers_) {
        if (cover.screen == DefaultScreen(x) || RootWindow(x, cover.screen) != root)
            continue;
        cover.rect = X11Rect{0, 0, width, height};
        if (cover.window)
            XSetWindowBackground(x, cover.window, BlackPixel(x, cover.screen));
    }
}

void X11Covers::Raise() {
    Display* x = static_cast<Display*>(display_);
    for (const Cover& cover : covers_) {
        if (!cover.window)
            continue;
        XMoveResizeWindow(x, cover.window, cover.rect.x, cover.rect.y, cover.rect.width,
                          cover.rect.height);
        XMapRaised(x, cover.window);
    }
}

}  // namespace w16::display
