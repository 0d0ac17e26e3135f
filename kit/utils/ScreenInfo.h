#pragma once

// What the screen adaptation reads of the device: size and orientation (the window), the safe
// area and the device model (engine/device). Screen measures are pixels with the origin at the
// bottom-left corner. Main thread only.

#include "engine/device/DeviceScreen.h"
#include "engine/ui/Input.h"

#include <string>

namespace kit {

struct ScreenInfo {
    int width = 0;
    int height = 0;
    engine::ScreenRect safeArea;
    engine::ScreenOrientation orientation = engine::ScreenOrientation::Portrait;
    std::string deviceModel;

    static ScreenInfo Current();
};

} // namespace kit
