// Pixel storage for bitmaps: handing it out and keeping deleted bitmaps' for reuse.
#include "gdi/pixel_store.h"

#include <utility>

namespace w16::gdi {

std::vector<uint32_t> PixelStore::Take(std::size_t count, bool reuse) {
    if (reuse) {
        for (auto it = spare_.begin(); it != spare_.end(); ++it) {
            if (it->size() == count) {
                std::vector<uint32_t> pixels = std::move(*it);
                spare_.erase(it);
                return pixels;
            }
        }
    }
    return std::vector<uint32_t>(count, 0);
}

void PixelStore::Give(std::vector<uint32_t> pixels) {
    constexpr std::size_t kSpares = 4, kLargest = 4u << 20;  // pixels
    if (pixels.empty() || pixels.size() > kLargest)
        return;
    if (spare_.size() == kSpares)
        spare_.erase(spare_.begin());
    spare_.push_back(std::move(pixels));
}

}  // namespace w16::gdi
