// The peer of ShowCell's step: the same composition of a masked cell moving across a
// 32-bit screen, done with pixman (a8r8g8b8, OVER), for the step's benchmark to measure
// side by side.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <vector>

namespace bench {

class PixmanStep {
  public:
    // `screen` is width x height pixels, row after row; `cell` is cx x cy premultiplied
    // a8r8g8b8 pixels, transparent (0) where the cell's mask is white. Both outlive this.
    PixmanStep(uint32_t* screen, int width, int height, uint32_t* cell, int cx, int cy);
    ~PixmanStep();
    PixmanStep(const PixmanStep&) = delete;
    PixmanStep& operator=(const PixmanStep&) = delete;

    // Moves the cell from (xOld, yOld) to (x, y) as ShowCell does: the union of both
    // places taken from the screen into a work image, the old background put back, the
    // new one saved, the cell composed over it, the union written back once. The first
    // call (first = true) has no old background to put back.
    void Show(int x, int y, int xOld, int yOld, bool first);

  private:
    int cx_, cy_;
    pixman_image_t* screen_;
    pixman_image_t* cell_;
    pixman_image_t* background_;
    std::vector<uint32_t> backgroundBits_;
    std::vector<uint32_t> workBits_;
};

}  // namespace bench
