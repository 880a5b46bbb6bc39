// What an attacker of a running saver does on the X server from a connection of its own,
// and what a test looks at from it: the windows on top, the screens' pixels, the grabs.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "display/driver.h"
#include "support/xvfb.h"

namespace w16test {

// A screen that changes size while a test runs, as a monitor's resolution does through
// RandR: a resizeable Xephyr shown in an Xvfb of its own, whose window the test resizes.
class ResizableScreen : public XServer {
  public:
    explicit ResizableScreen(const std::string& size);
    ~ResizableScreen() override;
    // Resizes the host's window, which Xephyr follows with its root; whether it was found.
    bool Resize(int width, int height);

  private:
    Xvfb host_;
};

class Attacker {
  public:
    Attacker();
    ~Attacker();
    Attacker(const Attacker&) = delete;
    Attacker& operator=(const Attacker&) = delete;

    bool connected() const { return display_ != nullptr; }

    // The top-most mapped child of the root of `screen`; 0 for none.
    unsigned long TopMost(int screen);
    unsigned long ParentOf(unsigned long window);
    unsigned long Root(int screen);
    // What the root of `screen` shows now, at its size now.
    w16::display::Picture Screenshot(int screen);
    bool HasProperty(unsigned long window, const std::string& name);
    bool Shaped(unsigned long window);

    // Shapes the window to a `width` x `height` rectangle at its corner.
    void Shape(unsigned long window, int width, int height);
    // Reparents the window into a new 200x200 window of this client's, mapped or not.
    void Reparent(unsigned long window, bool parentMapped);
    // Sets the compositor's opacity of the window (0xFFFFFFFF: opaque).
    void SetOpacity(unsigned long window, uint32_t opacity);
    // Whether a client sets the root's property `name` (again) within `limit` of the start
    // of `meanwhile`: a window manager does at its start.
    bool RootPropertySetDuring(const std::string& name, const std::function<void()>& meanwhile,
                               std::chrono::milliseconds limit);
    // Unmaps the window, gives the focus to `target` and types `count` letters on the core
    // keyboard at once, one each 2.5 ms, as fast as a program does.
    void UnmapAndType(unsigned long window, unsigned long target, int count);
    // Tries to grab the keyboard every millisecond from a connection of its own while
    // `meanwhile` runs; how often it got it.
    int GrabKeyboardMeanwhile(const std::function<void()>& meanwhile);

    // Adds a master keyboard and pointer pair (XInput 2) to the server; whether it could.
    bool AddMaster();
    // Types `text` (letters) on the added master keyboard, its focus given to `window`.
    bool TypeOnAddedMaster(unsigned long window, const std::string& text);
    // Whether another client holds the added master keyboard and pointer both: this
    // client cannot grab either.
    bool AddedMasterHeld();
    // Whether a compositing manager runs on `screen` (it owns _NET_WM_CM_S<screen>).
    bool CompositorRuns(int screen);

  private:
    void* display_;  // an X11 Display*
    int masterKeyboard_ = 0, masterPointer_ = 0, masterTyping_ = 0;
    unsigned long parent_ = 0;
};

}  // namespace w16test
