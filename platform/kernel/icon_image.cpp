// Decoding a module's icon resource into a picture with transparency.
#include "kernel/icon_image.h"

#include <span>

namespace w16::kernel {
namespace {

// Turns one icon of a module into 32-bit pixels. DecodeGroupIcon finds the group resource,
// ChooseImage picks an id from its directory, FindById fetches that image's bytes and Decode
// unpacks them. A step that finds nothing or refuses its input yields nullopt, which ends the
// chain. The byte spans only view the module's resource data; the pixels returned are the one copy
// made.
constexpr WORD kIconType = 3;
constexpr WORD kGroupIconType = 14;

using Bytes = std::span<const BYTE>;

// Reads byte by byte, so neither alignment nor the host's byte order matters. It checks no bounds:
// callers compare the span's size first.
std::uint32_t Little(Bytes bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) value |= std::uint32_t(bytes[at + i]) << (8 * i);
    return value;
}

// Matches numeric ids only, and the first match wins. An entry without data gives an empty span,
// which the size checks of ChooseImage and Decode then refuse.
std::optional<Bytes> FindById(const ModuleImage& image, WORD type, WORD id) {
    for (const ResourceEntry& entry : image.resources) {
        if (!entry.type.name && entry.type.id == type && !entry.name.name && entry.name.id == id)
            return entry.data ? Bytes(entry.data, entry.size) : Bytes();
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
        // Width outranks depth: 32 pixels at 4 bits rank 0x2004, above 16 pixels at 8 bits,
        // 0x1008. On a tie the earlier entry stays.
        std::uint32_t rank = width << 8 | Little(entry, 6, 2);
        if (!best || rank > bestRank) {
            best = WORD(Little(entry, 12, 2));
            bestRank = rank;
        }
    }
    return best;
}

std::uint32_t Opaque(Bytes bgr) {
    return 0xFF000000u | std::uint32_t(bgr[2]) << 16 | std::uint32_t(bgr[1]) << 8 | bgr[0];
}

// An RT_ICON image: header with the height of colour and mask together, colour table, XOR
// bits, AND bits, rows bottom-up.
std::optional<IconImage> Decode(Bytes image) {
    constexpr std::size_t kInfoSize = 40;
    if (image.size() < kInfoSize)
        return std::nullopt;
    std::uint32_t headerSize = Little(image, 0, 4);
    auto width = std::int32_t(Little(image, 4, 4));
    // A stored height of 64 means 32 rows of colour and 32 of mask. A negative height ends up at
    // or below 0 and is refused below.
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
    if (headerSize < kInfoSize || headerSize > image.size() || compression != 0 || width <= 0 ||
        width > 256 || height <= 0 || height > 256 || colours > 256)
        return std::nullopt;
    // Rows are padded to 4 bytes: 33 pixels at 1 bit take 8 bytes, not 5.
    std::size_t xorStride = (std::size_t(width) * bits + 31) / 32 * 4;
    std::size_t andStride = (std::size_t(width) + 31) / 32 * 4;
    std::size_t xorAt = std::size_t(headerSize) + 4 * colours;
    std::size_t andAt = xorAt + xorStride * height;
    // This one check covers the colour table and each colour and mask row read below.
    if (image.size() < andAt + andStride * height)
        return std::nullopt;

    IconImage out{width, height, std::vector<std::uint32_t>(std::size_t(width) * height)};
    for (int y = 0; y < height; ++y) {
        Bytes row = image.subspan(xorAt + xorStride * (height - 1 - y), xorStride);
        Bytes mask = image.subspan(andAt + andStride * (height - 1 - y), andStride);
        for (int x = 0; x < width; ++x) {
            std::uint32_t& pixel = out.pixels[std::size_t(y) * width + x];
            // The leftmost pixel is the byte's high bit. Skipped pixels keep the 0 the vector was
            // filled with.
            if (mask[x / 8] & (0x80 >> (x % 8)))
                continue;  // the screen shows through: transparent
            if (indexed) {
                // At 4 bits, x = 3 reads byte 1 with shift 8 - 4 - 4 = 0, the low half; the next
                // line masks off the left neighbour.
                std::uint32_t index = row[x * bits / 8] >> (8 - bits - x * bits % 8);
                index &= (1u << bits) - 1;
                // A table may be shorter than the depth allows; a larger index would read pixel
                // bytes as a colour.
                if (index >= colours)
                    return std::nullopt;
                pixel = Opaque(image.subspan(headerSize + 4 * index, 3));
            } else {
                pixel = Opaque(row.subspan(std::size_t(x) * bits / 8, 3));
            }
        }
    }
    return out;
}

}  // namespace

std::optional<IconImage> DecodeGroupIcon(const ModuleImage& image, WORD id) {
    std::optional<Bytes> group = FindById(image, kGroupIconType, id);
    std::optional<WORD> imageId = group ? ChooseImage(*group) : std::nullopt;
    std::optional<Bytes> bytes = imageId ? FindById(image, kIconType, *imageId) : std::nullopt;
    return bytes ? Decode(*bytes) : std::nullopt;
}

}  // namespace w16::kernel
