// The screen's first picture where it is read only when first needed (the desktop under a
// saver, which a configure dialog never shows), with what of the screen has been drawn on
// until then, which that picture must not cover.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>

#include "wintypes.h"

namespace w16::display {

class LateStart {
  public:
    // Fills a span of the screen's size, row after row, with the first picture.
    using Reader = std::function<void(std::span<uint32_t> into)>;

    // Nothing drawn yet; the record of what is drawn takes memory only where it is. Null
    // where even that cannot be had.
    static std::unique_ptr<LateStart> Make(int width, int height, Reader read);

    // Notes that a rectangle (inside the screen) was drawn on.
    void Paint(const RECT& r);
    // Whether any pixel of a rectangle (inside the screen) is still undrawn.
    bool AnyUndrawn(const RECT& r) const;
    // Reads the picture into the screen's pixels where nothing was drawn; false where
    // everything was, and nothing was read.
    bool ReadInto(std::span<uint32_t> pixels) const;

  private:
    struct Free {
        void operator()(uint64_t* words) const { std::free(words); }
    };
    // A row's bits from `left` to `right`, word by word: f(word index, mask of those bits).
    template <class F>
    void ForEachWord(int left, int right, F&& f) const;
    LateStart(int width, int height, std::size_t words, Reader read, uint64_t* bits);
    uint64_t* Row(int y) const { return bits_.get() + static_cast<std::size_t>(y) * words_; }

    int width_;
    int height_;
    std::size_t words_;  // 64-pixel words a row
    Reader read_;
    std::unique_ptr<uint64_t[], Free> bits_;  // a 1 for every pixel drawn on
    bool anyDrawn_ = false;
};

}  // namespace w16::display
