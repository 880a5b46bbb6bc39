// Drawing a picture into a target of another size, each target pixel the average of the
// source area it covers: how a preview shows the 640 x 480 saver in a small host window so
// that the animal keeps its look, and how a resized host window is followed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace w16::display {

// A rectangle of pixels, right and bottom exclusive.
struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return left >= right || top >= bottom; }
    // The smallest box holding both; an empty box adds nothing.
    PixelBox United(const PixelBox& other) const {
        if (empty())
            return other;
        if (other.empty())
            return *this;
        return PixelBox{std::min(left, other.left), std::min(top, other.top),
                        std::max(right, other.right), std::max(bottom, other.bottom)};
    }
};

class AreaScale {
  public:
    AreaScale(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

    // The target pixels that show any of the source box (clipped to the source).
    PixelBox TargetOf(const PixelBox& source) const;
    // Computes the target box's pixels (0x00RRGGBB) from the source. `source` and `target`
    // point at their first rows; strides are in pixels.
    void Scale(const uint32_t* source, int sourceStride, uint32_t* target, int targetStride,
               const PixelBox& box) const;

  private:
    // The source pixels one target pixel covers along one axis, and how much of each.
    struct Tap {
        int first = 0;
        std::vector<uint32_t> weights;
    };
    static std::vector<Tap> Taps(int source, int target);

    int sourceWidth_, sourceHeight_, targetWidth_, targetHeight_;
    std::vector<Tap> columns_, rows_;
};

}  // namespace w16::display
