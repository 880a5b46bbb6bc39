// Converting X11 pixels to the screen's and back, and reading a drawable's.
#include "display/x11/x11_pixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <memory>

#include "display/x11/x11_errors.h"

namespace w16::display {
namespace {

// Fetches part of a drawable as an XImage and turns it into 0x00RRGGBB pixels, and converts single
// colours both ways by a visual's channel masks. ReadX11Pixels takes the masks from the image,
// masks whole words where the layout already matches, and otherwise unpacks pixel by pixel. This
// deleter frees the image and its data on each way out.
struct ImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

int ShiftOf(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

unsigned long PackChannel(uint32_t value, unsigned long mask) {
    if (!mask)
        return 0;
    int shift = ShiftOf(mask);
    unsigned long top = mask >> shift;
    // Adding 127 rounds to the nearest step, and the shift applies last: 128 under mask 0xF800
    // gives (128 * 31 + 127) / 255 = 16, then 0x8000.
    return (static_cast<unsigned long>(value) * top + 127) / 255 << shift;
}

uint32_t UnpackChannel(unsigned long pixel, unsigned long mask) {
    // An empty mask would make top zero and the division below fail.
    if (!mask)
        return 0;
    int shift = ShiftOf(mask);
    unsigned long top = mask >> shift;
    // Rounds down: 16 of 31 gives 131, which packs to 16 again.
    return static_cast<uint32_t>(((pixel & mask) >> shift) * 255 / top);
}

}  // namespace

unsigned long PixelFormat::Pack(uint32_t rgb) const {
    return PackChannel(rgb >> 16 & 0xFF, red) | PackChannel(rgb >> 8 & 0xFF, green) |
           PackChannel(rgb & 0xFF, blue) | opaque;
}

uint32_t PixelFormat::Unpack(unsigned long pixel) const {
    return UnpackChannel(pixel, red) << 16 | UnpackChannel(pixel, green) << 8 |
           UnpackChannel(pixel, blue);
}

std::optional<Picture> ReadX11Pixels(void* display, unsigned long drawable, int x, int y, int width,
                                     int height) {
    if (width <= 0 || height <= 0)
        return std::nullopt;
    auto* d = static_cast<Display*>(display);
    // Set before the request, since XGetImage raises an X error for a window that is not viewable.
    X11ErrorTrap trap(d);
    std::unique_ptr<XImage, ImageDestroyer> image(
        XGetImage(d, drawable, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                  AllPlanes, ZPixmap));
    if (trap.Failed() || !image)
        return std::nullopt;
    Picture picture{width, height, std::vector<uint32_t>(static_cast<std::size_t>(width) * height)};
    PixelFormat format{image->red_mask, image->green_mask, image->blue_mask};
    // Byte order counts too: the words are read in this machine's order, while XGetPixel handles
    // either.
    bool direct = image->bits_per_pixel == 32 && format.red == 0xFF0000 && format.green == 0xFF00 &&
                  format.blue == 0xFF &&
                  (image->byte_order == LSBFirst) == (std::endian::native == std::endian::little);
    for (int row = 0; row < height; ++row) {
        uint32_t* out = picture.pixels.data() + static_cast<std::size_t>(row) * width;
        if (direct) {
            auto* in = reinterpret_cast<const uint32_t*>(image->data + row * image->bytes_per_line);
            // The top byte may hold alpha or padding.
            for (int col = 0; col < width; ++col) out[col] = in[col] & 0xFFFFFF;
            continue;
        }
        for (int col = 0; col < width; ++col)
            out[col] = format.Unpack(XGetPixel(image.get(), col, row));
    }
    return picture;
}

}  // namespace w16::display
