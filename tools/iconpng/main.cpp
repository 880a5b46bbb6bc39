// iconpng: writes one icon of the program's module image as a PNG with transparency.
//
// The picture is the platform's own of that RT_GROUP_ICON (kernel/icon_image.h), the one the
// program's windows carry: the image the loader takes, its AND mask the transparent part.
// It is enlarged by whole pixels to the size asked, so the pixel art stays sharp.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "kernel/icon_image.h"

namespace {

using w16::kernel::IconImage;

IconImage Enlarge(const IconImage& picture, int factor) {
    IconImage out{picture.width * factor, picture.height * factor, {}};
    out.pixels.resize(std::size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x)
            out.pixels[std::size_t(y) * out.width + x] =
                picture.pixels[std::size_t(y / factor) * picture.width + x / factor];
    }
    return out;
}

// Written beside the target and renamed over it, so that a failure leaves no half-written
// file behind.
bool WritePng(const IconImage& picture, const std::string& path) {
    std::vector<png_byte> rgba;
    rgba.reserve(picture.pixels.size() * 4);
    for (std::uint32_t pixel : picture.pixels) {
        for (int shift : {16, 8, 0, 24}) rgba.push_back(png_byte(pixel >> shift));
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(picture.width);
    png.height = png_uint_32(picture.height);
    png.format = PNG_FORMAT_RGBA;
    std::string partial = path + ".partial";
    bool written = png_image_write_to_file(&png, partial.c_str(), 0, rgba.data(), 0, nullptr) &&
                   std::rename(partial.c_str(), path.c_str()) == 0;
    if (!written)
        std::remove(partial.c_str());
    return written;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "iconpng: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs(
            "usage: iconpng ICON-ID SIZE OUT.png\n"
            "  writes the program's icon resource ICON-ID, SIZE pixels square\n",
            stderr);
        return 2;
    }
    char* end = nullptr;
    unsigned long id = std::strtoul(argv[1], &end, 10);
    if (*end != '\0' || id == 0 || id > 0xFFFF)
        return Fail(std::string("not an icon id: ") + argv[1]);
    long size = std::strtol(argv[2], &end, 10);
    if (*end != '\0' || size <= 0 || size > 1024)
        return Fail(std::string("not a size: ") + argv[2]);

    std::optional<IconImage> picture = w16::kernel::DecodeGroupIcon(w16ApplicationModule, WORD(id));
    if (!picture)
        return Fail("the module has no icon " + std::to_string(id) + " that can be read");
    if (picture->width != picture->height || size % picture->width != 0)
        return Fail("icon " + std::to_string(id) + " is " + std::to_string(picture->width) + "x" +
                    std::to_string(picture->height) + ", which does not enlarge to " +
                    std::to_string(size) + " pixels");
    if (!WritePng(Enlarge(*picture, int(size / picture->width)), argv[3]))
        return Fail(std::string(argv[3]) + ": cannot write");
    return 0;
}
