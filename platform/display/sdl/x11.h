// What the SDL driver does with X11 directly: the copy of the desktop that a saver
// starts from, holding a running saver's window on top with the keyboard and the pointer,
// and surviving what the window system does to its window from outside.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "display/driver.h"

namespace w16::display {

// The part of the root window at (x, y) of the given size, as the screen's pixels; nullopt
// where the X server gives none, and under XWayland, whose root is not the desktop.
std::optional<Picture> CopyX11Desktop(int x, int y, int width, int height);

// Keeps X protocol errors from ending the process: Xlib's own handler exits on any, and a
// window the window system destroyed from outside makes every later drawing request
// fail. Errors about windows and drawables are expected then and stay silent; others
// are reported once on stderr.
void IgnoreX11Errors();

// Lets SDL tear down a window that the window system already destroyed: call before and
// after SDL_DestroyWindow. SDL waits for the window's UnmapNotify when it hides it, which
// a destroyed window never sends again; Before queues one on SDL's own connection
// (`display`, an X11 Display*) so that the wait ends (queued needlessly it is an event for
// an unknown window, which SDL ignores). After collects the errors the teardown caused
// while our handler is still in place: SDL puts its own back when it quits.
void BeforeDestroyingLostX11Window(void* display, unsigned long window);
void AfterDestroyingLostX11Window(void* display);

// A rectangle of the X screen, in the root window's coordinates.
struct X11Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const X11Rect&) const = default;
};

// Covers every monitor but the primary one while a saver runs, so that none shows the
// desktop: an override-redirect window on each, black, or showing what that monitor showed
// when the saver started. The monitors are the X server's (Xinerama, which RandR servers
// answer with their monitors); it follows monitors plugged in, removed or moved when told
// to look again.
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
    // Looks at the monitors again, covering new ones and dropping those gone; whether any
    // cover changed.
    bool Follow();
    bool Covers(unsigned long window) const;
    // Maps and raises every cover again.
    void Raise();

  private:
    struct Cover {
        X11Rect rect;
        unsigned long window = 0;
        unsigned long copy = 0;  // a pixmap of what the monitor showed; 0 when black
    };
    std::vector<X11Rect> OtherMonitors() const;
    Cover Copy(X11Rect rect) const;
    void Map(Cover& cover);
    void Drop(Cover& cover);

    void* display_;
    X11Rect primary_;
    bool shown_ = false;
    bool black_ = true;
    std::vector<Cover> covers_;
};

// Holds a running saver's window above every window of the window manager's, mapped, with
// the input focus, the keyboard grab and the pointer grab, and takes back whatever of
// these it loses: another client focusing, mapping or raising a window, the window
// unmapped from outside, or a grab taken while ours lapsed. SDL keeps a grab only while
// its window has the focus, and drops it otherwise, so the grabs are taken here, on SDL's
// own connection (`display`, an X11 Display*) so that SDL still reads the input.
// Override-redirect windows (notification bubbles) may show above the saver, but the
// grabs keep every key and click from them.
class X11Lock {
  public:
    // `covers` (may be null) are held on top too, and kept to the monitors there are.
    X11Lock(void* display, unsigned long window, X11Covers* covers, uint64_t now);
    ~X11Lock();
    X11Lock(const X11Lock&) = delete;
    X11Lock& operator=(const X11Lock&) = delete;

    // An X event SDL passed on (an XEvent*): one that may have cost the window its grabs,
    // its focus or its place on top makes the next Hold come at once.
    void Note(const void* event);
    // Something outside X events hints at a loss (SDL's own focus or visibility events).
    void Suspect() { due_ = std::min(due_, last_ + kSettleMs); }
    // When Hold wants to run next, on the clock `now` is measured on.
    uint64_t due() const { return due_; }
    // Takes back what is missing once due; does nothing before.
    void Hold(uint64_t now);

  private:
    bool Retake();
    bool CoveredByAManagedWindow();

    // How soon a noticed loss is looked at (a burst of events makes one look), how often
    // a missing grab is tried again, and how often a lock that seems whole is checked for
    // a loss no event told of. Another client only gets a grab in a moment ours lapsed.
    static constexpr uint64_t kSettleMs = 10;
    static constexpr uint64_t kRetryMs = 100;
    static constexpr uint64_t kCheckMs = 1000;
    // A grab still missing after this long is reported, once.
    static constexpr uint64_t kReportMs = 3000;

    void* display_;
    unsigned long window_;
    X11Covers* covers_;
    uint64_t due_;
    uint64_t last_;
    uint64_t missingSince_;
    bool whole_ = false;
    bool obscured_ = false;
    bool coversDisturbed_ = false;
    bool reported_ = false;
};

}  // namespace w16::display
