#pragma once

// Where the game scene's parts go on a screen of a given shape, in canvas units: the status bar
// and the deal label at the top, the button panel at the bottom above the banner strip, the board
// between them, and the room the windows may take. Heights follow the orientation and the ratio
// class, so a long phone, a tablet and a landscape window each keep the board readable.

#include "engine/core/Math.h"
#include "game/ui/layout/ScreenRatio.h"

namespace gameui {

struct ScreenLayout {
    engine::Vector2 canvas; // the whole canvas
    bool vertical = true;
    RatioClass ratio = RatioClass::Normal;
    float banner = 0;     // the banner strip along the bottom edge
    float statusBar = 70; // from the top edge
    float modeLabel = 64; // under the status bar: the deal label and the menu button
    float panel = 140;    // the button panel, on top of the banner strip
    float buttonSpacing = 10;
    float sidePadding = 12;
    float boardGap = 10; // between the board and the bars

    // The layout of a canvas of that size (the banner height in canvas units).
    static ScreenLayout For(engine::Vector2 canvas, bool vertical, float banner);

    // Insets of the board from the canvas edges (bottom includes the panel and the banner).
    float BoardTop() const { return statusBar + modeLabel + boardGap; }
    float BoardBottom() const { return banner + panel + boardGap; }
    // The room of the windows: the canvas above the banner strip.
    engine::Vector2 WindowRoom() const { return {canvas.x, canvas.y - banner}; }
};

} // namespace gameui
