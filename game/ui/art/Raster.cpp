/*
 * Draws antialiased shapes and pictures onto a surface. A Shape pairs a bounding rectangle with a
 * test that tells whether a point is inside, and shapes combine by combining their tests. The
 * fills sample that test over the pixels of the bounds, and both they and the blits pass colour
 * and coverage to Blend, which mixes them into the target and ignores positions outside it.
 */
#include "game/ui/art/Raster.h"

#include <algorithm>
#include <cmath>

namespace gameui {

using engine::Color;
using engine::Rect;
using engine::Vector2;

Shape RoundedRect(Rect r, float radius) {
    // At most half the shorter side, otherwise the clamps below would get a lower limit above the
    // upper one.
    radius = std::min({radius, r.width * 0.5f, r.height * 0.5f});
    return {r, [r, radius](float x, float y) {
                if (x < r.x || y < r.y || x > r.XMax() || y > r.YMax()) return false;
                // The nearest point of the rectangle shrunk by the radius. Beside a straight edge
                // one difference is zero, so just the corners are rounded: with radius 14 at the
                // origin, (2, 2) is measured from (14, 14), and 288 > 196 puts it outside.
                float cx = std::clamp(x, r.x + radius, r.XMax() - radius);
                float cy = std::clamp(y, r.y + radius, r.YMax() - radius);
                float dx = x - cx, dy = y - cy;
                return dx * dx + dy * dy <= radius * radius;
            }};
}

Shape Circle(float cx, float cy, float radius) {
    return {Rect(cx - radius, cy - radius, radius * 2, radius * 2), [=](float x, float y) {
                float dx = x - cx, dy = y - cy;
                return dx * dx + dy * dy <= radius * radius;
            }};
}

Shape Polygon(std::vector<Vector2> points) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (auto p : points) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return {Rect::MinMax(x0, y0, x1, y1), [points = std::move(points)](float x, float y) {
                bool in = false; // even-odd crossing test
                for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                    const Vector2 &a = points[i], &b = points[j];
                    // Counts the edges crossed to the right of the point. Using > for both ends
                    // counts a shared corner once and skips horizontal edges, which also keeps the
                    // divisor from being zero.
                    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
                }
                return in;
            }};
}

Shape Subtract(Shape a, Shape b) {
    // Cutting a piece away cannot enlarge a, so its bounds still hold.
    Rect bounds = a.bounds;
    return {bounds,
            [a = std::move(a), b = std::move(b)](float x, float y) { return a.inside(x, y) && !b.inside(x, y); }};
}

Shape Union(std::vector<Shape> parts) {
    // Without parts the loop below would leave the inverted starting values of 1e30 as bounds.
    if (parts.empty()) return {Rect(), [](float, float) { return false; }};
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (auto& p : parts) {
        x0 = std::min(x0, p.bounds.x), y0 = std::min(y0, p.bounds.y);
        x1 = std::max(x1, p.bounds.XMax()), y1 = std::max(y1, p.bounds.YMax());
    }
    return {Rect::MinMax(x0, y0, x1, y1), [parts = std::move(parts)](float x, float y) {
                for (const auto& p : parts)
                    if (p.inside(x, y)) return true;
                return false;
            }};
}

namespace {

// The classic implicit heart (x² + y² - 1)³ - x²y³ <= 0, y up, lobes on top.
bool HeartUnit(float u, float v) {
    float a = u * u + v * v - 1.0f;
    return a * a * a - u * u * v * v * v <= 0.0f;
}

} // namespace

Shape Suit(int suit, Rect box, bool flipped) {
    // Unit coordinates: u, v in [-1, 1], v up (turned over when flipped).
    auto toUnit = [box, flipped](float x, float y, float& u, float& v) {
        u = (x - box.x) / box.width * 2.0f - 1.0f;
        v = 1.0f - (y - box.y) / box.height * 2.0f;
        // Negating both axes is a half turn, not a mirror image.
        if (flipped) v = -v, u = -u;
    };
    switch (suit) {
    case 0: // diamond
        return {box, [=](float x, float y) {
                    float u, v;
                    toUnit(x, y, u, v);
                    return std::fabs(u) / 0.78f + std::fabs(v) <= 1.0f;
                }};
    case 1: // heart: the unit heart spans about [-1.14, 1.14] x [-1, 1.25]
        return {box, [=](float x, float y) {
                    float u, v;
                    toUnit(x, y, u, v);
                    // Stretches the box onto the heart's own range: v = 1 becomes 1.25 and v = -1
                    // becomes -1.
                    return HeartUnit(u * 1.14f, v * 1.125f + 0.125f);
                }};
    case 2: // club: three leaves, a knot and a foot
        return {box, [=](float x, float y) {
                    float u, v;
                    toUnit(x, y, u, v);
                    auto in = [&](float cx, float cy, float r) {
                        return (u - cx) * (u - cx) + (v - cy) * (v - cy) <= r * r;
                    };
                    if (in(0.0f, 0.5f, 0.44f) || in(-0.52f, -0.12f, 0.44f) || in(0.52f, -0.12f, 0.44f) ||
                        in(0.0f, 0.05f, 0.25f))
                        return true;
                    // The foot widens downwards, from a half width of 0.08 at v = 0.1 to 0.41 at
                    // the bottom.
                    return v <= 0.1f && v >= -1.0f && std::fabs(u) <= 0.08f + (0.1f - v) * 0.3f;
                }};
    default: // spade: a heart upside down and a foot
        return {box, [=](float x, float y) {
                    float u, v;
                    toUnit(x, y, u, v);
                    // body in v in [-0.5, 1]
                    float bu = u * 1.14f, bv = -((v - 0.25f) / 0.75f * 1.125f) + 0.125f;
                    // The heart is turned over by the minus sign in bv: v = 1 gives -1, its tip,
                    // and v = -0.5 gives 1.25, the top of its lobes.
                    if (v >= -0.55f && HeartUnit(bu, bv)) return true;
                    return v <= -0.1f && v >= -1.0f && std::fabs(u) <= 0.06f + (-0.1f - v) * 0.32f;
                }};
    }
}

void Painter::Blend(int x, int y, Color c, float coverage) {
    if (coverage <= 0.0f || !_target.Contains(x, y)) return;
    std::uint8_t* px = _target.PixelAt(x, y); // bytes r, g, b, a
    float sa = std::clamp(c.a * coverage, 0.0f, 1.0f);
    float da = px[3] / 255.0f;
    // Source-over mixing with colours stored unmultiplied, hence the division by the resulting
    // alpha. Opaque red at coverage 0.5 turns opaque white into (255, 128, 128, 255); on an empty
    // pixel it stays pure red with alpha 128, so soft edges do not darken.
    float oa = sa + da * (1.0f - sa);
    auto ch = [&](float s, std::uint8_t dc) {
        if (oa <= 0.0f) return std::uint8_t(0);
        float v = (s * sa + dc / 255.0f * da * (1.0f - sa)) / oa;
        return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    px[0] = ch(c.r, px[0]);
    px[1] = ch(c.g, px[1]);
    px[2] = ch(c.b, px[2]);
    px[3] = std::uint8_t(std::lround(oa * 255.0f));
}

namespace {

// Tests 16 points per pixel, in a 4 by 4 grid at offsets 0.125 to 0.875, and uses the share inside
// as coverage: 8 hits give 0.5. The scanned area is the bounds plus a pixel of margin, cut to the
// target, so whatever a shape's test accepts beyond that is not painted.
template <class ColorAt>
void FillWith(Painter& painter, engine::Surface& target, const Shape& shape, ColorAt colorAt) {
    int x0 = std::max(0, int(std::floor(shape.bounds.x)) - 1);
    int y0 = std::max(0, int(std::floor(shape.bounds.y)) - 1);
    int x1 = std::min(target.Width(), int(std::ceil(shape.bounds.XMax())) + 1);
    int y1 = std::min(target.Height(), int(std::ceil(shape.bounds.YMax())) + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (shape.inside(float(x) + (float(sx) + 0.5f) / 4.0f, float(y) + (float(sy) + 0.5f) / 4.0f))
                        ++hits;
            if (hits) painter.Blend(x, y, colorAt(x, y), float(hits) / 16.0f);
        }
    }
}

} // namespace

void Painter::Fill(const Shape& shape, Color color) {
    FillWith(*this, _target, shape, [&](int, int) { return color; });
}

void Painter::FillVertical(const Shape& shape, Color top, Color bottom) {
    // A height of at least 1 avoids dividing by zero for a flat shape.
    float y0 = shape.bounds.y, h = std::max(1.0f, shape.bounds.height);
    FillWith(*this, _target, shape,
             [&](int, int y) { return Color::Lerp(top, bottom, std::clamp((float(y) - y0) / h, 0.0f, 1.0f)); });
}

void Painter::Blit(const engine::Surface& src, int x, int y, Color tint) {
    for (int sy = 0; sy < src.Height(); ++sy)
        for (int sx = 0; sx < src.Width(); ++sx) {
            const std::uint8_t* p = src.PixelAt(sx, sy);
            if (p[3] == 0) continue;
            // The tint multiplies the colour and supplies the alpha, while the source's alpha goes
            // in as coverage, so the two alphas multiply in Blend.
            Color c(p[0] / 255.0f * tint.r, p[1] / 255.0f * tint.g, p[2] / 255.0f * tint.b, tint.a);
            Blend(x + sx, y + sy, c, p[3] / 255.0f);
        }
}

void Painter::BlitTurned(const engine::Surface& src, int x, int y, Color tint) {
    for (int sy = 0; sy < src.Height(); ++sy)
        for (int sx = 0; sx < src.Width(); ++sx) {
            // Reading the source from its last pixel backwards on both axes turns the picture by
            // half a circle, with x and y still naming the top left corner of the result.
            const std::uint8_t* p = src.PixelAt(src.Width() - 1 - sx, src.Height() - 1 - sy);
            if (p[3] == 0) continue;
            Color c(p[0] / 255.0f * tint.r, p[1] / 255.0f * tint.g, p[2] / 255.0f * tint.b, tint.a);
            Blend(x + sx, y + sy, c, p[3] / 255.0f);
        }
}

} // namespace gameui
