// The screen's late first picture and the record of what was drawn before it came.
#include "display/late_start.h"

#include <algorithm>
#include <new>
#include <utility>

namespace w16::display {
namespace {

constexpr uint64_t kAllDrawn = ~uint64_t{0};

// The bits of one word from bit `from` up to, not including, bit `to` (0 < to <= 64).
uint64_t Bits(int from, int to) {
    uint64_t upTo = to == 64 ? kAllDrawn : (uint64_t{1} << to) - 1;
    return upTo & ~((uint64_t{1} << from) - 1);
}

}  // namespace

std::unique_ptr<LateStart> LateStart::Make(int width, int height, Reader read) {
    std::size_t words = (static_cast<std::size_t>(width) + 63) / 64;
    // calloc's large blocks are fresh pages of zeros: a page is made when first written.
    auto* bits = static_cast<uint64_t*>(std::calloc(words * height, sizeof(uint64_t)));
    if (!bits)
        return nullptr;
    return std::unique_ptr<LateStart>(new LateStart(width, height, words, std::move(read), bits));
}

LateStart::LateStart(int width, int height, std::size_t words, Reader read, uint64_t* bits)
    : width_(width), height_(height), words_(words), read_(std::move(read)), bits_(bits) {}

template <class F>
void LateStart::ForEachWord(int left, int right, F&& f) const {
    for (int x = left; x < right;) {
        int word = x / 64, end = std::min(right, (word + 1) * 64);
        f(static_cast<std::size_t>(word), Bits(x - word * 64, end - word * 64));
        x = end;
    }
}

void LateStart::Paint(const RECT& r) {
    anyDrawn_ = true;
    for (int y = r.top; y < r.bottom; ++y) {
        uint64_t* row = Row(y);
        // A row drawn on again stays as it is: no page is written twice for nothing.
        ForEachWord(r.left, r.right, [row](std::size_t word, uint64_t mask) {
            if ((row[word] & mask) != mask)
                row[word] |= mask;
        });
    }
}

bool LateStart::AnyUndrawn(const RECT& r) const {
    bool undrawn = false;
    for (int y = r.top; y < r.bottom && !undrawn; ++y) {
        const uint64_t* row = Row(y);
        ForEachWord(r.left, r.right, [&](std::size_t word, uint64_t mask) {
            undrawn = undrawn || (row[word] & mask) != mask;
        });
    }
    return undrawn;
}

bool LateStart::ReadInto(std::span<uint32_t> pixels) const {
    RECT whole{0, 0, static_cast<int16_t>(width_), static_cast<int16_t>(height_)};
    if (!anyDrawn_) {
        read_(pixels);
        return true;
    }
    if (!AnyUndrawn(whole))
        return false;
    std::unique_ptr<uint32_t[]> picture(new (std::nothrow) uint32_t[pixels.size()]);
    if (!picture)
        return false;
    read_(std::span<uint32_t>(picture.get(), pixels.size()));
    for (int y = 0; y < height_; ++y) {
        const uint64_t* row = Row(y);
        std::size_t at = static_cast<std::size_t>(y) * width_;
        for (int x = 0; x < width_; ++x) {
            if (!(row[x / 64] >> (x % 64) & 1))
                pixels[at + x] = picture[at + x];
        }
    }
    return true;
}

}  // namespace w16::display
