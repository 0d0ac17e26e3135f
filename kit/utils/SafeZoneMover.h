#pragma once

// Moves a top bar below the notch, or fits a panel to the safe area of the screen. Interface
// measures are canvas units. Main thread only.

#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "kit/utils/ScreenInfo.h"

namespace kit {

class SafeZoneMover : public engine::Component {
public:
    float startOffsetTop = 0;
    engine::RectTransform* r = nullptr;
    engine::RectTransform* canv = nullptr;
    float currOffset = 0;

    void Align();
    void SetOffset(float offset);

    // The safe rectangle in canvas units for a canvas of this height.
    struct Zone {
        float width = 0, height = 0, offsetBot = 0, offsetLeft = 0, offsetTop = 0, offsetRight = 0;
    };
    static Zone ComputeZone(const ScreenInfo& screen, engine::Vector2 canvasSize);

protected:
    void Awake() override;
    void Start() override;
};

} // namespace kit
