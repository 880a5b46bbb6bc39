// The raster engine: the 256 ternary raster operations and the general blit.
//
// Each operation is computed from its index byte (bits 16 to 23 of the code: result bit =
// bit P * 4 + S * 2 + D of it) on every colour bit; the low word is not looked at. Mono to
// colour, 0 bits take the destination's text colour and 1 bits its background colour;
// colour to mono, pixels equal to the source's background colour become 1. Overlapping
// copies within one bitmap or the screen are exact, and nothing is read from outside the
// source or drawn outside the target.
#include "gdi/raster.h"

#include <array>
#include <cstring>
#include <utility>

#include "gdi/gdi_state.h"

namespace w16::gdi {
namespace {

// Rows may be the same row (a source or pattern that is not used is passed as the
// destination), never overlapping ones: each quad is read whole before it is written.
template <unsigned R>
void ApplyRow(uint32_t* dst, const uint32_t* source, const uint32_t* pattern, int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        // The mask is needed because operations that invert, such as ~s, also set the top byte,
        // which pixels keep at 0. With n = 10, two quads cover pixels 0 to 7 and the loop below
        // does 8 and 9.
        Store(dst + i, Apply<R>(Load(pattern + i), Load(source + i), Load(dst + i)) & kColourQuad);
    }
    for (; i < n; ++i) dst[i] = Apply<R>(pattern[i], source[i], dst[i]) & kColourBits;
}

template <std::size_t... R>
constexpr std::array<RopRow, 256> MakeTable(std::index_sequence<R...>) {
    // Expands to one instantiation per index in ascending order, so entry R runs operation R and
    // an index byte selects its row function directly.
    return {&ApplyRow<R>...};
}

constexpr std::array<RopRow, 256> kRopRows = MakeTable(std::make_index_sequence<256>{});

// The destination's brush as an 8 x 8 pattern in its format; false for a null brush.
bool BrushPattern(const DeviceContext& dc, bool mono, uint32_t pattern[64], bool& solid) {
    const GdiObject* object = FindObject(dc.state.brush, ObjectKind::Brush);
    if (!object || object->brush.style == BS_NULL)
        return false;
    const BrushObject& brush = object->brush;
    // Tells the caller that all 64 cells are equal, so it can fill one row from pattern[0] and
    // skip the per-row tiling.
    solid = brush.style == BS_SOLID;
    uint32_t colour = PixelOf(dc, brush.colour, mono);
    uint32_t text = PixelOf(dc, dc.state.textColour, mono);
    uint32_t back = PixelOf(dc, dc.state.bkColour, mono);
    for (int i = 0; i < 64; ++i) {
        uint32_t bit = brush.pattern[i];
        switch (brush.style) {
            case BS_SOLID:
                pattern[i] = colour;
                break;
            // The gaps between hatch lines take the background colour, in either
            // background mode: this platform draws hatches opaque only.
            case BS_HATCHED:
                pattern[i] = bit ? colour : back;
                break;
            default:
                if (brush.monoPattern) {
                    // On a monochrome destination the bits are already in its format and stay as
                    // they are; only a colour destination replaces them with the context's two
                    // colours.
                    pattern[i] = mono ? bit : (bit ? back : text);
                } else {
                    pattern[i] = mono ? PixelOf(dc, ColourOf(bit), true) : bit;
                }
        }
    }
    return true;
}

// Where destination offset i (of n) lands in a source span [first, first + m).
inline int SourceIndex(int i, int n, int first, int m, bool mirror) {
    // Samples at the centre of each destination pixel: for n = 4 and m = 2, offsets 0 to 3 give 0,
    // 0, 1, 1; for n = 2 and m = 4 they give 1 and 3. The result stays below m for i < n, and the
    // 64-bit product keeps large extents from overflowing.
    int u = static_cast<int>((2ll * i + 1) * m / (2ll * n));
    return mirror ? first + m - 1 - u : first + u;
}

}  // namespace

RopRow RopRowOf(BYTE index) {
    return kRopRows[index];
}

BYTE TernaryOfRop2(int rop2) {
    if (rop2 < R2_BLACK || rop2 > R2_WHITE)
        return 0;
    // Bit 1 of the index position, the source, is ignored, so each binary result is written for
    // both source values. R2_XORPEN is 7, so the table is 6 (P and D differ), which sets bits 1,
    // 3, 4 and 6: 0x5A.
    int table = rop2 - 1;  // bit (P * 2 + D)
    BYTE index = 0;
    for (int bit = 0; bit < 8; ++bit) {
        int p = (bit >> 2) & 1, d = bit & 1;
        if ((table >> (p * 2 + d)) & 1)
            index |= static_cast<BYTE>(1 << bit);
    }
    return index;
}

// Keeps a reference to sourceTarget, which must outlive this object. The colours for a conversion
// are read here once: from the destination context when going to colour, from the source context
// when going to monochrome.
DcRowSource::DcRowSource(DeviceContext& source, const Target& sourceTarget,
                         const DeviceContext& dest, const Target& destTarget)
    : source_(sourceTarget) {
    width_ = sourceTarget.width;
    height_ = sourceTarget.height;
    endRow_ = height_;
    if (sourceTarget.mono && !destTarget.mono) {
        convert_ = Convert::MonoToColour;
        zero_ = PixelOf(dest, dest.state.textColour, false);
        one_ = PixelOf(dest, dest.state.bkColour, false);
    } else if (!sourceTarget.mono && destTarget.mono) {
        convert_ = Convert::ColourToMono;
        background_ = PixelOf(source, source.state.bkColour, false);
    }
    aliased_ = sourceTarget.bits == destTarget.bits;
}

// Stores the raw pixels, packed without gaps between rows; Row still converts them. From then on
// Row can serve only rows and columns inside this region.
void DcRowSource::Snapshot(const Box& region) {
    snapshot_ = region;
    copy_.resize(static_cast<std::size_t>(region.right - region.left) *
                 (region.bottom - region.top));
    uint32_t* out = copy_.data();
    for (int y = region.top; y < region.bottom; ++y) {
        const uint32_t* in = source_.Row(y) + region.left;
        out = std::copy(in, in + (region.right - region.left), out);
    }
    snapshotTaken_ = true;
}

const uint32_t* DcRowSource::Row(int y, int x0, int count) {
    const uint32_t* in;
    if (snapshotTaken_) {
        in = copy_.data() +
             static_cast<std::size_t>(y - snapshot_.top) * (snapshot_.right - snapshot_.left) +
             (x0 - snapshot_.left);
    } else {
        in = source_.Row(y) + x0;
        // Only an unconverted source with its own pixels may be handed out in place. An aliased
        // row goes through row_, so that writing the destination cannot change source pixels still
        // to be read.
        if (convert_ == Convert::None && !aliased_)
            return in;
    }
    row_.resize(count);
    switch (convert_) {
        case Convert::None:
            std::copy(in, in + count, row_.data());
            break;
        case Convert::MonoToColour:
            for (int i = 0; i < count; ++i) row_[i] = in[i] ? one_ : zero_;
            break;
        case Convert::ColourToMono:
            for (int i = 0; i < count; ++i) {
                // The top byte is masked off before comparing, so stray bits there do not stop a
                // pixel from matching the background.
                row_[i] = (in[i] & kColourBits) == background_ ? kColourBits : 0;
            }
            break;
    }
    return row_.data();
}

bool DcRowSource::RowsOnto(int y, int rows, int x0, int count, uint32_t* dst, std::ptrdiff_t stride,
                           BYTE rop) {
    // Refused after a snapshot, since the rows must then come from the copy and not from the
    // pixels being overwritten.
    if (rop != 0xCC || convert_ != Convert::None || snapshotTaken_)
        return false;
    // memmove: a row of the same block may overlap its destination.
    for (int k = 0; k < rows; ++k, dst += stride) {
        std::memmove(dst, source_.Row(y + k) + x0, static_cast<std::size_t>(count) * sizeof *dst);
    }
    return true;
}

bool RunBlit(const Blit& blit) {
    Target target;
    if (!TargetOf(blit.dest, target))
        return false;
    Box to = DeviceBox(target, blit.to.left, blit.to.top, blit.to.right, blit.to.bottom);
    int dw = to.right - to.left, dh = to.bottom - to.top;
    if (dw <= 0 || dh <= 0)
        return true;

    RopRow rop = RopRowOf(blit.rop);
    bool usesPattern = RopUsesPattern(blit.rop);
    RowSource* source = RopUsesSource(blit.rop) ? blit.source : nullptr;
    if (RopUsesSource(blit.rop) && !source)
        return false;
    uint32_t pattern[64];
    bool solid = true;
    if (usesPattern && !BrushPattern(blit.dest, target.mono, pattern, solid))
        return true;

    int sw = blit.from.right - blit.from.left, sh = blit.from.bottom - blit.from.top;
    if (source && (sw <= 0 || sh <= 0))
        return true;
    bool identity = source && sw == dw && sh == dh && !blit.mirrorX && !blit.mirrorY;
    // A source that shares the destination's pixels is read before it is written: row by
    // row in a safe order for a plain copy, from a snapshot for a stretch.
    bool bottomUp = false;
    if (auto* dcSource = dynamic_cast<DcRowSource*>(source); dcSource && dcSource->aliased()) {
        if (identity) {
            bottomUp = blit.from.top < to.top;
        } else {
            Box bounds{std::max(blit.from.left, 0), std::max(blit.from.top, 0),
                       std::min(blit.from.right, source->width()),
                       std::min(blit.from.bottom, source->height())};
            if (bounds.Empty())
                return true;
            dcSource->Snapshot(bounds);
        }
    }

    std::vector<uint32_t> patternRow, sourceRow;
    std::vector<int> columns;
    bool readsTarget = RopUsesDestination(blit.rop);
    ForEachClipped(target, to, [&](Box piece) {
        if (readsTarget)
            target.Reading(piece);
        // The source columns of the piece; cut the piece to the columns inside the source.
        int left = piece.left, right = piece.right;
        if (identity) {
            left = std::max(left, to.left - blit.from.left);
            right = std::min(right, to.left - blit.from.left + source->width());
            if (left >= right)
                return;
        } else if (source) {
            columns.resize(right - left);
            int first = right, last = left;
            for (int x = left; x < right; ++x) {
                int sx = SourceIndex(x - to.left, dw, blit.from.left, sw, blit.mirrorX);
                columns[x - left] = sx;
                if (sx >= 0 && sx < source->width()) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
            if (first > last)
                return;
            columns.erase(columns.begin() + (last + 1 - left), columns.end());
            columns.erase(columns.begin(), columns.begin() + (first - left));
            left = first;
            right = last + 1;
        }
        int n = right - left;
        if (usesPattern) {
            patternRow.resize(n);
            if (solid)
                std::fill(patternRow.begin(), patternRow.end(), pattern[0]);
        }
        int lowColumn = 0, span = n;
        if (identity) {
            lowColumn = blit.from.left + (left - to.left);
        } else if (source) {
            auto [lo, hi] = std::minmax_element(columns.begin(), columns.end());
            lowColumn = *lo;
            span = *hi - *lo + 1;
            sourceRow.resize(n);
        }
        // Rows in their order, in one call where the source can draw them itself.
        if (identity && !usesPattern && !bottomUp) {
            int top = std::max(piece.top, to.top + source->firstRow() - blit.from.top);
            int bottom = std::min(piece.bottom, to.top + source->endRow() - blit.from.top);
            if (top >= bottom ||
                source->RowsOnto(blit.from.top + (top - to.top), bottom - top, lowColumn, n,
                                 target.Row(top) + left, target.stride, blit.rop)) {
                return;
            }
        }
        for (int k = 0; k < piece.bottom - piece.top; ++k) {
            int y = bottomUp ? piece.bottom - 1 - k : piece.top + k;
            const uint32_t* s = nullptr;
            if (source) {
                int sy = identity ? blit.from.top + (y - to.top)
                                  : SourceIndex(y - to.top, dh, blit.from.top, sh, blit.mirrorY);
                if (sy < source->firstRow() || sy >= source->endRow())
                    continue;
                if (identity && !usesPattern &&
                    source->RowsOnto(sy, 1, lowColumn, n, target.Row(y) + left, 0, blit.rop)) {
                    continue;
                }
                s = source->Row(sy, lowColumn, span);
                if (!identity) {
                    for (int i = 0; i < n; ++i) sourceRow[i] = s[columns[i] - lowColumn];
                    s = sourceRow.data();
                }
            }
            if (usesPattern && !solid) {
                const uint32_t* line = pattern + ((y - target.origin.y) & 7) * 8;
                for (int i = 0; i < n; ++i) patternRow[i] = line[(left + i - target.origin.x) & 7];
            }
            uint32_t* d = target.Row(y) + left;
            if (blit.rop == 0xCC) {
                std::memmove(d, s, static_cast<std::size_t>(n) * sizeof *d);
            } else {
                const uint32_t* p = usesPattern ? patternRow.data() : d;
                rop(d, s ? s : p, p, n);
            }
        }
    });
    return true;
}

}  // namespace w16::gdi
