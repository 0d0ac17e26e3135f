#pragma once

// Small conversions for the platform code: seconds and milliseconds, and switching an object on or
// off without touching it when it already is.

#include <cmath>
#include <limits>

#include "engine/core/Object.h"

namespace platform {

class TXExtensions {
public:
    // Seconds times 1000, truncated toward zero to a whole number; beyond the int range it stops at
    // the range's end (and NaN gives 0) instead of an undefined conversion.
    static int ToMilliseconds(float seconds) {
        const double ms = std::trunc(static_cast<double>(seconds) * 1000.0);
        if (std::isnan(ms)) return 0;
        if (ms >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
        if (ms <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
        return static_cast<int>(ms);
    }
    static float ToSeconds(int milliseconds) { return static_cast<float>(milliseconds * 0.001); }
    // Sets the object's own active state only when it differs; returns the object (nullptr stays).
    static engine::GameObject* AssureEnable(engine::GameObject* view, bool enabled) {
        if (view && view->ActiveSelf() != enabled) view->SetActive(enabled);
        return view;
    }
};

} // namespace platform
