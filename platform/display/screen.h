// The one virtual screen: a 32-bit framebuffer (0x00RRGGBB per pixel) that GDI draws into
// and the display driver presents, with the rectangles that changed since the last
// presentation.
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

    int width() const { return width_; }
    int height() const { return height_; }
    uint32_t* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    const uint32_t* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    std::span<uint32_t> Pixels() { return pixels_; }
    std::span<const uint32_t> Pixels() const { return pixels_; }

    // Notes that a rectangle (screen coordinates, clipped here to the screen) changed.
    void MarkDirty(const RECT& changed);
    // The changed rectangles since the last call, and forgets them.
    std::vector<RECT> TakeDirty();
    bool HasDirty() const { return !dirty_.empty(); }

private:
    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
    std::vector<RECT> dirty_;
};

// Whether a screen of `size` may be made: its framebuffer (4 bytes a pixel) within the
// heap limit, and twice that (the platform copies the whole screen at times: a snapshot,
// a copy within the screen) within the memory the machine gives this process. When not,
// `error` says why.
bool ScreenFits(SIZE size, uint64_t heapLimit, std::string& error);

}  // namespace w16::display
