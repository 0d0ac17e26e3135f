#pragma once

// Card size and pile spacing of the board in both orientations.

#include "engine/core/Math.h"

namespace session {

struct BoardLayout {
    static constexpr float kCardWidth = 180; // the template card, in board units
    static constexpr float kCardHeight = 250;
    static constexpr float rangeBetweenOpenCard = -90;
    static constexpr float rangeBetweenCloseCard = -40;
    static constexpr int limitCardLandSpace = 11;
    static constexpr int limitCardPortrait = 22;
    static constexpr float kWasteFan = 75;

    // The longer screen side over the shorter.
    static float RatioResolution(float width, float height);
    // The card scale. Portrait: the smaller side of the wanted card rectangle over the card width.
    // Landscape: the wanted width over the card width, shrunk so that four cards stacked stay within
    // 0.9 of the screen height once they would pass 0.85 of it, and never above 1.2.
    static float ConvertSizeCard(bool isPortrait, engine::Vector2 sizeCardPortrait, float sizeCardLandSpaceWidth,
                                 float screenHeight);
    // The vertical offset of a card from the object below it in a tableau pile of n objects (base
    // included); close: the object below is face down.
    static float OffSetChildCard(int n, bool close, bool isPortrait, float screenRatio);
};

} // namespace session
