// The animal's frames as a person sees them: the art files composed onto a picture.
//
// Cell k of the saver is frame k % 7 facing left (k < 7) or right, from res/art. A frame
// is put on a picture the way the saver shows it: where its mask is black the image's
// colour, elsewhere the picture as it was.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display/driver.h"

namespace w16test {

// One uncompressed BMP file's pixels as 0x00RRGGBB, top row first; empty when unreadable.
inline w16::display::Picture ReadBmp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), {});
    w16::display::Picture picture;
    auto u32 = [&](size_t at) {
        return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | d[at + 3] << 24;
    };
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M')
        return picture;
    const uint32_t offBits = u32(10);
    const int width = (int)u32(18);
    const int height = (int)u32(22);
    const int bits = d[28] | d[29] << 8;
    const size_t rowBytes = ((size_t)bits * width + 31) / 32 * 4;
    if (bits != 1 && bits != 4)
        return picture;
    if (offBits + rowBytes * height > d.size())
        return picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize((size_t)width * height);
    for (int y = 0; y < height; y++) {
        const unsigned char* row = d.data() + offBits + rowBytes * (height - 1 - y);
        for (int x = 0; x < width; x++) {
            int index =
                bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF : (row[x / 8] >> (7 - x % 8)) & 1;
            size_t entry = 54 + 4 * (size_t)index;
            picture.pixels[(size_t)y * width + x] =
                d[entry + 2] << 16 | d[entry + 1] << 8 | d[entry];
        }
    }
    return picture;
}

inline std::string FrameFile(int cell, bool mask) {
    return std::string(GRALLIX_SOURCE_DIR) + "/res/art/walk_" + (cell < 7 ? "left_" : "right_") +
           std::to_string(cell % 7) + (mask ? "_mask" : "") + ".bmp";
}

// Puts cell `cell` on the picture at (x, y), clipped to the picture.
inline void ComposeFrame(w16::display::Picture& picture, int cell, int x, int y) {
    const w16::display::Picture image = ReadBmp(FrameFile(cell, false));
    const w16::display::Picture mask = ReadBmp(FrameFile(cell, true));
    for (int row = 0; row < image.height; row++) {
        for (int col = 0; col < image.width; col++) {
            const int sx = x + col;
            const int sy = y + row;
            if (sx < 0 || sy < 0 || sx >= picture.width || sy >= picture.height)
                continue;
            if (mask.pixels[(size_t)row * mask.width + col] != 0)
                continue;
            picture.pixels[(size_t)sy * picture.width + sx] =
                image.pixels[(size_t)row * image.width + col];
        }
    }
}

}  // namespace w16test
