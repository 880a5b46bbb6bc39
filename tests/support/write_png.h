// PNG files of any shape for tests of the reader: colour types, interlacing, and files cut
// short after some rows, which the platform's own writer never makes.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace w16test {

struct PngShape {
    int width = 1;
    int height = 1;
    int colourType = PNG_COLOR_TYPE_RGB;  // RGB, RGB_ALPHA or GRAY, 8 bits a channel
    bool interlaced = false;
    int rowsWritten = -1;  // rows of the first pass written before the file is cut; -1: all
};

// Writes the picture whose pixel (x, y) is `colour(x, y)` (0x00RRGGBB; grey takes the
// blue byte, alpha is 0x80). False when the file cannot be written.
inline bool WriteTestPng(const std::string& path, const PngShape& shape,
                         const std::function<uint32_t(int, int)>& colour) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, shape.width, shape.height, 8, shape.colourType,
                 shape.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // A file cut short holds every row written before the cut.
    if (shape.rowsWritten >= 0)
        png_set_flush(png, 1);
    int channels = shape.colourType == PNG_COLOR_TYPE_GRAY  ? 1
                   : shape.colourType == PNG_COLOR_TYPE_RGB ? 3
                                                            : 4;
    std::vector<png_byte> row(static_cast<std::size_t>(shape.width) * channels);
    int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < shape.height; ++y) {
            if (pass == 0 && y == shape.rowsWritten) {
                png_destroy_write_struct(&png, &info);
                std::fclose(file);
                return true;
            }
            for (int x = 0; x < shape.width; ++x) {
                uint32_t c = colour(x, y);
                png_byte* p = row.data() + static_cast<std::size_t>(x) * channels;
                if (channels == 1) {
                    p[0] = c & 0xFF;
                    continue;
                }
                p[0] = (c >> 16) & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = c & 0xFF;
                if (channels == 4)
                    p[3] = 0x80;
            }
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

}  // namespace w16test
