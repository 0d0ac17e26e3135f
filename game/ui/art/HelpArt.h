#pragma once
// The banner of the help screen, drawn by code once per language of the help texts: a ribbon with
// the title in that language. The localized-picture asset "ZeoLocalization/img_help_banner" names
// these sprites.

#include "engine/raster/TextureStore.h"
#include "engine/render/Fonts.h"

#include <string>
#include <utility>
#include <vector>

namespace gameui {

// The sprite names and titles of the banners.
const std::vector<std::pair<std::string, std::string>>& HelpBannerTitles();

// Paints the banners that the store does not hold yet.
void PaintHelpBanners(engine::TextureStore& store, engine::Fonts& fonts);

} // namespace gameui
