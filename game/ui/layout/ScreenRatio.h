#pragma once

// The screen's shape: the longer side over the shorter, and the ratio classes the layouts choose
// their values by.

namespace gameui {

enum class RatioClass {
    Normal,
    Large2,
    Equal2,
    Tablet
};

struct RatioResolution {
    // The longer side over the shorter (1 for a square or an empty screen).
    static float GetResolution(float width, float height);
    // Large2 above 2, Equal2 at a whole part of 2, Tablet at 1.5 or less, Normal otherwise.
    static RatioClass ClassOf(float ratio);
    static RatioClass ClassOf(float width, float height) { return ClassOf(GetResolution(width, height)); }
};

} // namespace gameui
