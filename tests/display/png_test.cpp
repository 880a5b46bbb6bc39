// Reading PNG pictures: every colour type and interlacing to the screen's pixels, only the
// part the screen shows, files cut short or claiming a huge size, and chunks the reader has
// no use for, passed over whatever they claim.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "display/display.h"
#include "support/test_system.h"
#include "support/write_png.h"

namespace {

using w16test::PngShape;
using w16test::WriteTestPng;

uint32_t Pattern(int x, int y) {
    return static_cast<uint32_t>((x * 25) << 16 | (y * 30) << 8 | (x + y) * 9);
}

// What the reader gives for the pattern's pixel in a file of the given colour type.
uint32_t Shown(int colourType, int x, int y) {
    uint32_t c = Pattern(x, y);
    if (colourType == PNG_COLOR_TYPE_GRAY)
        return (c & 0xFF) * 0x010101;
    return c;
}

TEST(ReadPng, EveryColourTypeAndInterlacingCutToTheScreen) {
    w16test::TempDir dir;
    for (int type : {PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA, PNG_COLOR_TYPE_GRAY}) {
        for (bool interlaced : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "colour type " << type << " interlaced " << interlaced);
            std::string path = dir.File("p.png");
            ASSERT_TRUE(WriteTestPng(
                path, {.width = 10, .height = 8, .colourType = type, .interlaced = interlaced},
                Pattern));
            for (SIZE within : {SIZE{64, 48}, SIZE{4, 3}, SIZE{10, 2}, SIZE{1, 8}}) {
                auto picture = w16::display::ReadPng(path, within);
                ASSERT_TRUE(picture);
                int w = std::min(10, static_cast<int>(within.cx));
                int h = std::min(8, static_cast<int>(within.cy));
                ASSERT_EQ(picture->width, w);
                ASSERT_EQ(picture->height, h);
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x)
                        ASSERT_EQ(picture->pixels[y * w + x], Shown(type, x, y)) << x << "," << y;
                }
            }
        }
    }
}

// A picture that claims 32767 x 32767 is read only as far as the screen needs: cut short
// within those rows it is refused, cut short below them it shows, and either way the
// reader holds no more than the screen's pixels.
TEST(ReadPng, AHugePictureIsReadOnlyAsFarAsTheScreenShows) {
    w16test::TempDir dir;
    auto grey = [](int, int) { return 0x404040u; };
    std::string path = dir.File("huge.png");
    ASSERT_TRUE(WriteTestPng(path, {.width = 32767, .height = 32767, .rowsWritten = 100}, grey));
    EXPECT_FALSE(w16::display::ReadPng(path, SIZE{640, 480}));
    auto picture = w16::display::ReadPng(path, SIZE{640, 40});
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 640);
    EXPECT_EQ(picture->height, 40);
    EXPECT_EQ(picture->pixels.back(), 0x404040u);
}

TEST(ReadPng, RefusesWhatIsNoPicture) {
    w16test::TempDir dir;
    std::string path = dir.File("bad.png");
    for (const std::string& bytes :
         {std::string(), std::string("\x89PNG\r\n\x1a\n"), std::string("GIF89a....")}) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        EXPECT_FALSE(w16::display::ReadPng(path)) << bytes.size();
    }
    EXPECT_FALSE(w16::display::ReadPng(dir.File("missing.png")));
}

// The PNG chunk of that type around `data`, its length field saying `claimed` (the data's
// own length when negative).
std::string Chunk(const std::string& type, const std::string& data, long long claimed = -1) {
    uint32_t length =
        claimed < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(claimed);
    std::string chunk;
    for (int shift = 24; shift >= 0; shift -= 8) chunk += static_cast<char>(length >> shift);
    std::string body = type + data;
    uint32_t crc = ~0u;
    for (unsigned char byte : body) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    crc = ~crc;
    chunk += body;
    for (int shift = 24; shift >= 0; shift -= 8) chunk += static_cast<char>(crc >> shift);
    return chunk;
}

// Text, profiles, palettes of suggestions and chunks of no known type may say anything; the
// picture shows all the same, and a chunk claiming gigabytes the file does not hold is the
// end of a file cut short, never an allocation of what it claims.
TEST(ReadPng, ChunksItHasNoUseForArePassedOverWhateverTheyClaim) {
    struct Case {
        const char* name;
        std::string chunk;  // placed right after the header
        bool shows;
    };
    const std::string garbage(4096, '\x9C');
    const Case cases[] = {
        {"text of 3 MiB",
         Chunk("tEXt", "Comment" + std::string(1, '\0') + std::string(3 << 20, 'x')), true},
        {"compressed text of garbage", Chunk("zTXt", "Title" + std::string(2, '\0') + garbage),
         true},
        {"international text of garbage", Chunk("iTXt", "Title" + std::string(3, '\0') + garbage),
         true},
        {"profile of garbage", Chunk("iCCP", "icc" + std::string(2, '\0') + garbage), true},
        {"suggested palette of garbage", Chunk("sPLT", "p" + std::string(1, '\0') + garbage), true},
        {"private chunk of 64 KiB", Chunk("prVt", std::string(64 << 10, 'p')), true},
        {"compressed text claiming 2 GiB",
         Chunk("zTXt", "k" + std::string(1, '\0') + "x", 0x7FFFFFFF), false},
        {"private chunk claiming 2 GiB", Chunk("prVt", "p", 0x7FFFFFFF), false},
    };
    w16test::TempDir dir;
    std::string plain = dir.File("plain.png");
    ASSERT_TRUE(WriteTestPng(plain, {.width = 4, .height = 3}, Pattern));
    std::ifstream in(plain, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr std::size_t kAfterHeader = 8 + 25;  // the signature and the IHDR chunk
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.File("chunk.png");
        std::string spliced = bytes;
        spliced.insert(kAfterHeader, c.chunk);
        if (!c.shows)
            spliced.resize(kAfterHeader + c.chunk.size() - 4);  // the file ends inside it
        std::ofstream(path, std::ios::binary | std::ios::trunc) << spliced;
        auto picture = w16::display::ReadPng(path, SIZE{64, 48});
        ASSERT_EQ(picture.has_value(), c.shows);
        if (!picture)
            continue;
        ASSERT_EQ(picture->width, 4);
        ASSERT_EQ(picture->height, 3);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) EXPECT_EQ(picture->pixels[y * 4 + x], Pattern(x, y));
        }
    }
}

}  // namespace
