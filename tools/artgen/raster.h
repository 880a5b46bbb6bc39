// Rasteriser of the animal: shaded parts drawn back to front in palette colours, outlined.
//
// A figure is a list of parts, back to front. Each part is the smooth union of ellipses and
// tapered capsules, described by signed distance, and is shaded as a rounded cushion lit
// from the upper left, its light level turned into one of the part's palette colours or a
// checker of two neighbouring ones. A marking (a part with a clip group) is drawn only over
// the group it is clipped to and takes that part's shading. Where a part lies over a part of
// another group its edge gets the part's seam colour; the silhouette is cleaned of isolated
// pixels and one-pixel holes and outlined in black. Rendering is plain float arithmetic in a
// fixed order, so the same figure gives the same pixels on every run.
#pragma once

#include <cstdint>
#include <vector>

namespace artgen {

struct Vec2 {
    float x = 0, y = 0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, float s) {
    return {a.x * s, a.y * s};
}

// An ellipse (centre a, radii ra and rb, turned by angle radians) or a capsule from a with
// radius ra to b with radius rb.
struct Shape {
    enum class Kind { kEllipse, kCapsule };
    Kind kind = Kind::kEllipse;
    Vec2 a, b;
    float ra = 0, rb = 0, angle = 0;
};

Shape Ellipse(Vec2 centre, float rx, float ry, float angle = 0);
Shape Capsule(Vec2 a, float ra, Vec2 b, float rb);

struct Part {
    std::vector<Shape> shapes;
    float blend = 0;                 // radius over which the shapes melt into each other
    std::vector<std::uint8_t> ramp;  // palette indices, darkest first
    float bias = 0;                  // added to the light level before choosing a colour
    float depth = 8;                 // distance from the edge over which the surface rounds
    bool flat = false;               // lit evenly at 0.5 + bias: one colour or one checker
    int group = 0;                   // parts of one group meet without a seam
    int clip = -1;                   // >= 0: a marking, drawn only over that group
    bool seam = true;                // edge drawn in seamColour over parts of other groups
    std::uint8_t seamColour = 0;
};

using Figure = std::vector<Part>;

// Which frame point a pixel shows: origin + (pixel + 0.5) / scale. Small pictures are
// drawn without the checker between colours, which at that size is only noise.
struct View {
    float scale = 1;
    Vec2 origin;
    bool dither = true;
};

// Palette-indexed picture with its coverage, rows top-down.
struct Sprite {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> opaque;  // 1 on the animal, 0 around it

    std::uint8_t Pixel(int x, int y) const { return pixels[y * width + x]; }
    bool Opaque(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && opaque[y * width + x] != 0;
    }
};

Sprite Render(const Figure& figure, int width, int height, const View& view);

// The same picture facing the other way.
Sprite Mirror(const Sprite& sprite);

}  // namespace artgen
