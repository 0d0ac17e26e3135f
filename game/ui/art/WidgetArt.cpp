/*
 * Draws the control pictures, each on its own small surface that is added to the store and then
 * turned into a sprite by the same name. Sprites meant to stretch also get a border at least as
 * wide as their corner radius, so the corners keep their shape.
 */
#include "game/ui/art/WidgetArt.h"

#include "game/ui/art/Raster.h"

#include <algorithm>
#include <cmath>

namespace gameui {

using engine::Color;
using engine::Rect;

WidgetArt PaintWidgetArt(engine::TextureStore& store) {
    WidgetArt art;
    {
        auto s = engine::CreateSurface(64, 64);
        Painter p(*s);
        p.Fill(RoundedRect(Rect(0, 0, 64, 64), 22), Color(1, 1, 1, 0.25f)); // a soft rim
        // Inset by 2 pixels with the radius cut by 2 as well, so the rim left showing is equally
        // wide along edges and corners.
        p.Fill(RoundedRect(Rect(2, 2, 60, 60), 20), Color::White());
        store.Add("art/ui/panel", s);
        art.panel = store.MakeSprite("art/ui/panel", std::nullopt, engine::RectOffset{24, 24, 24, 24});
    }
    {
        auto s = engine::CreateSurface(64, 64);
        Painter p(*s);
        p.Fill(RoundedRect(Rect(0, 4, 64, 60), 18), Color(0.7f, 0.7f, 0.7f));
        // The face ends at y 58 while the grey slab below it runs to 64, which leaves 6 rows
        // visible as the darker edge.
        p.FillVertical(RoundedRect(Rect(0, 0, 64, 58), 18), Color::White(), Color(0.9f, 0.9f, 0.9f));
        store.Add("art/ui/button", s);
        art.button = store.MakeSprite("art/ui/button", std::nullopt, engine::RectOffset{22, 22, 22, 26});
    }
    {
        auto s = engine::CreateSurface(48, 48);
        Painter(*s).Fill(Polygon({{6, 26}, {14, 18}, {20, 26}, {38, 6}, {44, 14}, {20, 40}}), Color::White());
        store.Add("art/ui/check", s);
        art.check = store.MakeSprite("art/ui/check");
    }
    {
        auto s = engine::CreateSurface(32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Samples at pixel centres and scales by the radius, so the distance is 0 in the
                // middle and 1 at the rim.
                float dx = (float(x) + 0.5f - 16.0f) / 16.0f, dy = (float(y) + 0.5f - 16.0f) / 16.0f;
                // The clamp must come before squaring, or the negative values in the corners would
                // turn positive and show. Pixel (24, 16) lies at about 0.53, so a is 0.47 and its
                // alpha 56.
                float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                engine::WritePixel(*s, x, y, {255, 255, 255, std::uint8_t(std::lround(a * a * 255.0f))});
            }
        store.Add("art/ui/spark", s);
        art.spark = store.MakeSprite("art/ui/spark");
    }
    {
        auto s = engine::CreateSurface(48, 28);
        Painter(*s).Fill(RoundedRect(Rect(0, 0, 48, 28), 12), Color::White());
        store.Add("art/ui/bar", s);
        art.bar = store.MakeSprite("art/ui/bar", std::nullopt, engine::RectOffset{12, 12, 12, 12});
    }
    return art;
}

} // namespace gameui
