// The picture of a module's icon resource, for whoever shows it outside the platform's own
// screen: the window system's icon of the program's windows, the desktop's icon theme.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "kernel/module_image.h"

namespace w16::kernel {

// A picture with transparency, row after row, top row first; each pixel 0xAARRGGBB, fully
// transparent (0) where the icon's mask lets the screen show through.
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// The RT_GROUP_ICON resource `id` of the module, as the image its directory names that the
// loader would take (the largest, then the deepest): found, decoded from the RT_ICON bytes
// (uncompressed, 1, 4, 8, 24 or 32 bits a pixel) and its AND mask applied. Nullopt where
// the module has no such icon or its bytes are malformed.
std::optional<IconImage> DecodeGroupIcon(const ModuleImage& image, WORD id);

}  // namespace w16::kernel
