// File images of the artwork: 4-bit colour BMPs, 1-bit mask BMPs and the 16-colour icon.
//
// Colour BMPs: BITMAPINFOHEADER with biClrUsed 0 and biSizeImage 0, the 16 colours of the
// palette, rows bottom-up. Mask BMPs: black then white in the colour table, bit 0 on the
// animal; biSizeImage is written as the size of the bits or as 0, as the caller asks. The
// icon: one 16-colour image with its XOR bits (black around the figure) and AND mask.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/artgen/raster.h"

namespace artgen {

using Bytes = std::vector<std::uint8_t>;

Bytes EncodeColourBmp(const Sprite& sprite);
Bytes EncodeMaskBmp(const Sprite& sprite, bool recordSizeImage);
Bytes EncodeIcon(const Sprite& sprite);

}  // namespace artgen
