// The raster engine: ternary raster operations over rows of pixels, and the one general
// blit that BitBlt, PatBlt, StretchBlt, StretchDIBits and the fills are built on.
//
// A raster operation's index byte (bits 16 to 23 of the 32-bit code) is its truth table:
// the result bit for pattern bit P, source bit S and destination bit D is bit
// (P * 4 + S * 2 + D) of the index. Every one of the 256 operations is computed from that
// table on all 24 colour bits at once; the common ones have their own loops, with the
// same result. The blit maps a destination rectangle onto a source rectangle (nearest
// pixel, mirrored when the signs of the widths or heights differ), clips it to the
// destination's clip and to the source's bounds, and draws nothing anywhere else.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "gdi/dc.h"

namespace w16::gdi {

inline constexpr uint32_t kColourBits = 0x00FFFFFF;

// Four pixels at once, in the registers every x86-64 and ARM64 processor has; loaded and
// stored with memcpy, so rows need no alignment.
typedef uint32_t Quad __attribute__((vector_size(16)));
inline constexpr Quad kColourQuad = {kColourBits, kColourBits, kColourBits, kColourBits};

inline Quad Load(const uint32_t* p) {
    Quad q;
    std::memcpy(&q, p, sizeof q);
    return q;
}
inline void Store(uint32_t* p, Quad q) {
    std::memcpy(p, &q, sizeof q);
}

// The truth table of index R, as the union of the minterms whose bit is set, on pixels
// or quads of pixels. The common operations are written out; each gives exactly what
// its table gives.
template <unsigned R, class T>
inline T Apply(T p, T s, T d) {
    if constexpr (R == 0x00)
        return T{};
    else if constexpr (R == 0xFF)
        return ~T{};
    else if constexpr (R == 0xCC)
        return s;
    else if constexpr (R == 0xF0)
        return p;
    else if constexpr (R == 0xAA)
        return d;
    else if constexpr (R == 0x88)
        return s & d;
    else if constexpr (R == 0xEE)
        return s | d;
    else if constexpr (R == 0x66)
        return s ^ d;
    else if constexpr (R == 0x33)
        return ~s;
    else if constexpr (R == 0x55)
        return ~d;
    else if constexpr (R == 0x5A)
        return p ^ d;
    else if constexpr (R == 0xC0)
        return p & s;
    else {
        T r{};
        if constexpr (R & 0x01)
            r |= ~p & ~s & ~d;
        if constexpr (R & 0x02)
            r |= ~p & ~s & d;
        if constexpr (R & 0x04)
            r |= ~p & s & ~d;
        if constexpr (R & 0x08)
            r |= ~p & s & d;
        if constexpr (R & 0x10)
            r |= p & ~s & ~d;
        if constexpr (R & 0x20)
            r |= p & ~s & d;
        if constexpr (R & 0x40)
            r |= p & s & ~d;
        if constexpr (R & 0x80)
            r |= p & s & d;
        return r;
    }
}

// dst[i] = rop(pattern[i], source[i], dst[i]) for i < n, on the low 24 bits.
using RopRow = void (*)(uint32_t* dst, const uint32_t* source, const uint32_t* pattern, int n);
RopRow RopRowOf(BYTE index);

inline BYTE RopIndex(DWORD rop) {
    return static_cast<BYTE>(rop >> 16);
}
inline bool RopUsesPattern(BYTE r) {
    return ((r >> 4) ^ r) & 0x0F;
}
inline bool RopUsesSource(BYTE r) {
    return ((r >> 2) ^ r) & 0x33;
}
inline bool RopUsesDestination(BYTE r) {
    return ((r >> 1) ^ r) & 0x55;
}
// The ternary operation that does what a binary (pen) operation R2_* does: the same for
// either source bit. 0 for a code outside R2_BLACK..R2_WHITE.
BYTE TernaryOfRop2(int rop2);

// Rows of a source, already in the destination's pixel format.
class RowSource {
  public:
    virtual ~RowSource() = default;
    int width() const { return width_; }
    int height() const { return height_; }
    // The rows that exist are firstRow() .. endRow() - 1 (a DIB may hold fewer rows than
    // its height); a blit draws nothing for the others.
    int firstRow() const { return firstRow_; }
    int endRow() const { return endRow_; }
    // Pixels x0 .. x0 + count - 1 of row y; the range lies inside the bounds and y among
    // the rows that exist. The pointer is good until the next call.
    virtual const uint32_t* Row(int y, int x0, int count) = 0;
    // Draws the same pixels of rows y .. y + rows - 1 (all among the rows that exist)
    // straight onto destination rows, `dst` the first and each next `stride` pixels on,
    // under an operation without a pattern, where the source has a faster way than Row
    // and a separate pass; false (nothing drawn) where it has none.
    virtual bool RowsOnto(int y, int rows, int x0, int count, uint32_t* dst, std::ptrdiff_t stride,
                          BYTE rop) {
        return false;
    }

  protected:
    int width_ = 0;
    int height_ = 0;
    int firstRow_ = 0;
    int endRow_ = 0;
};

// The source side of a blit that reads another device context: its target's pixels,
// turned into the destination's format by the rules for monochrome and colour:
// monochrome to colour, 0 bits become the destination's text colour and 1 bits its
// background colour; colour to monochrome, pixels equal to the source's background colour
// become 1 and all others 0. Rows are read in the source block's coordinates.
class DcRowSource : public RowSource {
  public:
    DcRowSource(DeviceContext& source, const Target& sourceTarget, const DeviceContext& dest,
                const Target& destTarget);
    const uint32_t* Row(int y, int x0, int count) override;
    // Copies (SRCCOPY) of pixels that need no conversion, straight from the source's rows.
    bool RowsOnto(int y, int rows, int x0, int count, uint32_t* dst, std::ptrdiff_t stride,
                  BYTE rop) override;
    // True when the source's pixels are the destination's.
    bool aliased() const { return aliased_; }
    // Copies a region (inside the bounds) so that later rows come from the copy.
    void Snapshot(const Box& region);

  private:
    const Target& source_;
    bool aliased_ = false;
    bool snapshotTaken_ = false;
    Box snapshot_;
    std::vector<uint32_t> copy_;
    enum class Convert { None, MonoToColour, ColourToMono } convert_ = Convert::None;
    uint32_t zero_ = 0, one_ = 0;  // MonoToColour: what 0 and 1 bits become
    uint32_t background_ = 0;      // ColourToMono: the pixel that becomes 1
    std::vector<uint32_t> row_;
};

struct Blit {
    DeviceContext& dest;
    // The destination rectangle in device coordinates, right and bottom exclusive.
    Box to;
    // The source (null for an operation without one) and the source rectangle in its
    // coordinates; a rectangle partly outside the source draws only the part inside.
    RowSource* source = nullptr;
    Box from;
    bool mirrorX = false;
    bool mirrorY = false;
    BYTE rop = 0xCC;
};

// The pixels of a rectangle given by two corners, `from` included and `to` excluded on
// each axis: a rectangle that runs backwards covers `to` + 1 .. `from`, so that a mirrored
// copy of w pixels starting at x - 1 + w with extent -w covers x .. x + w - 1.
inline void OrientedSpan(int from, int to, int& low, int& high) {
    low = to >= from ? from : to + 1;
    high = to >= from ? to : from + 1;
}
inline Box OrientedBox(int fromX, int fromY, int toX, int toY) {
    Box box;
    OrientedSpan(fromX, toX, box.left, box.right);
    OrientedSpan(fromY, toY, box.top, box.bottom);
    return box;
}

// Runs a blit. False when the destination has no target.
bool RunBlit(const Blit& blit);

}  // namespace w16::gdi
