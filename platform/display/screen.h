// The one virtual screen: a 32-bit framebuffer (0x00RRGGBB per pixel) that GDI draws into
// and the display driver presents, with the rectangles that changed since the last
// presentation. Its pixels live in memory of its own, or in memory the driver presents
// from (a window surface), so that presenting copies nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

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
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    uint32_t* Row(int y) { return pixels_ + static_cast<std::size_t>(y) * width_; }
    const uint32_t* Row(int y) const { return pixels_ + static_cast<std::size_t>(y) * width_; }
    std::span<uint32_t> Pixels() { return {pixels_, Count()}; }
    std::span<const uint32_t> Pixels() const { return {pixels_, Count()}; }

    // Moves the pixels, copied, into `memory` (width x height pixels, row after row, which
    // stays valid until the next call), and gives up the screen's own; null moves them
    // back into memory of the screen's own. Nothing holds a pixel's address across this.
    void MoveInto(uint32_t* memory);

    // Notes that a rectangle (screen coordinates, clipped here to the screen) changed.
    void MarkDirty(const RECT& changed);
    // The changed rectangles since the last call, and forgets them.
    std::vector<RECT> TakeDirty();
    bool HasDirty() const { return !dirty_.empty(); }

  private:
    std::size_t Count() const { return static_cast<std::size_t>(width_) * height_; }

    int width_;
    int height_;
    std::vector<uint32_t> own_;
    uint32_t* pixels_;
    std::vector<RECT> dirty_;
};

// Whether a screen of `size` may be made: its framebuffer (4 bytes a pixel) within the
// heap limit, and twice that (the platform copies the whole screen at times: a snapshot,
// a copy within the screen) within the memory the machine gives this process. When not,
// `error` says why.
bool ScreenFits(SIZE size, uint64_t heapLimit, std::string& error);

}  // namespace w16::display
