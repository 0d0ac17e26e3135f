#include "game/ui/layout/ScreenLayout.h"

#include <algorithm>

namespace gameui {

ScreenLayout ScreenLayout::For(engine::Vector2 canvas, bool vertical, float banner) {
    ScreenLayout l;
    l.canvas = canvas;
    l.vertical = vertical;
    l.ratio = RatioResolution::ClassOf(canvas.x, canvas.y);
    // A banner taller than a quarter of the screen is not a banner: it never pushes the board away.
    l.banner = std::clamp(banner, 0.0f, canvas.y * 0.25f);
    if (vertical) {
        switch (l.ratio) {
        case RatioClass::Large2:
        case RatioClass::Equal2:
            // A long phone has height to spare: roomier bars.
            l.statusBar = 80;
            l.panel = 150;
            break;
        case RatioClass::Tablet:
            l.statusBar = 60;
            l.modeLabel = 60;
            l.panel = 120;
            l.buttonSpacing = 24;
            l.sidePadding = 40;
            break;
        case RatioClass::Normal:
            break;
        }
    } else {
        // Landscape is low: thin bars, wide side margins for the buttons.
        l.statusBar = 56;
        l.panel = l.ratio == RatioClass::Tablet ? 110 : 100;
        l.buttonSpacing = l.ratio == RatioClass::Tablet ? 16 : 24;
        l.sidePadding = canvas.x * 0.12f;
        l.boardGap = 6;
    }
    return l;
}

} // namespace gameui
