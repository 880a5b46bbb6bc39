// Rasteriser of the animal: distance-field parts, cushion shading, seams and outline.
#include "tools/artgen/raster.h"

#include <algorithm>
#include <cmath>

#include "tools/artgen/palette.h"

namespace artgen {
namespace {

constexpr int kNone = -1;    // no part covers the pixel
constexpr int kFiller = -2;  // a one-pixel hole closed in black

float Length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}
float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

// Approximate distance to an ellipse: exact on the curve, close enough near it.
float EllipseDistance(const Shape& s, Vec2 p) {
    Vec2 d = p - s.a;
    float c = std::cos(s.angle), sn = std::sin(s.angle);
    Vec2 q{c * d.x + sn * d.y, -sn * d.x + c * d.y};
    float k0 = Length({q.x / s.ra, q.y / s.rb});
    float k1 = Length({q.x / (s.ra * s.ra), q.y / (s.rb * s.rb)});
    if (k1 == 0)
        return -std::min(s.ra, s.rb);
    return k0 * (k0 - 1) / k1;
}

float CapsuleDistance(const Shape& s, Vec2 p) {
    Vec2 ab = s.b - s.a;
    float len2 = Dot(ab, ab);
    float t = len2 > 0 ? std::clamp(Dot(p - s.a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return Length(p - (s.a + ab * t)) - (s.ra + (s.rb - s.ra) * t);
}

float ShapeDistance(const Shape& s, Vec2 p) {
    return s.kind == Shape::Kind::kEllipse ? EllipseDistance(s, p) : CapsuleDistance(s, p);
}

float SmoothMin(float a, float b, float k) {
    if (k <= 0)
        return std::min(a, b);
    float h = std::max(k - std::abs(a - b), 0.0f) / k;
    return std::min(a, b) - h * h * k * 0.25f;
}

float PartDistance(const Part& part, Vec2 p) {
    float d = 1e9f;
    for (const Shape& s : part.shapes) d = SmoothMin(d, ShapeDistance(s, p), part.blend);
    return d;
}

// Light on a cushion whose surface rises from the edge over `depth`, lit from the upper
// left and a little from the front.
float CushionLight(const Part& part, Vec2 p, float d) {
    const float h = 0.5f;
    Vec2 g{PartDistance(part, {p.x + h, p.y}) - PartDistance(part, {p.x - h, p.y}),
           PartDistance(part, {p.x, p.y + h}) - PartDistance(part, {p.x, p.y - h})};
    float gl = Length(g);
    if (gl > 0)
        g = g * (1 / gl);
    float slope = 1 - std::clamp(-d / part.depth, 0.0f, 1.0f);
    float nx = g.x * slope, ny = g.y * slope, nz = std::sqrt(std::max(0.0f, 1 - slope * slope));
    const float lx = -0.48f, ly = -0.62f, lz = 0.62f;
    float diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz);
    float d2 = diffuse * diffuse, d4 = d2 * d2;
    return 0.08f + 0.62f * diffuse + 0.35f * d4 * d4;
}

// A light level as a palette colour: the ramp's colours, with a narrow band of checker
// between each two so that the dither softens the step without covering the surface.
std::uint8_t Shade(const std::vector<std::uint8_t>& ramp, float light, bool dither, int x, int y) {
    int n = static_cast<int>(ramp.size());
    if (n == 1)
        return ramp[0];
    float q = std::clamp(light, 0.0f, 1.0f) * (n - 1);
    int low = std::min(static_cast<int>(q), n - 2);
    float frac = q - low;
    if (!dither)
        return ramp[frac < 0.5f ? low : low + 1];
    if (frac < 0.38f)
        return ramp[low];
    if (frac > 0.62f)
        return ramp[low + 1];
    return ((x + y) & 1) ? ramp[low + 1] : ramp[low];
}

int CountOpaqueNeighbours(const std::vector<int>& top, int w, int h, int x, int y) {
    int n = 0;
    const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    for (int i = 0; i < 4; ++i) {
        int nx = x + dx[i], ny = y + dy[i];
        if (nx >= 0 && ny >= 0 && nx < w && ny < h && top[ny * w + nx] != kNone)
            ++n;
    }
    return n;
}

// Closes one-pixel holes and notches (a gap with three sides on the figure) and drops
// one-pixel spurs and specks (at most one side on the figure), until the silhouette has
// none: each of them would otherwise be drawn as a lone blot of outline. Both rules only
// shrink the boundary, so a few passes settle it; the cap is a guard.
void CleanSilhouette(std::vector<int>& top, int w, int h) {
    for (int pass = 0; pass < 64; ++pass) {
        bool changed = false;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int& t = top[y * w + x];
                int n = CountOpaqueNeighbours(top, w, h, x, y);
                if (t == kNone && n >= 3) {
                    t = kFiller;
                    changed = true;
                } else if (t != kNone && n <= 1) {
                    t = kNone;
                    changed = true;
                }
            }
        }
        if (!changed)
            return;
    }
}

// True where the pixel's part lies over a part of another group drawn before it.
bool OnSeam(const Figure& figure, const std::vector<int>& top, int w, int h, int x, int y) {
    int a = top[y * w + x];
    if (a < 0 || !figure[a].seam)
        return false;
    const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    for (int i = 0; i < 4; ++i) {
        int nx = x + dx[i], ny = y + dy[i];
        if (nx < 0 || ny < 0 || nx >= w || ny >= h)
            continue;
        int b = top[ny * w + nx];
        if (b >= 0 && b < a && figure[b].group != figure[a].group)
            return true;
    }
    return false;
}

}  // namespace

Shape Ellipse(Vec2 centre, float rx, float ry, float angle) {
    Shape s;
    s.kind = Shape::Kind::kEllipse;
    s.a = centre;
    s.ra = rx;
    s.rb = ry;
    s.angle = angle;
    return s;
}

Shape Capsule(Vec2 a, float ra, Vec2 b, float rb) {
    Shape s;
    s.kind = Shape::Kind::kCapsule;
    s.a = a;
    s.b = b;
    s.ra = ra;
    s.rb = rb;
    return s;
}

Sprite Render(const Figure& figure, int width, int height, const View& view) {
    std::vector<int> top(width * height, kNone);
    std::vector<float> light(width * height, 0);
    std::vector<std::uint8_t> colour(width * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Vec2 p = view.origin + Vec2{(x + 0.5f) / view.scale, (y + 0.5f) / view.scale};
            int i = y * width + x;
            for (int k = 0; k < static_cast<int>(figure.size()); ++k) {
                const Part& part = figure[k];
                if (part.clip >= 0 && (top[i] < 0 || figure[top[i]].group != part.clip))
                    continue;
                float d = PartDistance(part, p);
                if (d >= 0)
                    continue;
                if (part.clip < 0)
                    light[i] = CushionLight(part, p, d);
                top[i] = k;
                colour[i] =
                    Shade(part.ramp, (part.flat ? 0.5f : light[i]) + part.bias, view.dither, x, y);
            }
        }
    }
    CleanSilhouette(top, width, height);

    Sprite sprite;
    sprite.width = width;
    sprite.height = height;
    sprite.pixels.assign(width * height, 0);
    sprite.opaque.assign(width * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int i = y * width + x;
            if (top[i] == kNone)
                continue;
            sprite.opaque[i] = 1;
            if (top[i] == kFiller || CountOpaqueNeighbours(top, width, height, x, y) < 4) {
                sprite.pixels[i] = kBlack;  // the outline, and holes closed in it
            } else if (OnSeam(figure, top, width, height, x, y)) {
                sprite.pixels[i] = figure[top[i]].seamColour;
            } else {
                sprite.pixels[i] = colour[i];
            }
        }
    }
    return sprite;
}

Sprite Mirror(const Sprite& sprite) {
    Sprite m = sprite;
    for (int y = 0; y < sprite.height; ++y) {
        for (int x = 0; x < sprite.width; ++x) {
            int from = y * sprite.width + (sprite.width - 1 - x);
            m.pixels[y * sprite.width + x] = sprite.pixels[from];
            m.opaque[y * sprite.width + x] = sprite.opaque[from];
        }
    }
    return m;
}

}  // namespace artgen
