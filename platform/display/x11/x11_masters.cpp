// Grabbing the master devices beside a client's own pair, with XInput 2.
#include "display/x11/x11_masters.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <cstring>

namespace w16::display {

X11Masters::X11Masters(void* display, unsigned long root, unsigned long saver)
    : display_(display), root_(root) {
    Display* x = static_cast<Display*>(display_);
    int event = 0, error = 0, opcode = 0;
    if (!XQueryExtension(x, "XInputExtension", &opcode, &event, &error))
        return;
    // The version SDL asks for on the same connection: a server refuses a second, other one.
    int major = 2, minor = 2;
    if (XIQueryVersion(x, &major, &minor) != Success || major < 2)
        return;
    opcode_ = opcode;
    Select(root_, XIAllDevices, XI_HierarchyChanged);
    Select(saver, XIAllMasterDevices, XI_FocusOut);
}

X11Masters::~X11Masters() {
    Display* x = static_cast<Display*>(display_);
    for (int device : grabbed_) XIUngrabDevice(x, device, CurrentTime);
    XFlush(x);
}

// One more event of the window for the device (or all of them), added to what this
// connection (SDL too) selects there already: a selection replaces the one before it.
void X11Masters::Select(unsigned long window, int deviceid, int event) {
    Display* x = static_cast<Display*>(display_);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    int count = 0;
    XIEventMask* selected = XIGetSelectedEvents(x, window, &count);
    for (int i = 0; i < count; ++i) {
        if (selected[i].deviceid == deviceid)
            std::memcpy(bits, selected[i].mask,
                        std::min<std::size_t>(selected[i].mask_len, sizeof bits));
    }
    if (selected)
        XFree(selected);
    XISetMask(bits, event);
    XIEventMask mask{deviceid, sizeof bits, bits};
    XISelectEvents(x, window, &mask, 1);
}

// The master devices but the pointer the server pairs with this connection (what the core
// grabs hold) and that pointer's keyboard.
std::vector<int> X11Masters::Others() const {
    Display* x = static_cast<Display*>(display_);
    int own = 0;
    XIGetClientPointer(x, None, &own);
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(x, XIAllMasterDevices, &count);
    std::vector<int> others;
    for (int i = 0; i < count; ++i) {
        const XIDeviceInfo& device = devices[i];
        bool master = device.use == XIMasterPointer || device.use == XIMasterKeyboard;
        if (master && device.deviceid != own && device.attachment != own)
            others.push_back(device.deviceid);
    }
    if (devices)
        XIFreeDeviceInfo(devices);
    return others;
}

bool X11Masters::Grab() {
    if (opcode_ < 0)
        return true;
    Display* x = static_cast<Display*>(display_);
    // No event selected: what these devices type and click goes nowhere.
    unsigned char none[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask mask{XIAllMasterDevices, sizeof none, none};
    bool all = true;
    grabbed_.clear();
    for (int device : Others()) {
        Status status = XIGrabDevice(x, device, root_, CurrentTime, None, XIGrabModeAsync,
                                     XIGrabModeAsync, False, &mask);
        if (status == GrabSuccess)
            grabbed_.push_back(device);
        else
            all = false;
    }
    return all;
}

bool X11Masters::Tells(const void* event) const {
    const auto& e = *static_cast<const XEvent*>(event);
    return opcode_ >= 0 && e.type == GenericEvent && e.xcookie.extension == opcode_ &&
           (e.xcookie.evtype == XI_HierarchyChanged || e.xcookie.evtype == XI_FocusOut);
}

}  // namespace w16::display
