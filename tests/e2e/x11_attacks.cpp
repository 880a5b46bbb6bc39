// An attacker's connection to the X server, and a screen that changes size.
#include "e2e/x11_attacks.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>

namespace w16test {
namespace {

::Display* X(void* display) {
    return static_cast<::Display*>(display);
}

constexpr const char* kMaster = "attacker";

// A window asked about may be gone by the time the server answers (a window manager's
// frames, as it restarts): the question fails, and the test goes on.
int IgnoreError(::Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

ResizableScreen::ResizableScreen(const std::string& size) : host_("2048x1536x24") {
    if (host_.running())
        Start({"Xephyr", "-screen", size, "-resizeable", "-nolisten", "tcp", "-noreset"},
              host_.display());
}

ResizableScreen::~ResizableScreen() {
    Stop();
}

bool ResizableScreen::Resize(int width, int height) {
    std::string command = "DISPLAY=" + host_.display() + " xdotool search --class Xephyr " +
                          "windowsize %@ " + std::to_string(width) + " " + std::to_string(height) +
                          " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

Attacker::Attacker() : display_(XOpenDisplay(nullptr)) {
    XSetErrorHandler(IgnoreError);
}

Attacker::~Attacker() {
    if (display_)
        XCloseDisplay(X(display_));
}

unsigned long Attacker::TopMost(int screen) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    unsigned long top = 0;
    if (!XQueryTree(X(display_), RootWindow(X(display_), screen), &root, &parent, &children,
                    &count))
        return 0;
    for (unsigned i = count; i-- > 0 && !top;) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(X(display_), children[i], &attributes) &&
            attributes.map_state == IsViewable)
            top = children[i];
    }
    if (children)
        XFree(children);
    return top;
}

unsigned long Attacker::ParentOf(unsigned long window) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(X(display_), window, &root, &parent, &children, &count))
        return 0;
    if (children)
        XFree(children);
    return parent;
}

unsigned long Attacker::Root(int screen) {
    return RootWindow(X(display_), screen);
}

w16::display::Picture Attacker::Screenshot(int screen) {
    w16::display::Picture picture;
    Window root = RootWindow(X(display_), screen), ignored = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(X(display_), root, &ignored, &x, &y, &width, &height, &border, &depth))
        return picture;
    XImage* image = XGetImage(X(display_), root, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image)
        return picture;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.pixels.resize(static_cast<std::size_t>(width) * height);
    for (unsigned row = 0; row < height; ++row) {
        for (unsigned col = 0; col < width; ++col)
            picture.pixels[static_cast<std::size_t>(row) * width + col] =
                XGetPixel(image, static_cast<int>(col), static_cast<int>(row)) & 0xFFFFFF;
    }
    XDestroyImage(image);
    return picture;
}

bool Attacker::HasProperty(unsigned long window, const std::string& name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(X(display_), window, XInternAtom(X(display_), name.c_str(), False), 0, 1,
                       False, AnyPropertyType, &type, &format, &count, &left, &data);
    if (data)
        XFree(data);
    return type != 0;
}

bool Attacker::Shaped(unsigned long window) {
    Bool bounding = False, clip = False;
    int x = 0, y = 0, cx = 0, cy = 0;
    unsigned w = 0, h = 0, cw = 0, ch = 0;
    XShapeQueryExtents(X(display_), window, &bounding, &x, &y, &w, &h, &clip, &cx, &cy, &cw, &ch);
    return bounding || clip;
}

void Attacker::Shape(unsigned long window, int width, int height) {
    XRectangle rect{0, 0, static_cast<unsigned short>(width), static_cast<unsigned short>(height)};
    XShapeCombineRectangles(X(display_), window, ShapeBounding, 0, 0, &rect, 1, ShapeSet, Unsorted);
    XShapeCombineRectangles(X(display_), window, ShapeInput, 0, 0, &rect, 1, ShapeSet, Unsorted);
    XSync(X(display_), False);
}

void Attacker::Reparent(unsigned long window, bool parentMapped) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    parent_ =
        XCreateWindow(X(display_), DefaultRootWindow(X(display_)), 10, 10, 200, 200, 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    if (parentMapped)
        XMapRaised(X(display_), parent_);
    XReparentWindow(X(display_), window, parent_, 0, 0);
    XSync(X(display_), False);
}

void Attacker::SetOpacity(unsigned long window, uint32_t opacity) {
    unsigned long value = opacity;
    XChangeProperty(X(display_), window, XInternAtom(X(display_), "_NET_WM_WINDOW_OPACITY", False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
    XSync(X(display_), False);
}

bool Attacker::RootPropertySetDuring(const std::string& name,
                                     const std::function<void()>& meanwhile,
                                     std::chrono::milliseconds limit) {
    ::Display* d = X(display_);
    Window root = DefaultRootWindow(d);
    Atom atom = XInternAtom(d, name.c_str(), False);
    XSelectInput(d, root, PropertyChangeMask);
    XSync(d, False);
    auto end = std::chrono::steady_clock::now() + limit;
    meanwhile();
    bool set = false;
    while (!set && std::chrono::steady_clock::now() < end) {
        XEvent event;
        if (!XCheckTypedWindowEvent(d, root, PropertyNotify, &event)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        set = event.xproperty.atom == atom && event.xproperty.state == PropertyNewValue;
    }
    XSelectInput(d, root, NoEventMask);
    XSync(d, False);
    return set;
}

void Attacker::UnmapAndType(unsigned long window, unsigned long target, int count) {
    ::Display* d = X(display_);
    KeyCode code = XKeysymToKeycode(d, XStringToKeysym("a"));
    XUnmapWindow(d, window);
    XSetInputFocus(d, target, RevertToParent, CurrentTime);
    for (int i = 0; i < count; ++i) {
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        XFlush(d);
        std::this_thread::sleep_for(std::chrono::microseconds(2500));
    }
    XSync(d, False);
}

int Attacker::GrabKeyboardMeanwhile(const std::function<void()>& meanwhile) {
    std::atomic<bool> done = false;
    std::atomic<int> won = 0;
    std::thread grabber([&] {
        ::Display* d = XOpenDisplay(nullptr);
        if (!d)
            return;
        while (!done) {
            if (XGrabKeyboard(d, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync,
                              CurrentTime) == GrabSuccess) {
                ++won;
                XUngrabKeyboard(d, CurrentTime);
            }
            XSync(d, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        XCloseDisplay(d);
    });
    meanwhile();
    done = true;
    grabber.join();
    return won;
}

bool Attacker::AddMaster() {
    ::Display* d = X(display_);
    int major = 2, minor = 2;
    if (XIQueryVersion(d, &major, &minor) != Success)
        return false;
    XIAddMasterInfo add{XIAddMaster, const_cast<char*>(kMaster), True, True};
    XIChangeHierarchy(d, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&add), 1);
    XSync(d, False);
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(d, XIAllDevices, &count);
    std::string prefix = kMaster;
    for (int i = 0; i < count; ++i) {
        std::string name = devices[i].name;
        if (name == prefix + " keyboard")
            masterKeyboard_ = devices[i].deviceid;
        else if (name == prefix + " pointer")
            masterPointer_ = devices[i].deviceid;
        else if (name == prefix + " XTEST keyboard")
            masterTyping_ = devices[i].deviceid;
    }
    if (devices)
        XIFreeDeviceInfo(devices);
    return masterKeyboard_ && masterPointer_ && masterTyping_;
}

bool Attacker::TypeOnAddedMaster(unsigned long window, const std::string& text) {
    ::Display* d = X(display_);
    XISetFocus(d, masterKeyboard_, window, CurrentTime);
    XDevice* device = XOpenDevice(d, static_cast<XID>(masterTyping_));
    if (!device)
        return false;
    for (char c : text) {
        KeyCode code = XKeysymToKeycode(d, XStringToKeysym(std::string(1, c).c_str()));
        XTestFakeDeviceKeyEvent(d, device, code, True, nullptr, 0, CurrentTime);
        XTestFakeDeviceKeyEvent(d, device, code, False, nullptr, 0, CurrentTime);
        XSync(d, False);
    }
    XCloseDevice(d, device);
    XSync(d, False);
    return true;
}

bool Attacker::AddedMasterHeld() {
    ::Display* d = X(display_);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    bool held = true;
    for (int device : {masterKeyboard_, masterPointer_}) {
        Status status = XIGrabDevice(d, device, DefaultRootWindow(d), CurrentTime, None,
                                     XIGrabModeAsync, XIGrabModeAsync, False, &mask);
        if (status == GrabSuccess) {
            XIUngrabDevice(d, device, CurrentTime);
            held = false;
        }
    }
    XSync(d, False);
    return held;
}

bool Attacker::CompositorRuns(int screen) {
    std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    return XGetSelectionOwner(X(display_), XInternAtom(X(display_), name.c_str(), False)) != 0;
}

}  // namespace w16test
