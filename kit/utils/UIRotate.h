#pragma once

#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

namespace kit {

// Spins its rectangle at `speed` degrees per second of real time (negative: clockwise).
class UIRotate : public engine::Component {
public:
    engine::RectTransform* rect = nullptr;
    float speed = -20;

protected:
    void Awake() override;
    void Update() override;
};

} // namespace kit
