// The picture of a module's icon resource: the group's best image decoded with its mask,
// and malformed directories and images refused without reading past their bytes.
#include "kernel/icon_image.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using w16::kernel::DecodeGroupIcon;
using w16::kernel::ModuleImage;
using w16::kernel::ResourceEntry;

using Bytes = std::vector<BYTE>;

constexpr WORD kIconType = 3, kGroupIconType = 14;

// A directory of one image: 2 x 2, two colours, RT_ICON 1.
Bytes Group() {
    return {0, 0, 1, 0, 1, 0, 2, 2, 2, 0, 1, 0, 1, 0, 64, 0, 0, 0, 1, 0};
}

// That image, one bit a pixel, rows bottom-up: colour 1 at the top left and the bottom
// right; the mask lets the screen through at the top right.
Bytes Image() {
    Bytes bytes(40, 0);
    bytes[0] = 40;                                      // header size
    bytes[4] = 2;                                       // width
    bytes[8] = 4;                                       // height of colour and mask together
    bytes[12] = 1;                                      // planes
    bytes[14] = 1;                                      // bits a pixel
    bytes[32] = 2;                                      // colours used
    Bytes rest = {0,    0, 0, 0, 0x30, 0x20, 0x10, 0,   // colours 0 and 1, as blue, green, red
                  0x40, 0, 0, 0, 0x80, 0,    0,    0,   // colour bits, bottom row first
                  0x00, 0, 0, 0, 0x40, 0,    0,    0};  // mask bits, bottom row first
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

std::optional<w16::kernel::IconImage> DecodeOf(const Bytes& group, const Bytes& image) {
    // Exactly as long as given, so that a read past the end shows under the sanitiser.
    std::vector<BYTE> groupCopy(group), imageCopy(image);
    ResourceEntry entries[] = {
        {{kGroupIconType, nullptr}, {100, nullptr}, groupCopy.data(), groupCopy.size()},
        {{kIconType, nullptr}, {1, nullptr}, imageCopy.data(), imageCopy.size()},
    };
    ModuleImage module{"TEST", "", 0, 0, 0x030A, entries, {}};
    return DecodeGroupIcon(module, 100);
}

TEST(IconImage, DecodesTheGroupsImageWithItsMaskAsTransparency) {
    auto icon = DecodeOf(Group(), Image());
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 2);
    EXPECT_EQ(icon->height, 2);
    EXPECT_EQ(icon->pixels, (std::vector<uint32_t>{0xFF102030u, 0, 0xFF000000u, 0xFF102030u}));
}

TEST(IconImage, MalformedResourcesGiveNothing) {
    struct Case {
        const char* name;
        std::function<void(Bytes& group, Bytes& image)> spoil;
    };
    auto set32 = [](Bytes& bytes, std::size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = BYTE(value >> (8 * i));
    };
    const Case cases[] = {
        {"an empty group", [](Bytes& g, Bytes&) { g.clear(); }},
        {"a group cut in its header", [](Bytes& g, Bytes&) { g.resize(5); }},
        {"a group of no images", [](Bytes& g, Bytes&) { g[4] = 0; }},
        {"a group cut in its entry", [](Bytes& g, Bytes&) { g.pop_back(); }},
        {"a group counting more entries than it has", [](Bytes& g, Bytes&) { g[4] = 2; }},
        {"a group naming a missing image", [](Bytes& g, Bytes&) { g[18] = 2; }},
        {"an image cut in its header", [](Bytes&, Bytes& i) { i.resize(39); }},
        {"an image cut in its mask", [](Bytes&, Bytes& i) { i.pop_back(); }},
        {"an image of width 0", [&](Bytes&, Bytes& i) { set32(i, 4, 0); }},
        {"an image wider than 256", [&](Bytes&, Bytes& i) { set32(i, 4, 257); }},
        {"an image of negative height", [&](Bytes&, Bytes& i) { set32(i, 8, 0xFFFFFFFC); }},
        {"an image taller than its bytes", [&](Bytes&, Bytes& i) { set32(i, 8, 8); }},
        {"a header larger than the image", [&](Bytes&, Bytes& i) { set32(i, 0, 0xFFFFFFF0); }},
        {"a header smaller than its fields", [&](Bytes&, Bytes& i) { set32(i, 0, 12); }},
        {"7 bits a pixel", [](Bytes&, Bytes& i) { i[14] = 7; }},
        {"a compressed image", [](Bytes&, Bytes& i) { i[16] = 1; }},
        {"a colour table past the bytes", [&](Bytes&, Bytes& i) { set32(i, 32, 200); }},
        {"a colour beyond the table", [&](Bytes&, Bytes& i) { set32(i, 32, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes group = Group(), image = Image();
        c.spoil(group, image);
        EXPECT_FALSE(DecodeOf(group, image));
    }
}

}  // namespace
