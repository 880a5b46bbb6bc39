// Area-averaging scale: the weights of each target pixel and the weighted sums.
#include "display/x11host/area_scale.h"

#include <algorithm>

namespace w16::display {

// Along an axis, target pixel t covers the source interval [t * source, (t + 1) * source)
// in units of 1/target of a source pixel, and source pixel s covers [s * target, (s + 1) *
// target): each weight is the overlap, and a target pixel's weights add up to `source`.
std::vector<AreaScale::Tap> AreaScale::Taps(int source, int target) {
    // For 3 source pixels and 2 target pixels, t = 0 covers [0, 3) and gets first 0 with weights
    // 2, 1, while t = 1 covers [3, 6) and gets first 1 with weights 1, 2.
    std::vector<Tap> taps(static_cast<std::size_t>(target));
    for (int t = 0; t < target; ++t) {
        int64_t begin = int64_t{t} * source, end = begin + source;
        Tap& tap = taps[static_cast<std::size_t>(t)];
        tap.first = static_cast<int>(begin / target);
        // Starting at the floor of begin / target and stopping before `end` keeps out weights of
        // zero and source pixels past the last one. When enlarging, a tap may hold a single
        // weight.
        for (int64_t s = tap.first; s * target < end; ++s) {
            int64_t from = std::max(begin, s * target), to = std::min(end, (s + 1) * target);
            tap.weights.push_back(static_cast<uint32_t>(to - from));
        }
    }
    return taps;
}

AreaScale::AreaScale(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight)
    : sourceWidth_(sourceWidth),
      sourceHeight_(sourceHeight),
      targetWidth_(targetWidth),
      targetHeight_(targetHeight),
      columns_(Taps(sourceWidth, targetWidth)),
      rows_(Taps(sourceHeight, targetHeight)) {}

// Rounds outwards, the near edges down and the far edges up, so that a target pixel touched only
// in part is redrawn too. From 640 to 320 columns, source columns 3 to 5 become target columns 1
// to 3.
PixelBox AreaScale::TargetOf(const PixelBox& source) const {
    int left = std::clamp(source.left, 0, sourceWidth_);
    int right = std::clamp(source.right, 0, sourceWidth_);
    int top = std::clamp(source.top, 0, sourceHeight_);
    int bottom = std::clamp(source.bottom, 0, sourceHeight_);
    // Has to come before the rounding, which would turn the empty span 3 to 3 into 1 to 2.
    if (left >= right || top >= bottom)
        return PixelBox{};
    auto first = [](int from, int source, int target) {
        return static_cast<int>(int64_t{from} * target / source);
    };
    auto past = [](int to, int source, int target) {
        return static_cast<int>((int64_t{to} * target + source - 1) / source);
    };
    return PixelBox{
        first(left, sourceWidth_, targetWidth_), first(top, sourceHeight_, targetHeight_),
        past(right, sourceWidth_, targetWidth_), past(bottom, sourceHeight_, targetHeight_)};
}

// Only the box is computed, clipped to the target, but its coordinates count from the whole
// target's first pixel. `target` therefore points at row 0 of the full picture, not at the box.
void AreaScale::Scale(const uint32_t* source, int sourceStride, uint32_t* target, int targetStride,
                      const PixelBox& box) const {
    // The row weights add up to the source height and the column weights to its width, so their
    // products add up to this for each target pixel. The sums are 64-bit because 255 times a large
    // area passes 32 bits.
    uint64_t total = uint64_t(sourceWidth_) * uint64_t(sourceHeight_);
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, targetHeight_); ++y) {
        const Tap& row = rows_[static_cast<std::size_t>(y)];
        uint32_t* out = target + static_cast<std::ptrdiff_t>(y) * targetStride;
        for (int x = std::max(box.left, 0); x < std::min(box.right, targetWidth_); ++x) {
            const Tap& column = columns_[static_cast<std::size_t>(x)];
            uint64_t red = 0, green = 0, blue = 0;
            for (std::size_t j = 0; j < row.weights.size(); ++j) {
                const uint32_t* in =
                    source + static_cast<std::ptrdiff_t>(row.first + int(j)) * sourceStride +
                    column.first;
                for (std::size_t i = 0; i < column.weights.size(); ++i) {
                    uint64_t weight = uint64_t{row.weights[j]} * column.weights[i];
                    red += (in[i] >> 16 & 0xFF) * weight;
                    green += (in[i] >> 8 & 0xFF) * weight;
                    blue += (in[i] & 0xFF) * weight;
                }
            }
            // Adding half the divisor rounds to nearest: four equal weights over channel values 1,
            // 1, 0, 0 give (2 + 2) / 4 = 1. The top byte stays zero.
            out[x] = static_cast<uint32_t>((red + total / 2) / total) << 16 |
                     static_cast<uint32_t>((green + total / 2) / total) << 8 |
                     static_cast<uint32_t>((blue + total / 2) / total);
        }
    }
}

}  // namespace w16::display
