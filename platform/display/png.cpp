// Reading and writing PNG pictures: the headless desktop, snapshots of the screen.
#include <png.h>

#include <cstdio>
#include <cstring>

#include "display/display.h"

namespace w16::display {

std::optional<Picture> ReadPng(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return std::nullopt;
    // A picture larger than a 16-bit screen could ever show is refused rather than read.
    if (image.width == 0 || image.height == 0 || image.width > 32767 || image.height > 32767) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
    Picture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    for (auto& pixel : picture.pixels) pixel &= 0x00FFFFFF;
    return picture;
}

bool WritePng(const Screen& screen, const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(screen.width());
    image.height = static_cast<png_uint_32>(screen.height());
    image.format = PNG_FORMAT_BGRA;
    // The screen's unused top byte is 0; the file must be opaque.
    std::vector<uint32_t> opaque(screen.Pixels().begin(), screen.Pixels().end());
    for (auto& pixel : opaque) pixel |= 0xFF000000;
    // Written beside the target and renamed over it, so a failed write leaves no
    // half-written file.
    std::string temporary = path + ".partial";
    if (!png_image_write_to_file(&image, temporary.c_str(), 0, opaque.data(), 0, nullptr)) {
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace w16::display
