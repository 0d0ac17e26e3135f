#pragma once

// Fits a full-screen panel into the safe area of the screen, keeping room for the banner ad.
// Interface measures are canvas units. Main thread only.

#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "kit/utils/ScreenInfo.h"

#include <functional>
#include <string>

namespace kit {

class SafeAreaAdjust : public engine::Component {
public:
    static constexpr float ASPECT_ANDROID_EST = 1.778f;
    static constexpr float EST_SCREEN_PART_SAFE = 0.04f;

    struct SafeOffsets {
        float top = 0;    // negative: the panel's top edge moves down
        float bottom = 0; // positive: its bottom edge moves up
        float left = 0;
        float right = 0;
    };

    bool isTriggerOthers = false;
    bool isDoNotAdjustSelf = false;
    engine::RectTransform* parentRect = nullptr;
    bool isSafeAreaApplied = false;

    void ApplySafeArea() { ApplySafeArea(false); }
    void ApplySafeArea(bool isForced);
    // Applies every SafeAreaAdjust in the loaded scenes, inactive ones included.
    static void TriggerOthers(bool isForced);

    // The margins for a parent of the given size (canvas units). Top comes from the safe area's
    // distance to the top edge of the screen, bottom from its distance to the bottom edge.
    static SafeOffsets GetOffsets(const ScreenInfo& screen, engine::Vector2 parentSize, float bannerHeight);
    static float GetOffsetEstimated(int screenWidth, int screenHeight);
    static float GetFixedTopOffset(float inset, const std::string& deviceModel);

    // The banner ad's height in screen pixels (the ad subsystem installs its source; 0 without one).
    static void SetBannerHeightSource(std::function<float()> source);
    static float BannerHeight();

protected:
    void Start() override;
};

} // namespace kit
