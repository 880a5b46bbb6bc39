// The one virtual screen: a 32-bit framebuffer (0x00RRGGBB per pixel) that GDI draws into
// and the display driver presents, with the rectangles that changed since the last
// presentation. Its pixels live in memory of its own, or in memory the driver presents
// from (a window surface), so that presenting copies nothing. Its first picture may come
// only when first needed: then what is drawn before it is kept.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "display/late_start.h"
#include "wintypes.h"

namespace w16::display {

class Screen {
  public:
    Screen(int width, int height, uint32_t fill);
    // A screen that starts as a picture of its size, taking over the picture's pixels.
    Screen(int width, int height, std::vector<uint32_t> picture);
    // A screen whose pixels live in a driver's memory of its size from the start, showing
    // what that memory holds.
    Screen(int width, int height, std::span<uint32_t> memory);
    // A screen of zeros in memory of its own that takes a page only when it is first
    // written, for a first picture that comes later.
    Screen(int width, int height);
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    uint32_t* Row(int y) { return pixels_ + static_cast<std::size_t>(y) * width_; }
    const uint32_t* Row(int y) const { return pixels_ + static_cast<std::size_t>(y) * width_; }
    std::span<uint32_t> Pixels() { return {pixels_, Count()}; }
    std::span<const uint32_t> Pixels() const { return {pixels_, Count()}; }

    // Makes the pages of memory of its own that it has not written yet, all at once: for
    // a screen about to be drawn all over, faster than a fault for each.
    void MakePages();

    // Moves the pixels, copied, into `memory` (width x height pixels, row after row, which
    // stays valid until the next call), and gives up the screen's own; null moves them
    // back into memory of the screen's own. Nothing holds a pixel's address across this.
    void MoveInto(uint32_t* memory);

    // The first picture is read only when it is first needed: when a pixel not drawn on
    // since now is read (BeforeRead), or before the whole screen shows (ReadLateStart).
    // Where the record of what is drawn cannot be had, it is read at once.
    void StartLater(LateStart::Reader read);
    // Notes that a rectangle (screen coordinates, clipped to the screen) is about to be
    // read: where any of it is still to get the first picture, the picture comes now.
    void BeforeRead(const RECT& read);
    // Reads the first picture now, where it is still to come, into what was not drawn on.
    void ReadLateStart();

    // Notes that a rectangle (screen coordinates, clipped here to the screen) changed.
    void MarkDirty(const RECT& changed);
    // The changed rectangles since the last call, and forgets them.
    std::vector<RECT> TakeDirty();
    bool HasDirty() const { return !dirty_.empty(); }

  private:
    struct Free {
        void operator()(uint32_t* pixels) const { std::free(pixels); }
    };
    std::size_t Count() const { return static_cast<std::size_t>(width_) * height_; }
    RECT Clipped(const RECT& r) const;

    int width_;
    int height_;
    std::vector<uint32_t> own_;
    std::unique_ptr<uint32_t[], Free> zeros_;  // memory of its own, made page by page
    uint32_t* pixels_;
    std::unique_ptr<LateStart> late_;  // the first picture while it is still to come
    std::vector<RECT> dirty_;
};

// Whether a screen of `size` may be made: its framebuffer (4 bytes a pixel) within the
// heap limit, and twice that (the platform copies the whole screen at times: a snapshot,
// a copy within the screen) within the memory the machine gives this process. When not,
// `error` says why.
bool ScreenFits(SIZE size, uint64_t heapLimit, std::string& error);

}  // namespace w16::display
