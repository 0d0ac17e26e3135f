/*
 * Pure arithmetic for card scale and pile spacing; it keeps no state, so equal inputs give equal
 * results.
 */
#include "game/session/BoardLayout.h"

#include <algorithm>
#include <cmath>

namespace session {

float BoardLayout::RatioResolution(float width, float height) {
    float shorter = std::min(width, height);
    return shorter > 0 ? std::max(width, height) / shorter : 1.0f;
}

float BoardLayout::ConvertSizeCard(bool isPortrait, engine::Vector2 sizeCardPortrait, float sizeCardLandSpaceWidth,
                                   float screenHeight) {
    if (isPortrait) return std::min(sizeCardPortrait.x, sizeCardPortrait.y) / kCardWidth;
    float s = sizeCardLandSpaceWidth / kCardWidth;
    if (sizeCardLandSpaceWidth > 199) {
        float total = s * kCardHeight * 4;
        // The shrink aims at 0.9. Width 216 gives s 1.2 and total 1200; on height 1080 that passes
        // 918, x is 1200 / 972, and s drops to 0.972.
        if (total > 0.85f * screenHeight) {
            float x = total / (0.9f * screenHeight);
            // Too tall: shrink by the excess, never enlarge.
            if (x > 1) s /= x;
        }
    }
    return std::min(s, 1.2f);
}

float BoardLayout::OffSetChildCard(int n, bool close, bool isPortrait, float screenRatio) {
    float base = close ? rangeBetweenCloseCard : rangeBetweenOpenCard;
    if (n <= 0) return base;
    if (isPortrait) {
        int limit = screenRatio > 1.5f ? limitCardPortrait : limitCardLandSpace;
        if (n < limit) return base;
    } else if (n <= 10) {
        return base;
    }
    // Spacing falls as 1/n: in landscape with n = 11 an open card steps -81 and a closed one about
    // -16.4. A result wider than the base spacing is replaced by it.
    float f = isPortrait ? (screenRatio <= 1.5f ? 13.0f : 50.0f) : 9.0f;
    float value = close ? f * -40.0f / (2.0f * n) : f * -90.0f * 1.1f / n;
    if (std::fabs(value) > (close ? 40.0f : 90.0f)) return base;
    return value;
}

} // namespace session
