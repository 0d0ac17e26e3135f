#pragma once
// A small anti-aliased rasteriser for the game's own pictures: shapes are inside-tests sampled
// 4 x 4 times per pixel and blended over the surface. Pixel coordinates: origin top-left, y down.

#include "engine/core/Math.h"
#include "engine/raster/Surface.h"

#include <functional>
#include <vector>

namespace gameui {

struct Shape {
    engine::Rect bounds; // pixels that may be covered
    std::function<bool(float x, float y)> inside;
};

Shape RoundedRect(engine::Rect r, float radius);
Shape Circle(float cx, float cy, float radius);
Shape Polygon(std::vector<engine::Vector2> points);
// Everything of a that is not in b.
Shape Subtract(Shape a, Shape b);
Shape Union(std::vector<Shape> parts);
// The four suits (0 diamonds, 1 hearts, 2 clubs, 3 spades) fitted into a box; flipped turns the
// shape upside down (the lower pips of a card).
Shape Suit(int suit, engine::Rect box, bool flipped = false);

// Paints on an engine surface.
class Painter {
public:
    explicit Painter(engine::Surface& target) : _target(target) {}
    void Fill(const Shape& shape, engine::Color color);
    // Vertical gradient from top colour to bottom colour over the shape.
    void FillVertical(const Shape& shape, engine::Color top, engine::Color bottom);
    // Draws src with its top-left corner at (x, y), multiplied by tint.
    void Blit(const engine::Surface& src, int x, int y, engine::Color tint = engine::Color::White());
    // The same, turned by 180 degrees about the centre of the drawn rectangle.
    void BlitTurned(const engine::Surface& src, int x, int y, engine::Color tint = engine::Color::White());
    void Blend(int x, int y, engine::Color color, float coverage);

private:
    engine::Surface& _target;
};

} // namespace gameui
