// ShowCell's step composed with pixman.
#include "peers/pixman_step.h"

#include <algorithm>

namespace bench {
namespace {

pixman_image_t* Wrap(uint32_t* bits, int width, int height) {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, bits, width * 4);
}

void Compose(pixman_op_t op, pixman_image_t* from, int xFrom, int yFrom, pixman_image_t* to,
             int xTo, int yTo, int width, int height) {
    pixman_image_composite32(op, from, nullptr, to, xFrom, yFrom, 0, 0, xTo, yTo, width, height);
}

}  // namespace

PixmanStep::PixmanStep(uint32_t* screen, int width, int height, uint32_t* cell, int cx, int cy)
    : cx_(cx),
      cy_(cy),
      screen_(Wrap(screen, width, height)),
      cell_(Wrap(cell, cx, cy)),
      backgroundBits_(static_cast<std::size_t>(cx) * cy),
      workBits_(static_cast<std::size_t>(2 * cx) * 2 * cy) {
    background_ = Wrap(backgroundBits_.data(), cx, cy);
}

PixmanStep::~PixmanStep() {
    pixman_image_unref(background_);
    pixman_image_unref(cell_);
    pixman_image_unref(screen_);
}

void PixmanStep::Show(int x, int y, int xOld, int yOld, bool first) {
    int xU = std::min(x, xOld), yU = std::min(y, yOld);
    int cxU = std::max(x, xOld) + cx_ - xU, cyU = std::max(y, yOld) + cy_ - yU;
    // A work image of the union's size over storage kept from step to step (a step never
    // spans more than twice the cell), which is the cheapest a pixman user would make it.
    pixman_image_t* work = Wrap(workBits_.data(), cxU, cyU);
    Compose(PIXMAN_OP_SRC, screen_, xU, yU, work, 0, 0, cxU, cyU);
    if (!first)
        Compose(PIXMAN_OP_SRC, background_, 0, 0, work, xOld - xU, yOld - yU, cx_, cy_);
    Compose(PIXMAN_OP_SRC, work, x - xU, y - yU, background_, 0, 0, cx_, cy_);
    Compose(PIXMAN_OP_OVER, cell_, 0, 0, work, x - xU, y - yU, cx_, cy_);
    Compose(PIXMAN_OP_SRC, work, 0, 0, screen_, xU, yU, cxU, cyU);
    pixman_image_unref(work);
}

}  // namespace bench
