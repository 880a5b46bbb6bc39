// PNG pictures as W16_DESKTOP gives them: the reader that the headless screen starts
// from, with the screen's size as its bound. Properties: no fault, and a picture read is
// no larger than the screen and holds exactly its pixels, each with its top byte 0.
#include <fstream>

#include "display/display.h"
#include "fuzz/fuzz_target.h"
#include "support/test_system.h"

namespace {

void FuzzPng(const uint8_t* data, std::size_t size) {
    static w16test::TempDir dir;
    std::string path = dir.File("desktop.png");
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const SIZE screen{64, 48};
    auto picture = w16::display::ReadPng(path, screen);
    if (!picture)
        return;
    FUZZ_CHECK(picture->width >= 1 && picture->width <= screen.cx);
    FUZZ_CHECK(picture->height >= 1 && picture->height <= screen.cy);
    FUZZ_CHECK(picture->pixels.size() ==
               static_cast<std::size_t>(picture->width) * picture->height);
    for (uint32_t pixel : picture->pixels) FUZZ_CHECK((pixel >> 24) == 0);
}

}  // namespace

GRALLIX_FUZZ_TARGET(png, FuzzPng)
