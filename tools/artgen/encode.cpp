// File images of the artwork: BMP headers, colour tables and packed rows.
#include "tools/artgen/encode.h"

#include "tools/artgen/palette.h"

namespace artgen {
namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;

void Put16(Bytes& out, std::uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

void Put32(Bytes& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::uint32_t RowBytes(int width, int bitsPerPixel) {
    return ((width * bitsPerPixel + 31) / 32) * 4;
}

void PutInfoHeader(Bytes& out, int width, int height, int bitsPerPixel, std::uint32_t sizeImage) {
    Put32(out, kInfoHeaderSize);
    Put32(out, width);
    Put32(out, height);
    Put16(out, 1);  // planes
    Put16(out, bitsPerPixel);
    Put32(out, 0);  // BI_RGB
    Put32(out, sizeImage);
    Put32(out, 0);  // pixels per metre, x and y
    Put32(out, 0);
    Put32(out, 0);  // biClrUsed: the full table for the depth
    Put32(out, 0);  // biClrImportant
}

void PutColourTable(Bytes& out) {
    for (const Rgb& c : kPalette) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
}

void PutFileHeader(Bytes& out, std::uint32_t fileSize, std::uint32_t offBits) {
    Put16(out, 0x4D42);
    Put32(out, fileSize);
    Put32(out, 0);  // reserved words
    Put32(out, offBits);
}

// Rows bottom-up, two pixels a byte, the left one in the high nibble.
void PutColourBits(Bytes& out, const Sprite& s) {
    std::uint32_t row = RowBytes(s.width, 4);
    for (int y = s.height - 1; y >= 0; --y) {
        Bytes line(row, 0);
        for (int x = 0; x < s.width; ++x) {
            std::uint8_t v = s.Opaque(x, y) ? s.Pixel(x, y) & 0x0F : 0;
            line[x / 2] |= (x % 2 == 0) ? v << 4 : v;
        }
        out.insert(out.end(), line.begin(), line.end());
    }
}

// Rows bottom-up, eight pixels a byte, the leftmost in the high bit; 1 where transparent.
void PutMaskBits(Bytes& out, const Sprite& s) {
    std::uint32_t row = RowBytes(s.width, 1);
    for (int y = s.height - 1; y >= 0; --y) {
        Bytes line(row, 0);
        for (int x = 0; x < s.width; ++x) {
            if (!s.Opaque(x, y))
                line[x / 8] |= 0x80 >> (x % 8);
        }
        out.insert(out.end(), line.begin(), line.end());
    }
}

}  // namespace

Bytes EncodeColourBmp(const Sprite& sprite) {
    std::uint32_t offBits = kFileHeaderSize + kInfoHeaderSize + 16 * 4;
    std::uint32_t bits = RowBytes(sprite.width, 4) * sprite.height;
    Bytes out;
    PutFileHeader(out, offBits + bits, offBits);
    PutInfoHeader(out, sprite.width, sprite.height, 4, 0);
    PutColourTable(out);
    PutColourBits(out, sprite);
    return out;
}

Bytes EncodeMaskBmp(const Sprite& sprite, bool recordSizeImage) {
    std::uint32_t offBits = kFileHeaderSize + kInfoHeaderSize + 2 * 4;
    std::uint32_t bits = RowBytes(sprite.width, 1) * sprite.height;
    Bytes out;
    PutFileHeader(out, offBits + bits, offBits);
    PutInfoHeader(out, sprite.width, sprite.height, 1, recordSizeImage ? bits : 0);
    Put32(out, 0x00000000);  // black
    Put32(out, 0x00FFFFFF);  // white
    PutMaskBits(out, sprite);
    return out;
}

Bytes EncodeIcon(const Sprite& sprite) {
    constexpr std::uint32_t kDirSize = 6 + 16;
    std::uint32_t xorBits = RowBytes(sprite.width, 4) * sprite.height;
    std::uint32_t andBits = RowBytes(sprite.width, 1) * sprite.height;
    std::uint32_t image = kInfoHeaderSize + 16 * 4 + xorBits + andBits;
    Bytes out;
    Put16(out, 0);  // reserved
    Put16(out, 1);  // an icon resource
    Put16(out, 1);  // one image
    out.push_back(sprite.width);
    out.push_back(sprite.height);
    out.push_back(16);  // colours
    out.push_back(0);
    Put16(out, 1);  // planes
    Put16(out, 4);  // bits per pixel
    Put32(out, image);
    Put32(out, kDirSize);
    // The height counts the XOR image and the AND mask together.
    PutInfoHeader(out, sprite.width, sprite.height * 2, 4, xorBits + andBits);
    PutColourTable(out);
    PutColourBits(out, sprite);
    PutMaskBits(out, sprite);
    return out;
}

}  // namespace artgen
