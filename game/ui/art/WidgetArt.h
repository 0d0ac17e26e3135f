#pragma once
// Pictures of the screens' controls, drawn by code: a rounded panel and a button (both for
// 9-slice stretching), a check mark, a round spark for particles and a bar for progress fills.

#include "engine/raster/TextureStore.h"
#include "engine/ui/Sprite.h"

namespace gameui {

struct WidgetArt {
    engine::SpritePtr panel;  // 9-slice, white (tinted by the image colour)
    engine::SpritePtr button; // 9-slice, white with a darker lower edge
    engine::SpritePtr check;  // check mark, white
    engine::SpritePtr spark;  // soft round dot, white
    engine::SpritePtr bar;    // 9-slice pill, white
};

// Paints the pictures and adds them to the store under names starting with "art/ui/".
WidgetArt PaintWidgetArt(engine::TextureStore& store);

} // namespace gameui
