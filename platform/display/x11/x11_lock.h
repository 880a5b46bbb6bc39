// A running saver's window held on top with the keyboard and the pointer (X11).
#pragma once

#include <cstdint>
#include <optional>

#include "display/x11/x11_covers.h"
#include "display/x11/x11_masters.h"

namespace w16::display {

// Holds a running saver's window above every other window, override-redirect ones too,
// mapped, a child of the root, unshaped, opaque, over the whole root where it covered it,
// with the input focus, and holds every keyboard and pointer of the server; whatever of
// this another client undoes is taken back at once, and checked again within a few
// milliseconds, the once-a-second check the backstop.
//
// The core grabs are the root's, not the window's: a grab on a window ends when the
// window stops being viewable (unmapped, reparented into an unmapped window), and the
// root never does. Every key is reported on the root and handed to the saver's window
// as Xlib reads it, wherever the focus is (another client may move it away at any
// moment). The pointer's events that would come to this connection anyway come through
// the window under it (owner events), any other click goes to the root, where nothing
// takes it, and a motion there takes the pointer back onto the window.
//
// The grabs are taken on SDL's own connection (`display`, an X11 Display*) so that SDL
// still reads the input. SDL lets go of every grab of its connection when it believes its
// window gained or lost the focus or was mapped with it, and when the pointer crosses into
// or out of the window: it is told of neither.
class X11Lock {
  public:
    // Takes the grabs at once, before the window maps. `covers` (may be null) are held
    // on top too, and kept to the monitors and screens there are.
    X11Lock(void* display, unsigned long window, X11Covers* covers, uint64_t now);
    ~X11Lock();
    X11Lock(const X11Lock&) = delete;
    X11Lock& operator=(const X11Lock&) = delete;

    // An X event SDL passed on (an XEvent*): one that may have cost the lock anything
    // makes the next Hold come at once.
    void Note(const void* event);
    // Something outside X events hints at a loss (SDL's own focus or visibility events).
    void Alarm() {
        due_ = 0;
        alarmed_ = true;
    }
    // When Hold wants to run next, on the clock `now` is measured on.
    uint64_t due() const { return due_; }
    // Takes back what is missing once due; does nothing before.
    void Hold(uint64_t now);

  private:
    bool Grab();
    bool Retake();
    bool PutBackIntoRoot();
    void ClearShape();
    bool CoveredByAnotherWindow();
    void FollowRoot(int width, int height);
    void KeepPointerHome(int x, int y);

    // How often a missing grab is tried again and a lock that seems whole checked again
    // while a loss is recent, and how long that lasts; then how often a missing grab is
    // tried and a whole lock checked for a loss no event told of. Another client only
    // gets a grab in a moment ours lapsed.
    static constexpr uint64_t kRetryMs = 3;
    static constexpr uint64_t kRecheckMs = 10;
    static constexpr uint64_t kWatchfulMs = 300;
    static constexpr uint64_t kSlowRetryMs = 100;
    static constexpr uint64_t kCheckMs = 1000;
    // A grab still missing after this long is reported, once.
    static constexpr uint64_t kReportMs = 3000;

    void* display_;
    unsigned long window_;
    unsigned long root_;
    X11Covers* covers_;
    std::optional<X11Masters> masters_;
    X11Rect home_;  // where the window is to stay, in the root's coordinates
    X11Rect rootRect_;
    int shapeEvent_ = -1;  // the shape extension's ShapeNotify, where it is there
    unsigned long opacity_ = 0;
    uint64_t due_;
    uint64_t watchfulUntil_ = 0;
    uint64_t missingSince_;
    bool alarmed_ = true;
    bool whole_ = false;
    bool coversDisturbed_ = false;
    bool shaped_ = true;
    bool reported_ = false;
};

}  // namespace w16::display
