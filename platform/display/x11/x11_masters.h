// Every master keyboard and pointer of the X server held for a running saver (XInput 2).
#pragma once

#include <vector>

namespace w16::display {

// The core grabs hold only the keyboard and pointer a client is paired with: a second pair
// of master devices (another seat, or a program's XIAddMaster) types and clicks around
// them, each with a focus of its own. This grabs every other master device with XInput 2
// onto `window` (the root, which never stops being viewable), selecting none of their
// events, so that their keys and clicks reach no one, and follows masters added later
// when told of a change of the device hierarchy. It also tells when a keyboard's focus
// leaves the saver's window, which SDL must not hear of as a core event. Where the server
// has no XInput 2 it holds nothing, and the core grabs and checks are all there are.
class X11Masters {
  public:
    // `display` is SDL's connection (an X11 Display*); `root` the grab window, `saver` the
    // saver's.
    X11Masters(void* display, unsigned long root, unsigned long saver);
    ~X11Masters();
    X11Masters(const X11Masters&) = delete;
    X11Masters& operator=(const X11Masters&) = delete;

    // Grabs every master device but the connection's own pair, again where held already;
    // whether all of them are held now.
    bool Grab();
    // Whether an X event (an XEvent*) tells of masters added or removed, or of a focus
    // leaving the saver's window.
    bool Tells(const void* event) const;

  private:
    std::vector<int> Others() const;
    void Select(unsigned long window, int deviceid, int event);

    void* display_;
    unsigned long root_;
    int opcode_ = -1;  // the extension's, where XInput 2 is there
    std::vector<int> grabbed_;
};

}  // namespace w16::display
