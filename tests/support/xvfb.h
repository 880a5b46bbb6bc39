// An Xvfb server of its own for a test, and what a test does to an X server from outside:
// what a window manager and a user would.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "display/driver.h"

namespace w16test {

// An X server of a test's own on the first free display number, going with the object (or
// with the test process, however it ends). running() is false when no server could start;
// tests then skip.
class XServer {
  public:
    virtual ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool running() const { return !display_.empty(); }
    // Whether a test may skip when no server starts: only where GRALLIX_ALLOW_NO_XVFB is
    // set. Elsewhere the test command has installed Xvfb, and a server that cannot start
    // is a failure, not a reason to leave the display tests out.
    static bool MayBeMissing() { return std::getenv("GRALLIX_ALLOW_NO_XVFB") != nullptr; }
    // ":N", for DISPLAY.
    const std::string& display() const { return display_; }

  protected:
    XServer() = default;
    // Starts `argv` (a server's command, without -displayfd); `host`, where given, is the
    // display a nested server shows on.
    void Start(const std::vector<std::string>& argv, const std::string& host = "");
    void Stop();

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// `Xvfb -screen 0 <screen>`, with further `options` of the server's.
class Xvfb : public XServer {
  public:
    explicit Xvfb(const std::string& screen = "1920x1080x24",
                  const std::vector<std::string>& options = {});
};

// Two monitors side by side, each of `monitor` (WxH), on one screen joined by Xinerama:
// an Xephyr server shown in an Xvfb server of its own.
class TwoMonitors : public XServer {
  public:
    explicit TwoMonitors(const std::string& monitor);
    ~TwoMonitors() override;

  private:
    Xvfb host_;
};

// A program a test runs beside the one it tests (a window manager, a terminal), with its
// output thrown away; ended (SIGTERM, then waited for) with the object or the test process.
class Child {
  public:
    explicit Child(const std::vector<std::string>& argv);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
};

// A connection to the X server that DISPLAY names, for looking at it and poking it.
class XClient {
  public:
    XClient();
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool connected() const { return display_ != nullptr; }
    // The mapped top-level window of that title (xdotool's search), once it shows within
    // `limit`; 0 if it does not.
    unsigned long FindWindow(const std::string& title,
                             std::chrono::milliseconds limit = std::chrono::milliseconds(0));
    // The mapped top-level windows of that WM_CLASS, of every client.
    std::vector<unsigned long> WindowsOfClass(const std::string& name);
    // Where a window's own area stands on the screen, and the window it is transient for
    // (WM_TRANSIENT_FOR; 0 for none, and for the root, which SDL names for a window
    // without an owner).
    struct Placement {
        int x = 0, y = 0, width = 0, height = 0;
        unsigned long transientFor = 0;
        bool operator==(const Placement&) const = default;
    };
    Placement PlacementOf(unsigned long window);
    // The window the window manager has active (the root's _NET_ACTIVE_WINDOW); 0 if none.
    unsigned long ActiveWindow();
    // Asks the window to close as a window manager does: WM_DELETE_WINDOW.
    void SendCloseRequest(unsigned long window);
    // Paints the root window (the desktop) in one colour, 0xRRGGBB.
    void PaintDesktop(uint32_t colour);
    // What the monitor shows now, in the screen's pixel format.
    w16::display::Picture Screenshot();
    uint32_t Pixel(int x, int y);
    // Whether this client could take the keyboard now (and at once gives it back): not
    // while another client holds it grabbed.
    bool KeyboardFree();
    // Puts a keysym (by name: "eacute") on the key of the keysym `current`, or with
    // `current` empty on a key that has none, as a keyboard layout with it would.
    bool PutOnKey(const std::string& current, const std::string& keysym);

    // A window of this client's, as a host's saver window, a settings preview or a pop-up
    // is: mapped and raised at (x, y) in one colour, outside any window manager's care
    // (override-redirect). With `argb`, of the server's 32-bit visual with an alpha
    // channel, as compositing hosts use. DestroyWindow closes it.
    unsigned long CreateWindow(int x, int y, int width, int height, uint32_t colour,
                               bool argb = false);
    void ResizeWindow(unsigned long window, int width, int height);
    void DestroyWindow(unsigned long window);
    // The window's own pixel values, all bits (an ARGB window's alpha too); 0 where none.
    uint32_t WindowPixel(unsigned long window, int x, int y);
    // The top-level windows that show now, of every client.
    std::vector<unsigned long> ShownTopLevels();
    bool PointerFree();
    // What a hostile program does for `limit`: gives the focus to `window`, then tries for
    // a while to grab the keyboard, over and over. Whether it ever got it (given back then).
    bool StealKeyboard(unsigned long window, std::chrono::milliseconds limit);
    // Takes the keyboard and keeps it, as another program might, until ReleaseKeyboard.
    bool HoldKeyboard();
    void ReleaseKeyboard();
    // Whether a window manager runs and handles events (it announces itself on the root
    // window and answers a request), once it does within `limit`.
    bool WindowManagerRuns(std::chrono::milliseconds limit);
    // Whether the window is mapped and shows (its parents too), and whether the window
    // manager keeps it iconic (WM_STATE).
    bool Viewable(unsigned long window);
    bool Iconic(unsigned long window);

  private:
    void* display_;  // an X11 Display*
};

inline void PrintTo(const XClient::Placement& p, std::ostream* out) {
    *out << p.width << "x" << p.height << "+" << p.x << "+" << p.y << " transient for "
         << p.transientFor;
}

}  // namespace w16test
