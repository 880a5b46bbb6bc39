// X11 pixels as the screen's: a TrueColor or DirectColor visual's layout, and reading a
// window's pixels back.
#pragma once

#include <cstdint>
#include <optional>

#include "display/driver.h"

namespace w16::display {

// A TrueColor or DirectColor visual's pixel layout.
struct PixelFormat {
    unsigned long red = 0, green = 0, blue = 0;  // the channel masks
    // The depth's bits that are no colour: alpha in a 32-bit visual, set opaque, or a
    // compositing manager would show the saver as not there at all.
    unsigned long opaque = 0;

    unsigned long Pack(uint32_t rgb) const;      // 0x00RRGGBB to a pixel
    uint32_t Unpack(unsigned long pixel) const;  // and back
};

// The part of the drawable (a window or the root) at (x, y) of the given size on `display`
// (an X11 Display*), as the screen's pixels; nullopt where the server gives none (a window
// not viewable, a part outside it).
std::optional<Picture> ReadX11Pixels(void* display, unsigned long drawable, int x, int y, int width,
                                     int height);

}  // namespace w16::display
