// Tests of the animal's artwork: the header forms of the frame bitmaps and the icon, masks
// that match their images, right frames that mirror the left ones, and committed files that
// the generator reproduces bit for bit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tools/artgen/artgen.h"
#include "tools/artgen/palette.h"

namespace {

namespace fs = std::filesystem;
using artgen::Bytes;

// Frames are square, 200 by 200 pixels. Both file sizes below follow from that.
constexpr int kSize = 200;
// Headers of 14 and 40 bytes and 16 palette entries of 4 bytes make 118. At 4 bits a pixel a row
// is 100 bytes, and 200 rows make 20000.
constexpr std::uint32_t kColourFileSize = 118 + 20000;
// A two-entry palette puts the bits at 14 + 40 + 8 = 62. A row of 200 bits is 25 bytes, padded to
// 28 because BMP rows end on a 4-byte boundary, and 200 × 28 = 5600.
constexpr std::uint32_t kMaskFileSize = 62 + 5600;

const fs::path kArtDir = fs::path(GRALLIX_SOURCE_DIR) / "res" / "art";

// A file that cannot be opened reads as empty, so callers notice it by the size.
Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Little-endian, as BMP and ICO files store numbers: the bytes 42 4D give 0x4D42. The index is not
// checked, so the caller must have established the size first.
std::uint32_t Get16(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8;
}
std::uint32_t Get32(const Bytes& b, std::size_t at) {
    return Get16(b, at) | Get16(b, at + 2) << 16;
}

std::string FrameName(bool right, int frame, bool mask) {
    return std::string(right ? "walk_right_" : "walk_left_") + std::to_string(frame) +
           (mask ? "_mask.bmp" : ".bmp");
}

// One frame as read from its two files, with pixel access in top-down rows.
struct Frame {
    Bytes image, mask;

    static Frame Load(bool right, int frame) {
        return {ReadFile(kArtDir / FrameName(right, frame, false)),
                ReadFile(kArtDir / FrameName(right, frame, true))};
    }
    // The accessors below index without looking at the vectors' sizes, so this has to hold before
    // they are called.
    bool Loaded() const { return image.size() == kColourFileSize && mask.size() == kMaskFileSize; }
    int Colour(int x, int y) const {
        // Rows are stored bottom-up: y = 199 starts at byte 118 and y = 0 at 118 + 19900. Two
        // pixels share a byte with the left one in the high half, so x = 5 is the low half of byte
        // 2 of its row.
        std::uint8_t b = image[118 + (kSize - 1 - y) * 100 + x / 2];
        return x % 2 == 0 ? b >> 4 : b & 0x0F;
    }
    // Outside the frame counts as transparent.
    bool Animal(int x, int y) const {
        if (x < 0 || y < 0 || x >= kSize || y >= kSize)
            return false;
        // A set mask bit means transparent, hence the negation. The leftmost pixel is the highest
        // bit: x = 10 is bit 5 of byte 1 in its 28-byte row.
        return !((mask[62 + (kSize - 1 - y) * 28 + x / 8] >> (7 - x % 8)) & 1);
    }
    // Counts the four side neighbours, 0 to 4, and no diagonals. Coordinates may lie off the
    // frame, since Animal answers false there.
    int AnimalNeighbours(int x, int y) const {
        return Animal(x + 1, y) + Animal(x - 1, y) + Animal(x, y + 1) + Animal(x, y - 1);
    }
};

void ExpectInfoHeader(const Bytes& b, std::size_t at, int width, int height, int bits,
                      std::uint32_t sizeImage) {
    EXPECT_EQ(Get32(b, at), 40u);
    EXPECT_EQ(Get32(b, at + 4), std::uint32_t(width));
    // A positive height means bottom-up rows, which the pixel accessors count on.
    EXPECT_EQ(Get32(b, at + 8), std::uint32_t(height));
    EXPECT_EQ(Get16(b, at + 12), 1u);
    EXPECT_EQ(Get16(b, at + 14), std::uint32_t(bits));
    EXPECT_EQ(Get32(b, at + 16), 0u);  // BI_RGB
    EXPECT_EQ(Get32(b, at + 20), sizeImage);
    // Zero stands for the full table of the bit depth: 16 entries at 4 bits, 2 at 1 bit.
    EXPECT_EQ(Get32(b, at + 32), 0u);  // biClrUsed
}

void ExpectVgaTable(const Bytes& b, std::size_t at) {
    for (int i = 0; i < 16; ++i) {
        const artgen::Rgb& c = artgen::kPalette[i];
        // Entries are stored blue, green, red and a reserved byte. Comparing all 32 bits also
        // requires the reserved byte to be zero.
        EXPECT_EQ(Get32(b, at + 4 * i), std::uint32_t(c.b | c.g << 8 | c.r << 16)) << i;
    }
}

void ExpectFileHeader(const Bytes& b, std::uint32_t size, std::uint32_t offBits) {
    EXPECT_EQ(Get16(b, 0), 0x4D42u);
    EXPECT_EQ(Get32(b, 2), size);
    EXPECT_EQ(Get32(b, 6), 0u);
    EXPECT_EQ(Get32(b, 10), offBits);
}

// The parameter is the direction: true for the right-facing frames, false for the left.
class ArtFrames : public ::testing::TestWithParam<bool> {};

TEST_P(ArtFrames, HeadersHaveTheResourceForms) {
    bool right = GetParam();
    for (int f = 0; f < artgen::kFrameCount; ++f) {
        SCOPED_TRACE(FrameName(right, f, false));
        Frame frame = Frame::Load(right, f);
        // ASSERT leaves the test here, before the fixed offsets below could run past the end of a
        // short or missing file.
        ASSERT_TRUE(frame.Loaded());
        ExpectFileHeader(frame.image, kColourFileSize, 118);
        ExpectInfoHeader(frame.image, 14, kSize, kSize, 4, 0);
        ExpectVgaTable(frame.image, 54);
        ExpectFileHeader(frame.mask, kMaskFileSize, 62);
        // Only the left masks record the size of their bits.
        ExpectInfoHeader(frame.mask, 14, kSize, kSize, 1, right ? 0 : 5600);
        EXPECT_EQ(Get32(frame.mask, 54), 0x000000u);
        EXPECT_EQ(Get32(frame.mask, 58), 0xFFFFFFu);
    }
}

TEST_P(ArtFrames, ImageIsBlackAroundACleanMask) {
    bool right = GetParam();
    for (int f = 0; f < artgen::kFrameCount; ++f) {
        SCOPED_TRACE(FrameName(right, f, true));
        Frame frame = Frame::Load(right, f);
        ASSERT_TRUE(frame.Loaded());
        // Pixels are counted first and checked once per frame, so a bad frame gives a few failures
        // and not thousands.
        int area = 0, strays = 0, holes = 0, coloured = 0, edge = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                int n = frame.AnimalNeighbours(x, y);
                // The distance to the closest side, so the margin is columns and rows 0 to 3 and
                // 196 to 199.
                bool nearEdge = std::min({x, y, kSize - 1 - x, kSize - 1 - y}) < 4;
                if (frame.Animal(x, y)) {
                    ++area;
                    strays += n <= 1;  // a speck or a one-pixel spur
                    edge += nearEdge;
                } else {
                    holes += n >= 3;  // a one-pixel hole or notch
                    // Drawing with a mask normally ANDs the mask and then combines the image, so a
                    // colour other than 0 outside the animal would show on the background.
                    coloured += frame.Colour(x, y) != 0;
                }
            }
        }
        // An empty mask over a black image would pass the zero counts below. This asks for more
        // than a tenth of the 40000 pixels.
        EXPECT_GT(area, 4000);
        EXPECT_EQ(strays, 0);
        EXPECT_EQ(holes, 0);
        EXPECT_EQ(coloured, 0);
        EXPECT_EQ(edge, 0) << "the animal must keep clear of the frame's edges";
    }
}

INSTANTIATE_TEST_SUITE_P(BothDirections, ArtFrames, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Right" : "Left"; });

TEST(ArtFiles, RightFramesMirrorLeftFrames) {
    for (int f = 0; f < artgen::kFrameCount; ++f) {
        SCOPED_TRACE(f);
        Frame left = Frame::Load(false, f), right = Frame::Load(true, f);
        ASSERT_TRUE(left.Loaded() && right.Loaded());
        int differ = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // Column 0 is compared with column 199 of the same row. A pixel counts once,
                // whether its colour, its mask or both differ.
                differ += left.Colour(x, y) != right.Colour(kSize - 1 - x, y) ||
                          left.Animal(x, y) != right.Animal(kSize - 1 - x, y);
            }
        }
        EXPECT_EQ(differ, 0);
    }
}

// The walk alternates frames 1 and 6 with 0, 3, 4 and 5: their feet must share the ground
// line or the animal would bob on every step.
TEST(ArtFiles, WalkedFramesStandOnOneGroundLine) {
    auto lowestRow = [](const Frame& frame) {
        for (int y = kSize - 1; y >= 0; --y) {
            for (int x = 0; x < kSize; ++x) {
                if (frame.Animal(x, y))
                    return y;
            }
        }
        return -1;
    };
    int ground = lowestRow(Frame::Load(false, 0));
    // Left frames suffice, because mirroring swaps columns and leaves each row where it is.
    for (int f : {1, 3, 4, 5, 6}) EXPECT_EQ(lowestRow(Frame::Load(false, f)), ground) << f;
}

TEST(ArtFiles, IconIsOneSixteenColourImage) {
    Bytes icon = ReadFile(kArtDir / "grallix.ico");
    // Header, palette, 32 colour rows of 16 bytes and 32 mask rows of 4 bytes: 744 in all. The 22
    // bytes before them are the 6-byte icon directory and its single 16-byte entry.
    const std::uint32_t kImage = 40 + 64 + 512 + 128;
    ASSERT_EQ(icon.size(), 22 + kImage);
    EXPECT_EQ(Get16(icon, 0), 0u);
    EXPECT_EQ(Get16(icon, 2), 1u);
    EXPECT_EQ(Get16(icon, 4), 1u);
    EXPECT_EQ(icon[6], 32);
    EXPECT_EQ(icon[7], 32);
    EXPECT_EQ(icon[8], 16);
    EXPECT_EQ(Get32(icon, 14), kImage);
    EXPECT_EQ(Get32(icon, 18), 22u);
    // An icon's header gives twice the height, 64 for 32 rows, because it covers the colour bits
    // and the mask together.
    ExpectInfoHeader(icon, 22, 32, 64, 4, 512 + 128);
    ExpectVgaTable(icon, 62);
    int drawn = 0;
    for (int row = 0; row < 32; ++row) {
        for (int x = 0; x < 32; ++x) {
            // The colour bits start at 22 + 40 + 64 = 126 and the mask 512 bytes later. Rows are
            // taken in file order, so row 0 in a failure message is the bottom one.
            bool transparent = (icon[126 + 512 + row * 4 + x / 8] >> (7 - x % 8)) & 1;
            std::uint8_t b = icon[126 + row * 16 + x / 2];
            int colour = x % 2 == 0 ? b >> 4 : b & 0x0F;
            if (transparent) {
                // Icons are drawn by XOR after the mask, so another colour here would invert the
                // screen behind it.
                EXPECT_EQ(colour, 0) << x << "," << row;
            }
            drawn += !transparent;
        }
    }
    EXPECT_GT(drawn, 300);
}

TEST(ArtFiles, GeneratorReproducesTheCommittedFiles) {
    fs::path dir = fs::temp_directory_path() / ("artgen_test_" + std::to_string(::getpid()));
    std::string error;
    std::vector<artgen::ArtFile> files = artgen::MakeArtFiles(artgen::MakeFrames());
    // Fixing the count keeps an empty or shortened list from passing the loop below.
    ASSERT_EQ(files.size(), 29u);
    ASSERT_TRUE(artgen::WriteArtFiles(dir, files, error)) << error;
    for (const artgen::ArtFile& file : files) {
        EXPECT_EQ(ReadFile(dir / file.name), ReadFile(kArtDir / file.name))
            << file.name << " differs: run artgen --out res/art";
    }
    fs::remove_all(dir);
}

TEST(ArtFiles, WriteIntoAFileFailsWithAReason) {
    fs::path blocker = fs::temp_directory_path() / ("artgen_block_" + std::to_string(::getpid()));
    // The temporary stream closes at the end of the statement, so the file exists before the write
    // is tried. No directory can be made beneath a regular file.
    std::ofstream(blocker) << "x";
    std::string error;
    EXPECT_FALSE(artgen::WriteArtFiles(blocker / "art", {{"a.bmp", {1, 2}}}, error));
    EXPECT_FALSE(error.empty());
    fs::remove(blocker);
}

}  // namespace
