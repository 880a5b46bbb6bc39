// Pixel storage for bitmaps, and the storage of deleted bitmaps kept for reuse.
//
// A compatible bitmap's pixels are undefined until drawn on, as on the real system, so
// the storage of a deleted bitmap of the same size is handed out again as it stands: the
// saver makes and deletes one such bitmap every animation step. Other storage comes
// zero-filled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace w16::gdi {

class PixelStore {
  public:
    // Storage for `count` pixels: a spare of that size as it stands when `reuse` is set
    // and there is one, zero-filled otherwise.
    std::vector<uint32_t> Take(std::size_t count, bool reuse);
    // Keeps a deleted bitmap's storage for a later Take (a few, not the largest).
    void Give(std::vector<uint32_t> pixels);

  private:
    std::vector<std::vector<uint32_t>> spare_;  // storage of recently deleted bitmaps
};

}  // namespace w16::gdi
