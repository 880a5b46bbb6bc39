// A running saver's window held on top with the keyboard and the pointer (X11).
#pragma once

#include <algorithm>
#include <cstdint>

#include "display/x11/x11_covers.h"

namespace w16::display {

// Holds a running saver's window above every window of the window manager's, mapped, with
// the input focus, the keyboard grab and the pointer grab, and takes back whatever of
// these it loses: another client focusing, mapping or raising a window, the window
// unmapped, moved or resized from outside, or a grab taken while ours lapsed. SDL keeps a
// grab only while its window has the focus, and drops every grab of its connection when
// the focus goes, so the grabs are taken here, on SDL's own connection (`display`, an X11
// Display*) so that SDL still reads the input, and SDL is not told of focus changes.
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
    X11Rect home_;  // where the window is to stay, in the root's coordinates
    uint64_t due_;
    uint64_t last_;
    uint64_t missingSince_;
    bool whole_ = false;
    bool coversDisturbed_ = false;
    bool reported_ = false;
};

}  // namespace w16::display
