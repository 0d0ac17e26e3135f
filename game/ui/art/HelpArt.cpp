/*
 * Paints one ribbon banner per language and puts it into the texture store under the name listed
 * with its title. Names already in the store are skipped, so repeated calls add just what is
 * missing.
 */
#include "game/ui/art/HelpArt.h"

#include "game/ui/art/Raster.h"

namespace gameui {

using engine::Color;
using engine::Rect;

const std::vector<std::pair<std::string, std::string>>& HelpBannerTitles() {
    static const std::vector<std::pair<std::string, std::string>> titles = {
        {"art/help/banner_en", "How to play"},
        {"art/help/banner_ru", "Как играть"},
    };
    return titles;
}

void PaintHelpBanners(engine::TextureStore& store, engine::Fonts& fonts) {
    const int w = 640, h = 140;
    for (const auto& [name, title] : HelpBannerTitles()) {
        if (store.Has(name)) continue;
        engine::SurfacePtr s = engine::CreateSurface(w, h);
        Painter p(*s);
        const Color gold(0.95f, 0.76f, 0.15f), deep(0.70f, 0.45f, 0.05f);
        // Ribbon ends folded behind the middle band.
        p.Fill(Polygon({{0, 30}, {90, 30}, {90, 130}, {0, 130}, {30, 80}}), deep);
        p.Fill(Polygon({{float(w), 30}, {w - 90.0f, 30}, {w - 90.0f, 130}, {float(w), 130}, {w - 30.0f, 80}}), deep);
        p.FillVertical(RoundedRect(Rect(50, 10, w - 100.0f, 100), 16), gold, deep);
        engine::SurfacePtr text = fonts.RenderText("DejaVuSans-Bold", 56, title);
        if (!text) text = fonts.RenderText(engine::Fonts::kDefaultFont, 56, title);
        // Centred in the band, which spans y 10 to 110. If both fonts fail, the banner is stored
        // without a title.
        if (text) p.Blit(*text, (w - text->Width()) / 2, 10 + (100 - text->Height()) / 2, Color(0.25f, 0.12f, 0.0f));
        store.Add(name, std::move(s));
    }
}

} // namespace gameui
