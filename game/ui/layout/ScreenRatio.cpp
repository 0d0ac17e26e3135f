/*
 * Turns a screen size into its long-to-short ratio and sorts that into a class.
 */
#include "game/ui/layout/ScreenRatio.h"

#include <algorithm>

namespace gameui {

float RatioResolution::GetResolution(float width, float height) {
    float shorter = std::min(width, height);
    return shorter > 0 ? std::max(width, height) / shorter : 1.0f;
}

RatioClass RatioResolution::ClassOf(float ratio) {
    if (ratio > 2) return RatioClass::Large2;
    // Larger ratios have already returned, so this takes exactly 2: 2000x1000 is Equal2, 2001x1000
    // is Large2.
    if (static_cast<int>(ratio) == 2) return RatioClass::Equal2;
    if (ratio <= 1.5f) return RatioClass::Tablet;
    return RatioClass::Normal;
}

} // namespace gameui
