// The monitors beside a full-screen saver's own, covered while it runs (X11).
#pragma once

#include <vector>

#include "display/x11/monitor_walks.h"

namespace w16::display {

// A rectangle of the X screen, in the root window's coordinates.
struct X11Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const X11Rect&) const = default;
};

// Covers every monitor but the primary one while a saver runs, so that none shows the
// desktop: an override-redirect window on each, black, or showing what that monitor showed
// when the saver started. The monitors are the X server's (Xinerama, which RandR servers
// answer with their monitors) and the display's other X screens, each whole; it follows
// monitors plugged in, removed or moved when told to look again, and screens that change
// size when told of it. Once told to, each cover has a walk of its own (MonitorWalks), which
// ends with its cover.
class X11Covers {
  public:
    // Copies what the other monitors show now: before the saver's window maps. `display`
    // is SDL's connection (an X11 Display*); `primary` the saver's own monitor.
    X11Covers(void* display, X11Rect primary);
    ~X11Covers();
    X11Covers(const X11Covers&) = delete;
    X11Covers& operator=(const X11Covers&) = delete;

    // Maps the covers, black or each showing its copy.
    void Show(bool black);
    // Starts a walk in every cover, and in each one made from now on: once the saver holds
    // the keyboard and the pointer.
    void Walk();
    // Looks at the monitors again, covering new ones and dropping those gone; whether any
    // cover changed.
    bool Follow();
    // Whether the window is a cover, or the root of another screen (whose changes the
    // covers follow: FollowScreen).
    bool Covers(unsigned long window) const;
    // The root of another screen is `width` x `height` now.
    void FollowScreen(unsigned long root, int width, int height);
    // Puts every cover back in its place, mapped and raised.
    void Raise();

  private:
    struct Cover {
        X11Rect rect;
        int screen = 0;  // the X screen, on whose root the cover is
        unsigned long window = 0;
        unsigned long copy = 0;  // a pixmap of what the monitor showed; 0 when black
    };
    std::vector<X11Rect> OtherMonitors() const;
    void CoverOtherScreens();
    Cover Copy(X11Rect rect, int screen) const;
    void Map(Cover& cover);
    void Drop(Cover& cover);

    void* display_;
    X11Rect primary_;
    bool shown_ = false;
    bool black_ = true;
    bool walking_ = false;
    std::vector<Cover> covers_;
    MonitorWalks walks_;
};

}  // namespace w16::display
