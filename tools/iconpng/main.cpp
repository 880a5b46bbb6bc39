// iconpng: writes one icon of the program's module image as a PNG with transparency.
//
// The icon is found as the loader finds it: the RT_GROUP_ICON resource of that id, then the
// RT_ICON image its directory names (the largest, then the deepest, when it lists several).
// The image's AND mask becomes the transparent part; the picture is enlarged by whole
// pixels to the size asked, so the pixel art stays sharp.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kernel/module_image.h"

namespace {

constexpr WORD kIconType = 3;
constexpr WORD kGroupIconType = 14;

using Bytes = std::span<const BYTE>;

std::uint32_t Little(Bytes bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) value |= std::uint32_t(bytes[at + i]) << (8 * i);
    return value;
}

std::optional<Bytes> FindResource(WORD type, WORD id) {
    for (const w16::kernel::ResourceEntry& entry : w16ApplicationModule.resources) {
        if (!entry.type.name && entry.type.id == type && !entry.name.name && entry.name.id == id)
            return Bytes(entry.data, entry.size);
    }
    return std::nullopt;
}

// The id of the group's best image: the largest, then the one with the most bits a pixel.
std::optional<WORD> ChooseImage(Bytes group) {
    constexpr std::size_t kDirSize = 6, kEntrySize = 14;
    if (group.size() < kDirSize)
        return std::nullopt;
    std::size_t count = Little(group, 4, 2);
    if (count == 0 || group.size() < kDirSize + count * kEntrySize)
        return std::nullopt;
    std::optional<WORD> best;
    std::uint32_t bestRank = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Bytes entry = group.subspan(kDirSize + i * kEntrySize, kEntrySize);
        std::uint32_t width = entry[0] ? entry[0] : 256;
        std::uint32_t rank = width << 8 | Little(entry, 6, 2);
        if (!best || rank > bestRank) {
            best = WORD(Little(entry, 12, 2));
            bestRank = rank;
        }
    }
    return best;
}

struct Rgba {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // bytes R, G, B, A in memory order
};

std::uint32_t Pack(BYTE r, BYTE g, BYTE b, BYTE a) {
    BYTE bytes[4] = {r, g, b, a};
    std::uint32_t pixel;
    std::memcpy(&pixel, bytes, 4);
    return pixel;
}

// An RT_ICON image: header with the height of colour and mask together, colour table, XOR
// bits, AND bits, rows bottom-up. Uncompressed 1, 4, 8, 24 and 32 bits a pixel.
std::optional<Rgba> Decode(Bytes image) {
    constexpr std::size_t kInfoSize = 40;
    if (image.size() < kInfoSize)
        return std::nullopt;
    std::uint32_t headerSize = Little(image, 0, 4);
    auto width = std::int32_t(Little(image, 4, 4));
    auto height = std::int32_t(Little(image, 8, 4)) / 2;
    std::uint32_t bits = Little(image, 14, 2), compression = Little(image, 16, 4);
    std::uint32_t colours = Little(image, 32, 4);
    bool indexed = bits == 1 || bits == 4 || bits == 8;
    if (!indexed && bits != 24 && bits != 32)
        return std::nullopt;
    if (indexed && colours == 0)
        colours = 1u << bits;
    if (!indexed)
        colours = 0;
    if (headerSize < kInfoSize || compression != 0 || width <= 0 || width > 256 || height <= 0 ||
        height > 256 || colours > 256)
        return std::nullopt;
    std::size_t xorStride = (std::size_t(width) * bits + 31) / 32 * 4;
    std::size_t andStride = (std::size_t(width) + 31) / 32 * 4;
    std::size_t xorAt = std::size_t(headerSize) + 4 * colours;
    std::size_t andAt = xorAt + xorStride * height;
    if (image.size() < andAt + andStride * height)
        return std::nullopt;

    Rgba out{width, height, std::vector<std::uint32_t>(std::size_t(width) * height)};
    for (int y = 0; y < height; ++y) {
        Bytes row = image.subspan(xorAt + xorStride * (height - 1 - y), xorStride);
        Bytes mask = image.subspan(andAt + andStride * (height - 1 - y), andStride);
        for (int x = 0; x < width; ++x) {
            std::uint32_t& pixel = out.pixels[std::size_t(y) * width + x];
            if (mask[x / 8] & (0x80 >> (x % 8)))
                continue;  // the screen shows through: transparent
            if (indexed) {
                std::uint32_t index = row[x * bits / 8] >> (8 - bits - x * bits % 8);
                index &= (1u << bits) - 1;
                if (index >= colours)
                    return std::nullopt;
                Bytes bgr = image.subspan(headerSize + 4 * index, 3);
                pixel = Pack(bgr[2], bgr[1], bgr[0], 0xFF);
            } else {
                Bytes bgr = row.subspan(std::size_t(x) * bits / 8, 3);
                pixel = Pack(bgr[2], bgr[1], bgr[0], 0xFF);
            }
        }
    }
    return out;
}

Rgba Enlarge(const Rgba& picture, int factor) {
    Rgba out{picture.width * factor, picture.height * factor, {}};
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
bool WritePng(const Rgba& picture, const std::string& path) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(picture.width);
    png.height = png_uint_32(picture.height);
    png.format = PNG_FORMAT_RGBA;
    std::string partial = path + ".partial";
    bool written =
        png_image_write_to_file(&png, partial.c_str(), 0, picture.pixels.data(), 0, nullptr) &&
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

    std::optional<Bytes> group = FindResource(kGroupIconType, WORD(id));
    if (!group)
        return Fail("the module has no icon " + std::to_string(id));
    std::optional<WORD> imageId = ChooseImage(*group);
    std::optional<Bytes> image = imageId ? FindResource(kIconType, *imageId) : std::nullopt;
    std::optional<Rgba> picture = image ? Decode(*image) : std::nullopt;
    if (!picture)
        return Fail("icon " + std::to_string(id) + " cannot be read");
    if (picture->width != picture->height || size % picture->width != 0)
        return Fail("icon " + std::to_string(id) + " is " + std::to_string(picture->width) + "x" +
                    std::to_string(picture->height) + ", which does not enlarge to " +
                    std::to_string(size) + " pixels");
    if (!WritePng(Enlarge(*picture, int(size / picture->width)), argv[3]))
        return Fail(std::string(argv[3]) + ": cannot write");
    return 0;
}
